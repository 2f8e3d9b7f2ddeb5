#pragma once

#include <QuorlinRecordingKit/Presets/RecordingQuickMode.h>

#include <QAbstractButton>

class QPainter;

// The glyph of a mode tile: the drawn region icon for the screen, a camera or a waveform.
class RecordingModeGlyph {
public:
    RecordingModeGlyph() = delete;
    static void paint(QPainter& painter, RecordingQuickMode mode, const QRectF& box, const QColor& color);
};

// One of the record card's three mode tiles: an icon box over the mode's title, highlighted in the
// mode's tint while active, dimmed while disabled and not active. A disabled tile takes no clicks.
class RecordingModeTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int tileHeight = 74;

    explicit RecordingModeTile(RecordingQuickMode mode, QWidget* parent = nullptr);

    RecordingQuickMode mode() const { return mode_; }
    bool isActive() const { return active_; }
    bool isDisabled() const { return !isEnabled(); }
    void setState(bool active, bool disabled);
    bool hovering() const { return hovering_; }
    // 0.52 while disabled and not active, else 1.
    qreal faceOpacity() const;
    void refreshTexts();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    RecordingQuickMode mode_;
    bool active_ = false;
    bool hovering_ = false;
};
