#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

// Error numbers of display configuration, written into log lines as decimal integers.
enum class DisplayConfigurationError : int {
    none = 0,
    // The server refused a change; the previous layout was put back.
    failure = 1000,
    // A display that is not online, or a display configured twice against itself.
    illegalArgument = 1001,
    // No connection to the display server, or it has no display configuration extension.
    noConnection = 1002,
    // The layout changed under the configuration before it was applied.
    cannotComplete = 1004,
    // The display has no output of its own to configure (a logical monitor set up by the user,
    // or one sharing its output with another).
    notSupported = 1006,
    // The display cannot show the master's size, or the result does not fit the largest screen.
    rangeCheck = 1007,
};

// One online display as the display configuration sees it, mirroring ones included.
struct OnlineDisplay {
    // The same identifier DisplayService gives the display.
    quint32 id = 0;
    QString name;
    // Position and size in the server's pixels.
    QRect rect;
    bool builtIn = false;
    bool primary = false;
    // The display this one repeats (shows the same area of the desktop), 0 when none. Of displays
    // showing one area, the main display (or the first listed) is the master and mirrors nothing.
    quint32 mirrorOf = 0;

    bool operator==(const OnlineDisplay&) const = default;
};

// A change of the display layout being put together: every step is planned first, and complete()
// applies them at once. A configuration that is dropped without complete() changes nothing.
class DisplayConfiguration {
public:
    virtual ~DisplayConfiguration() = default;
    // Plans `display` to repeat `master`, or, with master 0, to show its own area again (where it
    // stood before it was made to repeat another display, else beside the others).
    virtual DisplayConfigurationError configureMirror(quint32 display, quint32 master) = 0;
    // Applies the planned steps. When the server refuses one, the layout from before is put back
    // and the error returned: no display is left dark and the arrangement is not lost.
    virtual DisplayConfigurationError complete() = 0;
    // Drops the planned steps.
    virtual void cancel() = 0;
};

// The desktop's display arrangement: which displays are online, which repeat another, and
// switching displays between repeating the main display and extending the desktop. The changes
// are the server's own and stay after the application quits (other programs see them too).
// GUI thread only.
class DisplayConfigurator {
public:
    virtual ~DisplayConfigurator() = default;

    // Every online display in the platform's order, those that repeat another one included.
    virtual QList<OnlineDisplay> onlineDisplays() = 0;
    // A configuration of the current layout; nullptr with `error` set when none can be made.
    virtual std::unique_ptr<DisplayConfiguration> beginConfiguration(DisplayConfigurationError& error) = 0;

    // The implementation in use: RandR, or the fake when the platform runs on fakes.
    static DisplayConfigurator& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<DisplayConfigurator> configurator);
};
