#pragma once

#include <QString>
#include <QWidget>

class QTimer;

// The animation clock shared by the ready bubble and the announcement: from `start()` on it
// redraws 30 times a second, and each drawing pass reads the time since the start on the media
// clock, so the bob and sway follow real time whatever the frame rate.
class MascotAnimatedView : public QWidget {
    Q_OBJECT
public:
    MascotAnimatedView(const QString& message, QWidget* parent);

    const QString& message() const { return message_; }
    double startTime() const { return startTime_; }
    // The running redraw timer (1/30 s), nullptr while stopped.
    QTimer* displayTimer() const { return displayTimer_; }

    // Restarts the clock and the 1/30 s redraws.
    void start();
    // Ends the redraws.
    void stop();

    static constexpr double frameInterval = 1.0 / 30.0;

    // Seconds since the start.
    double elapsed() const;
    // The intro's ease-out cubic: 1 − (1 − min(t / introSeconds, 1))³.
    static double introProgress(double t, double introSeconds);

private:
    QString message_;
    double startTime_;
    QTimer* displayTimer_ = nullptr;
};
