#pragma once

#include <QPushButton>

// A button of the video trim editor drawn in one of its five looks. The looks react to the
// pressed state only; a disabled button is dimmed by its caller's choice of opacity.
class VideoTrimButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style {
        chip, // VideoTrimChipButtonStyle: the edit row's actions, 28 high
        icon, // VideoTrimIconButtonStyle: 28 × 28 icon buttons
        segment, // VideoTrimSegmentButtonStyle: the MP4 / GIF row
        primary, // VideoTrimPrimaryButtonStyle: Save Cut MP4
        secondary, // VideoTrimSecondaryButtonStyle: Close
    };

    VideoTrimButton(Style style, const QString& text, QWidget* parent = nullptr);

    Style style() const { return style_; }
    void setActive(bool active);
    // A key hint drawn after the title ("I", "O", "Ctrl+K").
    void setKeyHint(const QString& hint);
    QString keyHint() const { return keyHint_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
    Style style_;
    bool active_ = false;
    QString keyHint_;
};
