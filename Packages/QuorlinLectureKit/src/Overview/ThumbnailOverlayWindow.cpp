#include "Overview/ThumbnailOverlayWindow.h"

#include "Overview/ThumbnailOverlayView.h"

#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

ThumbnailOverlayWindow::ThumbnailOverlayWindow(ThumbnailOverlaySettingsProviding& settings, QScreen* screen,
    std::function<void(int)> onPick, std::function<void()> onClose)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint)
{
    setObjectName(QStringLiteral("thumbnailOverlayWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    const QRect frame = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
    const QMargins insets
        = screen ? contentInsets(screen->geometry(), screen->availableGeometry()) : QMargins(0, 24, 0, 24);
    view_ = new ThumbnailOverlayView(settings, insets, std::move(onPick), std::move(onClose), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    if (screen)
        setScreen(screen);
    setGeometry(frame);
    WindowStacker::shared().setLevel(this, WindowLevel::pageOverview);
    // The windows the teacher works in come over it while it shows.
    WindowRoles::setLessonSurface(this);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
}

QMargins ThumbnailOverlayWindow::contentInsets(const QRect& screenFrame, const QRect& visibleFrame)
{
    const int top = std::max(visibleFrame.top() - screenFrame.top() + 24, 24);
    const int bottom = std::max(screenFrame.bottom() - visibleFrame.bottom() + 24, 24);
    return QMargins(0, top, 0, bottom);
}
