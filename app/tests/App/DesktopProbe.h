#pragma once

// Drives and inspects an X desktop from the outside, as a user would, on the display of the given
// environment. The queries that tests poll (windows, their places, the pointer, the screen's
// picture) are answered over one X connection of the probe's own, opened on first use: no process
// is started per poll, nor for the pointer's moves and buttons. Keys go through xdotool.
#include <QColor>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

struct xcb_connection_t;
using xcb_window_t = std::uint32_t;
#include <string>

class DesktopProbe {
public:
    explicit DesktopProbe(QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    // xdotool's output, or nothing when it failed (a search that matches nothing fails).
    std::optional<QString> xdotool(const QStringList& arguments) const;
    // The shown (viewable) windows that an xdotool search selector picks, as decimal ids, in the
    // order xdotool prints them. "--name", "--class" (patterns, case ignored) and "--pid" are
    // answered over the probe's connection; any other selector runs xdotool.
    QStringList visibleWindows(const QStringList& selector) const;
    // The window's inner rectangle in root coordinates (empty when there is no such window).
    QRect windowRect(const QString& window) const;
    // The window's title (_NET_WM_NAME, else WM_NAME); nothing when there is no such window.
    std::optional<QString> windowName(const QString& window) const;
    // Whether the first window lies above the second in the server's stack (their frames compared
    // when the window manager frames them); nothing when either is gone.
    std::optional<bool> isAbove(const QString& upper, const QString& lower) const;
    // Unmaps the window as another client would; true once the server has done it.
    bool unmapWindow(const QString& window) const;
    bool click(const QPoint& point, int button) const;
    // Button 1 pressed at `from`, moved to `to` in `steps` even steps, released there.
    bool drag(const QPoint& from, const QPoint& to, int steps = 12) const;

    // The process's visible windows, apart from the halo's small window that follows the pointer.
    QStringList appWindows(qint64 pid) const;
    // The process's visible window inside a tray window (its embedded status icon).
    std::optional<QRect> trayIcon(qint64 pid) const;
    // The size of the X screen.
    QSize displaySize() const;
    // The process's visible window other than `except` and the windows over the whole display
    // (the menu once it is open).
    std::optional<QRect> otherWindow(qint64 pid, const QRect& except) const;
    // The place of the process's first visible window that is not in `before` (appWindows taken
    // earlier) and not over the whole display: the menu a click opened, not a window of the launch
    // that was up already. Nothing while there is none.
    std::optional<QRect> addedWindow(qint64 pid, const QStringList& before) const;

    // A program run on this desktop: true when it ended well within 30 s.
    bool run(const QString& program, const QStringList& arguments) const;
    // Keys as a person types them ("ctrl+shift+s"): held for a moment, let go, then a moment for
    // the application to act.
    bool type(const QString& keys) const;
    // A program moving the pointer (XWarpPointer): no raw motion reaches anyone.
    bool warp(const QPoint& to) const;
    // A hand on the mouse: `steps` relative moves of `step`, 10 ms apart (raw motion in the server's
    // pixels), button 1 held throughout when asked.
    bool glide(const QPoint& step, int steps, bool held = false) const;
    // Where the pointer is, in the server's pixels.
    QPoint pointer() const;
    // A picture of the whole screen as the server shows it (null when it could not be taken). The
    // folder is no longer written to; it stays for callers that hold one.
    QImage screenshot(const QTemporaryDir& folder) const;
    // The one shown window whose name matches `namePattern` (an xdotool pattern, "^Quorlin Halo$");
    // empty when there is none or more than one.
    QRect windowNamed(const QString& namePattern) const;
    // The shown window of that name over `point`, more than 4 pixels wide (a display's idle loupe
    // is a pixel in its corner); empty when there is none.
    QRect windowNamedOver(const QString& namePattern, const QPoint& point) const;
    // Every shown window of that name as " WxH+X+Y", for messages (" none" without one).
    std::string describeWindowsNamed(const QString& namePattern) const;

    const QProcessEnvironment& environment() const { return environment_; }

private:
    class Connection;
    // The X connection, opened on first use (and again when the server dropped it).
    Connection* connection() const;
    // Runs `send` with the connection and the root window, then waits until the server has handled
    // what it sent; false when there is no connection.
    bool pointerInput(const std::function<void(xcb_connection_t*, xcb_window_t)>& send) const;

    QProcessEnvironment environment_;
    mutable std::shared_ptr<Connection> connection_;
};

// The windows `look` lists, once that list has stayed the same for a second and a half (a launch
// or a menu brings our windows in their own time); nothing when it did not settle within 30 s.
std::optional<QStringList> settledWindows(const std::function<QStringList()>& look);
// The windows of `now` that were not in `before` (a menu, a prompt or an alert that came since).
QStringList windowsAdded(const QStringList& before, const QStringList& now);

// How long the built application may take to end once it has been asked to. A sanitized build's
// exit runs its leak check, which reads the debugging information of every loaded library to match
// the suppressions: half a minute to a minute on a machine busy with other work.
constexpr int applicationExitCeilingMs = 120000;

// Waits until the launch whose standard error `log` collects has brought what it shows by itself:
// the capture panel comes under the status icon in its own time, seconds after the start on a busy
// machine (it stays away when a window of ours came first), and the launch's ready check follows
// its last attempt. From then on a window of ours that comes is the user's doing; the panel, when
// it came, stays until a click elsewhere. False when the launch did not settle within 30 s.
bool waitUntilLaunchSettled(const QString& log);

// What follows the last `prefix` in the log, up to the end of its line (empty when it is not
// there): the value of the newest "Quorlin Recording: finished file=" line, say.
QString lastLogValue(const QString& log, const QString& prefix);

// The built application started as a user would start it, with its log collected; stopped (and
// killed if it must be) when the object goes.
class RunningApp {
public:
    // The environment of the test process, on Qt's xcb platform and the real platform layer.
    static QProcessEnvironment defaultEnvironment();
    static QString binaryPath();

