#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>

class DisplayFrameSource;
struct DisplayFrame;

// Runs the frame stream of one display for the magnifier: at most 30 frames a second, at most
// 2560 pixels on the longer side, showing what the user sees there but the windows that show the
// pointer (the loupes, the pointer overlays with their captions, the halos): our stage, backdrops
// and canvases are in it as any other program's windows. Everything runs on the
// GUI thread; the frame source captures on a thread of its own and hands frames back here.
//
// Frames are pictures of the display scaled to preferredCaptureSize() ("frame pixels"). Once the
// owner names the part it shows (setRegionOfInterest), the stream captures that part only, and
// only when the screen under it changes or it moves; before that, the whole display.
class ScreenCaptureManager : public QObject {
    Q_OBJECT
public:
    // Streams `screen`, through `source` when given, else through the platform's frame source.
    explicit ScreenCaptureManager(
        QScreen* screen, std::unique_ptr<DisplayFrameSource> source = nullptr, QObject* parent = nullptr);
    ~ScreenCaptureManager() override;

    // Called with every frame of the running stream: the picture and the part of the display it
    // shows, in frame pixels.
    std::function<void(const QImage& image, const QRect& area)> onFrame;
    // Called with the user's text when a start fails or the stream stops on its own.
    std::function<void(const QString&)> onError;

    // Starts the stream unless it runs or the manager was invalidated; failures go to `onError`.
    void start();
    // Stops the stream if it runs.
    void stop();
    // Final: stops the stream and drops both callbacks; later starts do nothing.
    void invalidate();
    // The part of the display the owner shows, in frame pixels; the stream follows it, with a
    // margin, from the next start or at once while it runs. Empty: the whole display.
    void setRegionOfInterest(const QRect& area);
    QRect regionOfInterest() const { return regionOfInterest_; }
    // Frame pixels a region of interest is widened by on every side, so that small pointer moves
    // between two frames stay inside the last picture.
    static constexpr int regionMargin = 48;
    // The margin where the source leaves the loupe out of its pictures: its stream then takes its
    // part again only when the part moves or something else is drawn beneath (not at each paint
    // of our loupe over it), so a wider part is taken less often as the loupe glides.
    static constexpr int wideRegionMargin = 120;
    // The stream keeps its place while the region of interest, widened by this much, still lies
    // inside it: a pointer gliding across the loupe moves the stream every few frames, not at
    // each, and each move costs a new picture of the screen.
    static constexpr int regionSlack = 12;

    bool isRunning() const { return isRunning_; }
    bool wantsToRun() const { return wantsToRun_; }
    bool isInvalidated() const { return isInvalidated_; }
    QScreen* targetScreen() const { return targetScreen_; }
    DisplayFrameSource& source() const { return *source_; }

    // The size of the stream's images for a display of `pointSize` (device-independent pixels):
    // scaled to at most 2560 on the longer side, each side rounded, at least 1.
    static QSize preferredCaptureSize(const QSizeF& pointSize);
    // The display's rectangle on the X screen, in device pixels.
    static QRect captureRect(const QScreen* screen);

private:
    // The stream's source rectangle for a region of interest widened by `margin` frame pixels on
    // every side, in X pixels, on the display; its size depends only on the region's size.
    QRect sourceRectFor(const QRect& area, int margin) const;
    // The margin for the running stream (regionMargin or wideRegionMargin).
    int margin() const;
    void handleFrame(const DisplayFrame& frame);
    void handleStreamFailure(const QString& description);

    QPointer<QScreen> targetScreen_;
    QRect lastKnownGeometry_;
    std::unique_ptr<DisplayFrameSource> source_;
    bool isRunning_ = false;
    bool wantsToRun_ = false;
    bool isInvalidated_ = false;
    QRect regionOfInterest_;
    QRect streamedRect_; // the running stream's source rectangle
    mutable std::optional<bool> leavesOutOwnWindows_; // the source's answer, asked once
};
