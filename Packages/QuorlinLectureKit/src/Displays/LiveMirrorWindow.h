#pragma once

#include <QuorlinLectureKit/Displays/LiveMirrorController.h>

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class DisplayFrameSource;
struct DisplayFrame;

// The software display mirror: a window over the whole presenter display, at the audience level,
// click-through and never focused, that repeats the source display. Frames come from a stream of
// the source display that delivers only when its pixels change (at most 30 a second); each is
// drawn aspect-fit on black, with the pointer drawn where it stands on the source display. Our
// own windows stay in the picture (the audience sees the ink). Closing the window ends the
// mirror; nothing is left to undo after a quit or a crash. GUI thread only.
class LiveMirrorWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int maximumFramesPerSecond = 30;

    LiveMirrorWindow(QScreen* presenter, QScreen* source, std::unique_ptr<DisplayFrameSource> frames);
    ~LiveMirrorWindow() override;

    // Starts the stream and shows the window; false (nothing shown) when the stream cannot run.
    bool start();
    void stop();

    QScreen* presenterScreen() const { return presenter_; }
    QScreen* sourceScreen() const { return source_; }
    // The last frame drawn (tests, benchmarks).
    const QImage& lastFrame() const { return frame_; }
    quint64 frameCount() const { return frameCount_; }

    // Where a point of the source display (global coordinates) shows in this window.
    QPointF mapFromSource(const QPointF& globalPoint) const;
    // The rectangle the source picture fills in a view of `bounds` (aspect fit).
    QRectF pictureRect(const QRectF& bounds) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void takeFrame(const DisplayFrame& frame);
    void pollPointer();

    QPointer<QScreen> presenter_;
    QPointer<QScreen> source_;
    std::unique_ptr<DisplayFrameSource> frames_;
    QImage frame_;
    quint64 frameCount_ = 0;
    QTimer pointerTimer_;
    QPoint lastPointer_ { -1, -1 };
};

// The application's mirror backend: one LiveMirrorWindow per presenter display, found among the
// screens by display identifier.
class SoftwareLiveMirrorBackend : public LiveMirrorBackend {
public:
    using FrameSourceFactory = std::function<std::unique_ptr<DisplayFrameSource>()>;
    explicit SoftwareLiveMirrorBackend(FrameSourceFactory factory = {});
    ~SoftwareLiveMirrorBackend() override;

    bool startMirror(quint32 presenter, quint32 source) override;
    bool stopMirror(quint32 presenter) override;
    LiveMirrorWindow* window(quint32 presenter) const;

private:
    FrameSourceFactory factory_;
    std::map<quint32, std::unique_ptr<LiveMirrorWindow>> windows_;
};