    explicit RunningApp(QProcessEnvironment environment = defaultEnvironment(), const QStringList& arguments = {});
    ~RunningApp();
    RunningApp(const RunningApp&) = delete;
    RunningApp& operator=(const RunningApp&) = delete;

    bool started() const { return started_; }
    // Asks the application to quit (SIGTERM, its normal quit path) and waits until its process has
    // ended, its leak check included; false when it did not end within applicationExitCeilingMs.
    bool quit();
    QProcess& process() { return process_; }
    qint64 processId() const { return process_.processId(); }
    // Everything the application wrote to standard error so far.
    const QString& log() const { return log_; }

private:
    QProcess process_;
    QString log_;
    bool started_ = false;
};

// A home of the test's own for the launched application: its configuration folder, and a
// captures folder that the desktop's download folder points at. Removed when the object goes.
class AppHome {
public:
    AppHome();
    bool isValid() const { return valid_; }
    QString captures() const { return path(QStringLiteral("captures")); }
    QString config() const { return path(QStringLiteral("config")); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // The application's settings file, written before it starts.
    bool writeSettings(const QByteArray& json) const;
    // RunningApp::defaultEnvironment() on this home, with English texts.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// How far two colours lie apart: the sum of their channels' differences.
int colourDistance(const QColor& a, const QColor& b);

// Whether the rectangle is centred within `tolerance` pixels of the point on each axis (a rounding
// between two coordinate systems is worth a pixel of each); never for an empty rectangle.
bool centredNear(const QRect& rect, const QPoint& point, int tolerance);

// How many pixels of two pictures of one size differ in colour (all of them, and one more, when
// the sizes differ).
int differingPixels(const QImage& a, const QImage& b);
// How many of the points `first` to `last` of the line from `from` to `to` cut in `divisions` even
// steps (in the pictures' coordinates) have a pixel that differs between the two pictures within
// three rows above or below them: how much of a stroke drawn along the line shows.
int pointsChangedAlong(const QImage& before, const QImage& after, const QPoint& from, const QPoint& to, int first,
    int last, int divisions);

// A person's next key comes a moment after the last one acted. The same hotkey again within the
// dispatcher's repeat window of the previous one counts as a key repeat and is dropped.
void pauseAsAPersonDoes();

// A program run on this desktop to its end: true when it ended well, within 30 s.
bool runProgram(const QString& program, const QStringList& arguments);
// xdotool run with these arguments, as runProgram runs a program.
bool xdotool(const QStringList& arguments);

// Processes that run the given binary on this X server (the DISPLAY of the test), started after
// the test process.
QStringList runningInstances(const QString& binaryPath);

// An X server of the test's own (no window manager, no tray), stopped when the object goes.
class PrivateXServer {
public:
    PrivateXServer();
    ~PrivateXServer();
    bool isRunning() const;
    QString display() const { return display_; }
    // The test process's environment pointed at this server.
    QProcessEnvironment environment() const;

private:
    QProcess server_;
    QString display_;
};

// Ends this display's compositing manager: the X server lets go of the client that owns its
// window (only the one on this test's own display). True once none runs, within 30 s.
bool stopCompositor();
// Starts a compositing manager on this display again (it ends with the X server). True once one
// runs, within 30 s.
bool startCompositor();
// This display without its compositing manager while the object lives; it is started again when
// the object goes, also when the test stops early on a failed assertion, so that the cases after
// it in the same process meet the desktop they expect.
class NoCompositor {
public:
    NoCompositor()
        : gone_(stopCompositor())
    {
    }
    ~NoCompositor() { startCompositor(); }
    NoCompositor(const NoCompositor&) = delete;
    NoCompositor& operator=(const NoCompositor&) = delete;
    bool isGone() const { return gone_; }

private:
    bool gone_ = false;
};

// The frames of a movie of `size`, four a second (or, with `framesPerSecond` 0, every picture
// the movie holds, each once), as RGB pictures (none when ffmpeg failed).
QList<QImage> decodedFrames(const QString& path, const QSize& size, int framesPerSecond = 4);
