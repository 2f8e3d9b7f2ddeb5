#pragma once

#include <QuorlinCaptureKit/Screenshot/ScreenImageSource.h>

#include <memory>

class DisplayFrameSource;

// Screenshots from the platform's display frame source: one-shot grabs that leave out this
// application's own windows.
class DisplayFrameImageSource : public ScreenImageSource {
public:
    explicit DisplayFrameImageSource(std::unique_ptr<DisplayFrameSource> source);
    ~DisplayFrameImageSource() override;

    QImage grab(const QRect& nativeRect, QString* error) override;
    QImage grabAsShown(const QRect& nativeRect, QString* error) override;
    // From the window's own pixmap; without Composite, the rectangle of the screen (said once in
    // the log).
    QImage grabWindow(quint32 windowId, const QRect& nativeFrame, QString* error) override;
    // Kept between asks while the window shows no change; without Composite, the rectangle of
    // the screen, scaled.
    QImage grabWindowThumbnail(quint32 windowId, const QRect& nativeFrame, int maximumWidth, QString* error) override;
    void grabWindowThumbnails(const QList<std::pair<quint32, QRect>>& windows, int maximumWidth,
        const ThumbnailHandler& handler, const std::function<bool()>& stopped) override;
    bool leavesOutOwnWindows() const override;

private:
    std::unique_ptr<DisplayFrameSource> source_;
};
