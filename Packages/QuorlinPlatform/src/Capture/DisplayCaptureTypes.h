#pragma once

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>

#include <optional>

// Values that display frame sources take and give.

// One picture of (part of) the screen.
struct DisplayFrame {
    // Format_RGB32, opaque; at the size that was asked for.
    QImage image;
    // The part of the X screen the picture shows, in X pixels (root window coordinates).
    QRect sourceRect;
    // Monotonic time of the capture in seconds (the clock of std::chrono::steady_clock).
    double timestamp = 0.0;
    // Counts the frames of one stream from 1.
    quint64 sequence = 0;
};

struct DisplayCaptureError {
    enum class Kind {
        accessDenied, // the session does not let this process read the screen
        noDisplay, // the rectangle lies on no display
        failed, // anything else; see the description
    };
    Kind kind = Kind::failed;
    QString description;
};

// Which windows a picture leaves out.
struct DisplayCaptureFilter {
    // false: the screen exactly as shown, own windows included.
    bool leaveOutOwnWindows = true;
    // Own windows that stay in the picture even so (X window ids).
    QSet<quint32> keptOwnWindows;
    // With `keptOwnWindows`: the lesson tools' windows stay in the picture too
    // (DisplayFrameSource::registerLessonToolWindow). Asked at every picture, so that a stream
    // shows a lesson tool from the moment it shows, also one shown or made after the stream began.
    bool keepsLessonToolWindows = false;
    // When set (with `leaveOutOwnWindows`): every own window stays in the picture except these,
    // and `keptOwnWindows` is not read. A recording that shows our windows leaves out its border.
    std::optional<QSet<quint32>> onlyLeftOutOwnWindows;
    // When set (with `leaveOutOwnWindows`): of our windows only those that show the pointer or
    // what it does are left out (DisplayFrameSource::registerPointerWindow), the others show as on
    // the screen; the two sets above are not read. A loupe magnifies what the user sees.
    bool onlyPointerWindowsLeftOut = false;
};

struct DisplayStreamConfiguration {
    // X pixels, root window coordinates.
    QRect sourceRect;
    // Size of the delivered images; empty means the source rectangle's size. Either way it is
    // scaled down to at most 2560 pixels on the longer side.
    QSize outputSize;
    // At most this many frames a second (capped at 30).
    int maximumFramesPerSecond = 30;
    // Frames handed to the owner's thread but not yet delivered there; further frames are dropped
    // until the owner catches up.
    int queueDepth = 2;
    DisplayCaptureFilter filter;
    // Deliver a frame only when the pixels of the rectangle may have changed (X Damage) and do
    // differ from the last frame's, or when the rectangle moved: nothing while nothing changes.
    bool onlyWhenChanged = false;
};

Q_DECLARE_METATYPE(DisplayFrame)
