#include "Feedback/TransientToast.h"

#include "Feedback/QuorlinAnnounceWindow.h"
#include "Feedback/QuorlinReadyWindow.h"
#include "Feedback/ToastWindow.h"
#include "Geometry/ScreenCoordinates.h"
#include "Logging/QuorlinLog.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

struct ScreenFrames {
    QRectF frame;
    QRectF visibleFrame;
};

ScreenFrames framesOf(const QScreen* screen)
{
    return {ScreenCoordinates::fromQt(QRectF(screen->geometry())),
        ScreenCoordinates::fromQt(QRectF(screen->availableGeometry()))};
}

template <typename Window> void place(Window* window, const QRectF& yUpFrame)
{
    window->setGeometry(ScreenCoordinates::toQt(yUpFrame).toRect());
}

}  // namespace

QScreen* TransientToast::chooseScreen(QScreen* given)
{
    if (given)
        return given;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

QRectF TransientToast::toastFrame(const QRectF& visibleFrame, qreal width, qreal height)
{
    return { visibleFrame.center().x() - width / 2.0, visibleFrame.top() + 80, width, height };
}

QRectF TransientToast::readyFrame(QuorlinReadyPlacement placement, const QRectF& frame, const QRectF& visibleFrame)
{
    constexpr qreal w = QuorlinReadyWindow::width;
    constexpr qreal h = QuorlinReadyWindow::height;
    // In y-up rectangles top() is the minimum y and bottom() the maximum y.
    if (placement == QuorlinReadyPlacement::corner)
        return {visibleFrame.right() - w - 26, visibleFrame.bottom() - h - 24, w, h};
    return {frame.center().x() - w / 2, frame.center().y() - h / 2, w, h};
}

QRectF TransientToast::announcementFrame(const QRectF& frame)
{
    constexpr qreal w = QuorlinAnnounceWindow::width;
    constexpr qreal h = QuorlinAnnounceWindow::height;
    return {frame.center().x() - w / 2, frame.center().y() - h / 2, w, h};
}

QPointer<ToastWindow> TransientToast::show(const QString& message, const QColor& accent, double duration)
{
    QScreen* screen = chooseScreen(nullptr);
    if (!screen)
        return nullptr;
    quorlinLog(QStringLiteral("Quorlin: toast text=%1").arg(message));
    const QRectF visible = framesOf(screen).visibleFrame;
    auto* window = new ToastWindow(message, accent, static_cast<int>(visible.width()) - 40);
    place(window, toastFrame(visible, window->geometry().width(), window->geometry().height()));
    window->present(duration);
    return window;
}

QPointer<QuorlinReadyWindow> TransientToast::showQuorlinReady(
    const QString& message, QScreen* screen, double duration, QuorlinReadyPlacement placement)
{
    screen = chooseScreen(screen);
    if (!screen)
        return nullptr;
    const ScreenFrames frames = framesOf(screen);
    auto* window = new QuorlinReadyWindow(message);
    place(window, readyFrame(placement, frames.frame, frames.visibleFrame));
    window->present(duration);
    return window;
}

QPointer<QuorlinAnnounceWindow> TransientToast::showQuorlinAnnouncement(
    const QString& message, QScreen* screen, double duration)
{
    screen = chooseScreen(screen);
    if (!screen)
        return nullptr;
    auto* window = new QuorlinAnnounceWindow(message);
    place(window, announcementFrame(framesOf(screen).frame));
    window->present(duration);
    return window;
}
