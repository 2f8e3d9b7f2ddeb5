#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QSize>
#include <QSizeF>

#include <functional>
#include <memory>

class DisplayFrameSource;
struct DisplayFrame;

// Runs the frame stream of one display for the magnifier: at most 30 frames a second, at most
// 2560 pixels on the longer side, without the application's own windows. Everything runs on the
// GUI thread; the frame source captures on a thread of its own and hands frames back here.
class ScreenCaptureManager : public QObject {
    Q_OBJECT
public:
    // Streams `screen`, through `source` when given, else through the platform's frame source.
    explicit ScreenCaptureManager(
        QScreen* screen, std::unique_ptr<DisplayFrameSource> source = nullptr, QObject* parent = nullptr);
    ~ScreenCaptureManager() override;

    // Called with every frame of the running stream.
    std::function<void(const QImage&)> onFrame;
    // Called with the user's text when a start fails or the stream stops on its own.
    std::function<void(const QString&)> onError;

    // Starts the stream unless it runs or the manager was invalidated; failures go to `onError`.
    void start();
    // Stops the stream if it runs.
    void stop();
    // Final: stops the stream and drops both callbacks; later starts do nothing.
    void invalidate();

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
    void handleFrame(const DisplayFrame& frame);
    void handleStreamFailure(const QString& description);

    QPointer<QScreen> targetScreen_;
    QRect lastKnownGeometry_;
    std::unique_ptr<DisplayFrameSource> source_;
    bool isRunning_ = false;
    bool wantsToRun_ = false;
    bool isInvalidated_ = false;
};
