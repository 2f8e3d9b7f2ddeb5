#pragma once

#include <QIcon>
#include <QObject>
#include <QSizeF>

#include <memory>
#include <optional>

class LogoCursorTracker;
class LogoTiming;
class OctopusAnimator;

// The mascot for a tray icon, which cannot host a widget: the same logo as the floating handle
// (22 points, white, still body, eyes aimed from the top of the pointer's screen), painted into an
// icon whenever its eyes change, at most 8 times a second. Runs from start() until stop().
class TrayLogoIcon : public QObject {
    Q_OBJECT
public:
    static constexpr double logoSize = 22;
    static constexpr double minimumRepaintInterval = 0.125;

    explicit TrayLogoIcon(std::shared_ptr<LogoTiming> timing = {}, QObject* parent = nullptr);
    ~TrayLogoIcon() override;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    // The logo as it looks now, drawn at the size it is asked for (22 and 44 pixels offered).
    QIcon icon() const;
    OctopusAnimator& animator() const { return *animator_; }
    LogoCursorTracker& cursorTracker() const { return *tracker_; }
    int repaintCount() const { return repaints_; }

signals:
    void iconChanged(const QIcon& icon);

private:
    void changed();
    void repaint();

    std::shared_ptr<LogoTiming> timing_;
    OctopusAnimator* animator_;
    LogoCursorTracker* tracker_;
    bool running_ = false;
    std::optional<quint64> pending_;
    std::optional<double> lastRepaint_;
    // What the last picture showed: the tray's still body shows only the eyelids and the pupils,
    // so steps of the body's motion alone change nothing on screen.
    struct Shown {
        double blink = 0;
        QSizeF pupil;
        friend bool operator==(const Shown&, const Shown&) = default;
    };
    std::optional<Shown> shown_;
    int repaints_ = 0;
};
