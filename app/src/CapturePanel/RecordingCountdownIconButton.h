#pragma once

#include <QAbstractButton>
#include <QList>

#include <functional>
#include <optional>

// The rail's countdown tile: shows the countdown before a screen recording starts and moves it
// through its presets on each press (3 → 5 → 10 → 3 seconds). It shows the stored value as it
// is and never rewrites it on its own: a countdown set elsewhere (0 for none, or any other number
// of seconds) stays until the user presses the tile, which then moves on to the next larger
// preset (0 → 3, 7 → 10).
class RecordingCountdownIconButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Binding {
        std::function<int()> get;
        std::function<void(int)> set;
    };

    RecordingCountdownIconButton(Binding seconds, QColor tint, QList<int> presets, QWidget* parent = nullptr);

    // The stored countdown, as it is.
    int seconds() const;
    // The value a press writes.
    int nextValue() const;
    // What the face shows: the timer symbol for 3 (symbol set), else a text such as "5s" in the
    // given size, or the muted symbol when the countdown is off.
    struct FaceContent {
        QString symbol;
        QString text;
        qreal pointSize = 0;
        bool off = false;
    };
    FaceContent countdownFace() const;
    QString hoverDescription() const;
    bool hovering() const { return hovering_; }

    // Repaints and looks up the texts again after the stored value or the language changed.
    void refresh();

    QSize sizeHint() const override { return { 30, 34 }; }
    QSize minimumSizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Binding seconds_;
    QColor tint_;
    QList<int> presets_;
    bool hovering_ = false;
};
