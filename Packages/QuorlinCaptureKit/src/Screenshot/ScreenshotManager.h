#pragma once

#include <QuorlinCaptureKit/Screenshot/CaptureFileFailure.h>
#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>
#include <QuorlinCaptureKit/Screenshot/ScreenshotDisplay.h>
#include <QuorlinPlatform/Windows/DesktopWindowInfo.h>

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QScreen;

// Still screenshots of a whole display, of one window or of a rectangle. The image leaves out
// this application's own windows and the pointer; it is written as a PNG file into the capture
// folder and put on the clipboard, and the file's URL goes to the completion.
//
// Every capture returns at once. The file name (time stamp and front application) is fixed on
// the calling GUI thread; grabbing, encoding and writing run on a worker thread; the clipboard
// and the completion follow on the GUI thread. A failure gives the completion nothing and logs
// a line "Quorlin ScreenshotManager: …"; no file is left behind. An image whose file cannot be
// written still goes to the clipboard (see lastFileFailure()). A capture never replaces a
// file: when the name is taken, "… (2).png" and so on is used.
class ScreenshotManager {
public:
    ScreenshotManager() = delete;

    using Completion = std::function<void(const std::optional<QUrl>& fileUrl)>;

    // A whole display.
    static void capture(const QScreen* screen, bool includeAppName, Completion completion = {});
    // One window alone, its decorations included and whatever lies over it left out (where the
    // display server keeps no picture of single windows: the part of the screen it covers).
    // `appName` is the name for the file (usually the window's application); without it the
    // front application's name is used.
    static void capture(const DesktopWindowInfo& window, const std::optional<QString>& appName, bool includeAppName,
        Completion completion = {});
    // A rectangle in global points (origin at the bottom-left corner of the main display, y
    // upwards). Only the part on the display that holds most of it is captured.
    static void captureRect(const QRectF& rect, bool includeAppName, Completion completion = {});

    // When the latest capture's image was taken but its file could not be written, the system's
    // reason ("No space left on device"); the image is on the clipboard then. Empty otherwise.
    // GUI thread; valid inside the completion.
    static QString lastFileError();
    // The same failure with its reason for the interface (CaptureFileFailure::message()).
    static std::optional<CaptureFileFailure> lastFileFailure();

    // A picture of one window alone for the window picker, at most `maxPixelWidth` pixels wide
    // (never enlarged). Null when the window cannot be captured. Blocks while grabbing; any
    // thread.
    static QImage previewImage(const DesktopWindowInfo& window, qreal maxPixelWidth);
    // The previews of several windows, asked for together (far fewer round trips to the display
    // server than one by one): `handler` gets each window's place in the list and its preview
    // (null when it failed) as each is ready. `stopped`, when given, is asked before each window;
    // once it says so, no more come. Blocks; any thread.
    static void previewImages(const QList<DesktopWindowInfo>& windows, qreal maxPixelWidth,
        const std::function<void(int index, const QImage& preview)>& handler, const std::function<bool()>& stopped);

    // Readies the image source on a worker thread: its first picture of a whole display maps and
    // fills the shared memory the X server and this process exchange pixels through, which
    // otherwise makes the first capture (or frozen selector picture) tens to hundreds of
    // milliseconds slower. Call on the GUI thread, some time after start-up.
    static void warmUp();

    // Whether the pictures leave out this application's windows while they are still on the
    // screen, so that a capture can start before they have gone.
    static bool leavesOutOwnWindows();

    // The front-most ordinary window of another application under the pointer, if any.
    static std::optional<DesktopWindowInfo> windowUnderPointer();

    // The libdeflate level of the PNG files (PngEncoder). Encoding dominates a screenshot's cost;
    // at level 3 an 800x600 desktop picture takes under half the time of zlib's level 3 through
    // Qt's writer, in a file about a tenth smaller; levels 1 and 2 are no faster on screen
    // content.
    static constexpr int pngCompressionLevel = 3;
    static QByteArray encodePng(const QImage& image);

    // What the engine works with; tests replace parts of it. An empty member means the
    // application's own: CaptureStorage's folder, the clock, the display frame source, the
    // active window's application, Qt's screens.
    struct Environment {
        std::function<QString()> captureDirectory;
        std::function<QDateTime()> now;
        std::shared_ptr<ScreenImageSource> imageSource;
        std::function<std::optional<QString>()> frontmostAppName;
        std::function<QList<ScreenshotDisplay>()> displays;
    };
    static void setEnvironment(const Environment& environment);
};
