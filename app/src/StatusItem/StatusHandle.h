#pragma once

#include <QIcon>
#include <QObject>
#include <QRect>
#include <QString>

#include <optional>

// The application's permanent handle on the desktop: a tray icon where the desktop has a tray,
// otherwise a small always-on-top handle of our own. A left click and a right click are reported;
// the controller decides what they do.
class StatusHandle : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~StatusHandle() override = default;

    virtual void show() = 0;
    virtual void remove() = 0;
    // False when the handle is gone from the desktop (tray host died, handle window hidden or
    // destroyed): the controller then builds it again.
    virtual bool isAttached() const = 0;
    // The handle's rectangle in Qt global coordinates, when known.
    virtual QRect anchorRect() const = 0;
    // Shows a fixed picture (replacing the animated mascot).
    virtual void setIcon(const QIcon& icon) = 0;
    // Shows the animated mascot (the default look); calling it again changes nothing.
    virtual void showLogo() = 0;
    virtual void setToolTip(const QString& text) = 0;
    // "tray" or "handle".
    virtual QString kind() const = 0;

    // While a screen recording runs: its time code, and whether it is paused; none afterwards. A
    // handle that can show text shows it with a pause/resume and a stop control beside it; a tray
    // icon shows no text (its tooltip carries the time code instead).
    struct RecordingTitle {
        QString timeCode;
        bool paused = false;
    };
    virtual void setRecordingTitle(const std::optional<RecordingTitle>& title) { Q_UNUSED(title); }

    enum class RecordingControl { pauseOrResume, stopRecording };

signals:
    void leftClicked();
    void rightClicked();
    // A click on one of the recording title's controls (instead of a left click).
    void recordingControlClicked(StatusHandle::RecordingControl control);
    // Something may have taken the handle off the desktop (its window was unmapped behind our
    // back): the controller checks it and builds it again when it is gone.
    void mayHaveDetached();
};
