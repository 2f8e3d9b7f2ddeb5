#pragma once

#include <QuorlinCore/Feedback/QuorlinReadyPlacement.h>

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QString>

class QScreen;
class ToastWindow;
class QuorlinReadyWindow;
class QuorlinAnnounceWindow;

// Short-lived, click-through feedback: the toast, the mascot's "ready" bubble and the mascot
// announcement. Each call makes a new window that lives on its own until its duration and fade-out
// are over; a second message never replaces the first, it lies on top of it. The caller
// supplies every text. Each returns the window it shows (nullptr when there is no screen).
class TransientToast {
public:
    TransientToast() = delete;

    // A one-line toast near the bottom of the main screen (else the first screen).
    static QPointer<ToastWindow> show(const QString& message, const QColor& accent, double duration);
    // The ready bubble on the given screen (none: the main screen, else the first one).
    static QPointer<QuorlinReadyWindow> showQuorlinReady(
        const QString& message, QScreen* screen, double duration, QuorlinReadyPlacement placement);
    // The announcement in the centre of the given screen (chosen like the ready bubble's).
    static QPointer<QuorlinAnnounceWindow> showQuorlinAnnouncement(
        const QString& message, QScreen* screen, double duration);

    // Window frames in global y-up coordinates (origin bottom left of the main display), from the
    // screen's full frame and visible frame (without panels and docks) in the same coordinates.
    static QRectF toastFrame(const QRectF& visibleFrame, qreal width = 320, qreal height = 52);
    static QRectF readyFrame(QuorlinReadyPlacement placement, const QRectF& frame, const QRectF& visibleFrame);
    static QRectF announcementFrame(const QRectF& frame);

    // The given screen, else the main (primary) screen, else the first; nullptr without screens.
    static QScreen* chooseScreen(QScreen* given);
};
