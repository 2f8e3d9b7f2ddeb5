#pragma once

#include <QPushButton>

// A button of the audio trim editor's controls row in one of its four looks.
class AudioTrimButton : public QPushButton {
    Q_OBJECT
public:
    enum class Style { chip, primaryMini, primary, secondary };

    AudioTrimButton(Style style, const QString& text, QWidget* parent = nullptr);

    Style style() const { return style_; }
    // The opacity of the whole button (the primary looks dim while pressed).
    double contentOpacity() const;
    QColor fillColour() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    Style style_;
};
