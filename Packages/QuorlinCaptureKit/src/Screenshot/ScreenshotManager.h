#pragma once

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
// written still goes to the clipboard (see lastFileError()). A capture never replaces a
// file: when the name is taken, "… (2).png" and so on is used.
class ScreenshotManager {
public:
    ScreenshotManager() = delete;

    using Completion = std::function<void(const std::optional<QUrl>& fileUrl)>;

    // A whole display.
    static void capture(const QScreen* screen, bool includeAppName, Completion completion = {});
    // The part of the screen a window covers (windows lying over it included, ours left out).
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

    // A picture of a window for the window picker, shown at most `maxPixelWidth` wide: the
    // image at full resolution with its device pixel ratio raised instead of resampling it.
    // Null when the window cannot be captured. Blocks while grabbing.
    static QImage previewImage(const DesktopWindowInfo& window, qreal maxPixelWidth);

    // The front-most ordinary window of another application under the pointer, if any.
    static std::optional<DesktopWindowInfo> windowUnderPointer();

    // The zlib level of the PNG files. Encoding dominates a screenshot's cost; level 3 (the last
    // of zlib's fast levels) takes about a third less time than Qt's default level for files of
    // about the same size, and level 1 saves little more time for larger files.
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
