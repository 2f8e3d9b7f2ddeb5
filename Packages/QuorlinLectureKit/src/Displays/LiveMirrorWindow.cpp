#include "Displays/LiveMirrorWindow.h"

#include "Slides/NormalizedSlideSpace.h"

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <QCursor>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

#include <cmath>

namespace {

QRect devicePixels(const QScreen* screen)
{
    const QRect geometry = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    return QRect(geometry.topLeft(),
        QSize(int(std::lround(geometry.width() * ratio)), int(std::lround(geometry.height() * ratio))));
}

} // namespace

LiveMirrorWindow::LiveMirrorWindow(QScreen* presenter, QScreen* source, std::unique_ptr<DisplayFrameSource> frames)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , presenter_(presenter)
    , source_(source)
    , frames_(std::move(frames))
{
    setObjectName(QStringLiteral("liveMirrorWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (presenter) {
        setScreen(presenter);
        setGeometry(presenter->geometry());
    }
    winId();
    if (windowHandle() && presenter)
        windowHandle()->setScreen(presenter);
    WindowStacker::shared().setLevel(this, WindowLevel::audienceOutput);
    // The windows the teacher works in come over it while it shows.
    WindowRoles::setLessonSurface(this);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    if (frames_)
        connect(frames_.get(), &DisplayFrameSource::frameReady, this, &LiveMirrorWindow::takeFrame);
    pointerTimer_.setInterval(1000 / maximumFramesPerSecond);
    connect(&pointerTimer_, &QTimer::timeout, this, &LiveMirrorWindow::pollPointer);
}

LiveMirrorWindow::~LiveMirrorWindow()
{
    stop();
}

bool LiveMirrorWindow::start()
{
    if (!frames_ || !presenter_ || !source_)
        return false;
    if (frames_->isStreaming())
        return true;
    DisplayStreamConfiguration configuration;
    configuration.sourceRect = devicePixels(source_);
    const QRect target = devicePixels(presenter_);
    configuration.outputSize = configuration.sourceRect.size().scaled(target.size(), Qt::KeepAspectRatio);
    configuration.maximumFramesPerSecond = maximumFramesPerSecond;
    configuration.onlyWhenChanged = true;
    // The audience sees the presenter's ink and tools too.
    configuration.filter.leaveOutOwnWindows = false;
    if (const auto error = frames_->startStream(configuration)) {
        quorlinLog(
            QStringLiteral("Quorlin LiveMirror: the source display cannot be read (%1)").arg(error->description));
        return false;
    }
    lastPointer_ = QPoint(-1, -1);
    pointerTimer_.start();
    WindowStacker::shared().orderFront(this);
    return true;
}

void LiveMirrorWindow::stop()
{
    pointerTimer_.stop();
    if (frames_)
        frames_->stopStream();
    hide();
}

void LiveMirrorWindow::takeFrame(const DisplayFrame& frame)
{
    frame_ = frame.image;
    ++frameCount_;
    update();
}

void LiveMirrorWindow::pollPointer()
{
    // The stream reports pixels only; the pointer moves without damage, so it is followed here
    // and a repaint happens only when it moved on the source display.
    const QPoint position = QCursor::pos();
    if (position == lastPointer_)
        return;
    const bool wasInside = source_ && source_->geometry().contains(lastPointer_);
    lastPointer_ = position;
    if (wasInside || (source_ && source_->geometry().contains(position)))
        update();
}

QRectF LiveMirrorWindow::pictureRect(const QRectF& bounds) const
{
    if (!source_)
        return bounds;
    return NormalizedSlideSpace::aspectFitRect(QSizeF(source_->geometry().size()), bounds);
}

QPointF LiveMirrorWindow::mapFromSource(const QPointF& globalPoint) const
{
    if (!source_)
        return globalPoint;
    const QRectF from(source_->geometry());
    const QRectF to = pictureRect(QRectF(rect()));
    return QPointF(to.left() + (globalPoint.x() - from.left()) * to.width() / std::max<qreal>(1, from.width()),
        to.top() + (globalPoint.y() - from.top()) * to.height() / std::max<qreal>(1, from.height()));
}

void LiveMirrorWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds(rect());
    painter.fillRect(bounds, Qt::black);
    if (frame_.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(bounds), frame_);
    if (!source_ || !source_->geometry().contains(QCursor::pos()))
        return;
    // A plain arrow where the pointer stands on the source display.
    const QPointF tip = mapFromSource(QCursor::pos());
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip + QPointF(0, 17));
    arrow.lineTo(tip + QPointF(4.5, 13));
    arrow.lineTo(tip + QPointF(7.5, 19.5));
    arrow.lineTo(tip + QPointF(10, 18.5));
    arrow.lineTo(tip + QPointF(7, 12));
    arrow.lineTo(tip + QPointF(12, 12));
    arrow.closeSubpath();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1.2));
    painter.setBrush(Qt::black);
    painter.drawPath(arrow);
}

SoftwareLiveMirrorBackend::SoftwareLiveMirrorBackend(FrameSourceFactory factory)
    : factory_(factory ? std::move(factory) : FrameSourceFactory([] { return DisplayFrameSource::create(); }))
{
}

SoftwareLiveMirrorBackend::~SoftwareLiveMirrorBackend() = default;

bool SoftwareLiveMirrorBackend::startMirror(quint32 presenter, quint32 source)
{
    QScreen* presenterScreen = nullptr;
    QScreen* sourceScreen = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        const quint32 id = DisplayIdentity::displayID(screen);
        if (id == presenter)
            presenterScreen = screen;
        if (id == source)
            sourceScreen = screen;
    }
    if (!presenterScreen || !sourceScreen || presenterScreen == sourceScreen)
        return false;
    windows_.erase(presenter);
    auto window = std::make_unique<LiveMirrorWindow>(presenterScreen, sourceScreen, factory_());
    if (!window->start())
        return false;
    windows_[presenter] = std::move(window);
    return true;
}

bool SoftwareLiveMirrorBackend::stopMirror(quint32 presenter)
{
    const auto found = windows_.find(presenter);
    if (found == windows_.end())
        return false;
    found->second->stop();
    windows_.erase(found);
    return true;
}

LiveMirrorWindow* SoftwareLiveMirrorBackend::window(quint32 presenter) const
{
    const auto found = windows_.find(presenter);
    return found == windows_.end() ? nullptr : found->second.get();
}
