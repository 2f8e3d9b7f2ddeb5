#include "Drawing/DrawingChromeHost.h"

#include "Controller/DrawingToolDisplay.h"
#include "Controller/ModeController.h"
#include "Drawing/Toolbar/DrawingToolbarWindow.h"
#include "Drawing/UtilityBar/DrawingUtilityBarWindow.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/DrawingChrome/DrawingToolbarChromeState.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
QString frameText(const QRect& frame)
{
    return QStringLiteral("%1,%2,%3,%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}
} // namespace

DrawingChromeHost::DrawingChromeHost(
    AppSettings& settings, ModeController& modes, DrawingToolDisplay& tools, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , modes_(modes)
    , tools_(tools)
{
}

DrawingChromeHost::~DrawingChromeHost() = default;

void DrawingChromeHost::ensureToolbar()
{
    if (!toolbar_)
        toolbar_ = std::make_unique<DrawingToolbarWindow>(settings_);
}

QScreen* DrawingChromeHost::preferredScreen() const
{
    return tools_.preferredScreen();
}

QList<QRectF> DrawingChromeHost::drawingToolbarAvoidanceFrames(QScreen* screen) const
{
    QList<QRectF> frames;
    if (!screen || !ownHandleFrames)
        return frames;
    for (const QRectF& frame : ownHandleFrames()) {
        if (frame.isValid() && frame.intersects(screen->geometry()))
            frames.append(frame);
    }
    return frames;
}

void DrawingChromeHost::showDrawingToolbar(bool show)
{
    if (!show) {
        if (toolbar_)
            toolbar_->hide();
        return;
    }
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        return;
    ensureToolbar();
    if (settings_.mode() == OverlayMode::presentation)
        toolbar_->chromeState().setPresentation(DrawingToolbarChromePresentation::expanded);
    toolbar_->position(screen, settings_.lectureToolbarPosition(), drawingToolbarAvoidanceFrames(screen));
    WindowStacker::shared().orderFront(toolbar_.get());
    quorlinLog(QStringLiteral("Quorlin: drawing tool bar shown frame=%1").arg(frameText(toolbar_->geometry())));
}

void DrawingChromeHost::showDrawingUtilityBar(bool show)
{
    if (!show) {
        if (bar_)
            bar_->hide();
        return;
    }
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        return;
    if (!bar_) {
        bar_ = std::make_unique<DrawingUtilityBarWindow>(settings_, barActions);
        bar_->view()->showToast = showToast;
    }
    bar_->position(screen, drawingToolbarAvoidanceFrames(screen));
    WindowStacker::shared().orderFront(bar_.get());
    quorlinLog(QStringLiteral("Quorlin: drawing control bar shown frame=%1").arg(frameText(bar_->geometry())));
    if (settings_.isRecording() && orderOutRecordingHUD)
        orderOutRecordingHUD();
}

void DrawingChromeHost::repositionDrawingTools()
{
    QScreen* screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        return;
    if (toolbar_ && toolbar_->isVisible())
        toolbar_->position(screen, settings_.lectureToolbarPosition(), drawingToolbarAvoidanceFrames(screen));
    if (bar_ && bar_->isVisible())
        bar_->position(screen, drawingToolbarAvoidanceFrames(screen));
}

void DrawingChromeHost::placeDrawingTools(QScreen* screen)
{
    if (!screen)
        return;
    if (toolbar_ && toolbar_->isVisible())
        toolbar_->position(screen, settings_.lectureToolbarPosition(), drawingToolbarAvoidanceFrames(screen));
    if (bar_ && bar_->isVisible())
        bar_->position(screen, drawingToolbarAvoidanceFrames(screen));
}

void DrawingChromeHost::saveDrawingToolOrigins()
{
    if (toolbar_ && toolbar_->isVisible()) {
        const QRect frame = toolbar_->geometry();
        DrawingToolbarWindow::saveOrigin(ScreenCoordinates::fromQt(QPointF(frame.left(), frame.bottom() + 1)));
    }
    if (bar_ && bar_->isVisible())
        DrawingUtilityBarWindow::saveOrigin(DrawingUtilityBarWindow::savedForm(bar_->geometry()));
}

bool DrawingChromeHost::toggleCompactDrawingToolbarFromShortcut()
{
    QScreen* pointerScreen = preferredScreen();
    if (!toolbar_ || !toolbar_->isCompactPresentation() || !pointerScreen)
        return false;
    const quint32 pointerDisplay = DisplayIdentity::displayID(pointerScreen);
    QScreen* toolbarScreen = toolbar_->isVisible() ? QGuiApplication::screenAt(toolbar_->geometry().center()) : nullptr;
    if (toolbarScreen && DisplayIdentity::displayID(toolbarScreen) == pointerDisplay) {
        toolbar_->hide();
        return true;
    }
    if (settings_.drawingToolDisplayID() != pointerDisplay)
        settings_.setDrawingToolDisplayID(pointerDisplay);
    const QPointF pointer = pointerLocation ? pointerLocation() : QPointF(QCursor::pos());
    toolbar_->positionCompact(pointer, pointerScreen);
    WindowStacker::shared().orderFront(toolbar_.get());
    return true;
}

void DrawingChromeHost::toggleDrawingToolbarChromeFromShortcut()
{
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::draw && mode != OverlayMode::presentation)
        return;
    const QPointF pointer = pointerLocation ? pointerLocation() : QPointF(QCursor::pos());
    QScreen* screen = preferredScreen();
    if (!screen)
        screen = tools_.selectedDrawingToolScreen();
    if (!screen)
        return;
    const quint32 display = DisplayIdentity::displayID(screen);
    DrawingToolbarChromePresentation target = DrawingToolbarChromePresentation::expanded;
    if (settings_.lectureToolsMinimized()) {
        settings_.setLectureToolsMinimized(false);
        if (settings_.drawingToolDisplayID() != display)
            settings_.setDrawingToolDisplayID(display);
        modes_.applyLectureToolChromeState(settings_.mode());
        if (!toolbar_)
            return;
    } else {
        if (settings_.drawingToolDisplayID() != display) {
            settings_.setDrawingToolDisplayID(display);
            modes_.applyLectureToolChromeState(settings_.mode());
        }
        ensureToolbar();
        const bool compactOrHidden = toolbar_->isCompactPresentation() || !toolbar_->isVisible();
        target
            = compactOrHidden ? DrawingToolbarChromePresentation::expanded : DrawingToolbarChromePresentation::compact;
    }
    toolbar_->positionAt(pointer, screen, target, drawingToolbarAvoidanceFrames(screen));
    WindowStacker::shared().orderFront(toolbar_.get());
}

void DrawingChromeHost::toggleLectureToolsMinimized()
{
    // The least form until the presentation surfaces bring their own: flip the state in draw and
    // presentation and re-apply the tool chrome.
    const OverlayMode mode = settings_.mode();
    if (mode != OverlayMode::draw && mode != OverlayMode::presentation)
        return;
    settings_.setLectureToolsMinimized(!settings_.lectureToolsMinimized());
    modes_.applyLectureToolChromeState(mode);
}

void DrawingChromeHost::forgetWindows()
{
    toolbar_.reset();
    bar_.reset();
}
