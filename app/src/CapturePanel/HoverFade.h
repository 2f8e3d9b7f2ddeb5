#pragma once

#include <QColor>
#include <QObject>

class QVariantAnimation;
class QWidget;

// A value from 0 to 1 that follows a hover flag with the panel's hover animation (ease-out, 0.12 s
// unless told otherwise), repainting the widget at every step. A change of direction halfway
// goes back from where the value is.
class HoverFade : public QObject {
    Q_OBJECT
public:
    static constexpr double defaultSeconds = 0.12;

    explicit HoverFade(QWidget* widget, double seconds = defaultSeconds);

    void setTarget(bool on);
    bool target() const { return target_; }
    // 0 off, 1 on, between while it moves.
    qreal value() const { return value_; }
    bool isRunning() const;
    // Tests: where the running animation stands `milliseconds` after it began (it ends at its
    // duration).
    void jumpTo(int milliseconds);

    // The colour `t` of the way from `from` to `to` (alpha too).
    static QColor mix(const QColor& from, const QColor& to, qreal t);

signals:
    void valueChanged(qreal value);
    // The value reached its target.
    void settled(bool on);

private:
    QWidget* widget_;
    QVariantAnimation* animation_;
    bool target_ = false;
    qreal value_ = 0;
};
