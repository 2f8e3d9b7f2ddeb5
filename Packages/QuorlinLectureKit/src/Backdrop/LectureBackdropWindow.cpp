#include "Backdrop/LectureBackdropWindow.h"

#include "Backdrop/LectureBackdropSettingsProviding.h"
#include "Backdrop/LectureBackdropView.h"
#include "Slides/SlideDeckLoader.h"

#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/ToolWindowMark.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Display/CompositingStatus.h>

#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

LectureBackdropWindow::LectureBackdropWindow(LectureBackdropSettingsProviding* settings, QScreen* screen)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint)
    , settings_(settings)
    , view_(new LectureBackdropView(settings, this))
{
    setObjectName(QStringLiteral("lectureBackdropWindow"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    winId();
    // A lesson tool: a recording that shows them shows the board behind the drawing.
    ToolWindowMark::mark(this, ToolWindowMark::Kind::lectureBackdrop);
    WindowStacker::shared().setLevel(this, WindowLevel::lectureBackdrop);
    // The windows the teacher works in come over it while it shows.
    WindowRoles::setLessonSurface(this);
    WindowStacker::shared().setOnAllWorkspaces(this, true);
    fit(screen);

    connect(
        &CompositingStatus::changes(), &CompositingStatusChanges::changed, this, &LectureBackdropWindow::refreshShape);
    if (settings_) {
        settings_->lectureBackdropStateDidChange(this, [this] { scheduleRefresh(); });
        followLoader();
    }
}

LectureBackdropWindow::~LectureBackdropWindow() = default;

void LectureBackdropWindow::followLoader()
{
    SlideDeckLoader* loader = settings_->slideDeckLoader();
    if (!loader)
        return;
    connect(loader, &SlideDeckLoader::pageImageReady, this, [this](int page) {
        if (settings_ && page == settings_->blackboardPageIndex() && view_->theme() == LectureTheme::slideDeck)
            view_->update();
    });
    connect(loader, &SlideDeckLoader::pageSizesChanged, view_, qOverload<>(&QWidget::update));
    connect(loader, &SlideDeckLoader::pageCountChanged, view_, qOverload<>(&QWidget::update));
    connect(loader, &SlideDeckLoader::isLoadingChanged, view_, qOverload<>(&QWidget::update));
}

void LectureBackdropWindow::scheduleRefresh()
{
    // The settings announce a change before it lands: draw the state after it.
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            refreshShape();
            view_->update();
        },
        Qt::QueuedConnection);
}

void LectureBackdropWindow::applyTheme(LectureTheme theme)
{
    view_->setTheme(theme);
    refreshShape();
}

void LectureBackdropWindow::setPresentationOutput(bool output)
{
    view_->setPresentationOutput(output);
    WindowStacker::shared().setLevel(this, output ? WindowLevel::audienceOutput : WindowLevel::lectureBackdrop);
    refreshShape();
}

bool LectureBackdropWindow::isPresentationOutput() const
{
    return view_->isPresentationOutput();
}

void LectureBackdropWindow::fit(QScreen* screen)
{
    if (screen_ != screen) {
        if (screen_)
            disconnect(screen_, nullptr, this, nullptr);
        screen_ = screen;
        if (screen)
            connect(screen, &QScreen::geometryChanged, this, [this] { fit(screen_); });
    }
    displayID_ = DisplayIdentity::displayID(screen);
    if (screen) {
        setScreen(screen);
        if (windowHandle())
            windowHandle()->setScreen(screen);
        setGeometry(screen->geometry());
    }
    view_->dropDustCache();
    view_->update();
}

void LectureBackdropWindow::refreshForPageChange()
{
    view_->update();
}

void LectureBackdropWindow::refreshShape()
{
    if (view_->paintsAnything() || CompositingStatus::shared().isCompositingManagerRunning()) {
        if (!mask().isEmpty())
            clearMask();
        return;
    }
    // An empty mask would show the whole window: a region outside it shows nothing.
    setMask(QRegion(-2, -2, 1, 1));
}
