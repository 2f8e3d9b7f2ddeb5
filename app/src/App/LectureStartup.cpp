#include "App/LectureStartup.h"

#include "App/AppScheduler.h"
#include "App/ApplicationShell.h"
#include "App/LiveToolsStartup.h"
#include "App/ModalRouting.h"
#include "App/RecordingStartup.h"
#include "Controller/DrawingToolDisplay.h"
#include "Controller/ModeController.h"
#include "Controller/PerDisplayWindowSet.h"
#include "Controller/PermissionFlows.h"
#include "Controller/PointerBroadcaster.h"
#include "Drawing/DrawingChromeHost.h"
#include "Drawing/DrawingWindow.h"
#include "Lecture/LectureDisplayController.h"
#include "Lecture/PresentationController.h"
#include "Lecture/SlideDeckOpening.h"
#include "Presentation/PresentationChromeBodies.h"
#include "Recording/RecordingCommands.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Feedback/TransientToast.h>
#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinLectureKit/Displays/LiveMirrorWindow.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <QMessageBox>

LectureStartup::LectureStartup(AppSettings& settings, LiveToolsStartup& liveTools, RecordingStartup& recording,
    PermissionFlows& permissions, ApplicationShell& shell, AppScheduler& scheduler, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , liveTools_(liveTools)
    , recording_(recording)
    , permissions_(permissions)
    , shell_(shell)
    , scheduler_(scheduler)
    , slideDecks_(std::make_unique<SlideDeckOpening>(settings, static_cast<SlideDeckSurfaces&>(*this)))
    , displays_(std::make_unique<LectureDisplayController>(settings, liveTools.windows(), liveTools.modes(),
          liveTools.pointer(), permissions, recording.commands(), liveTools.tools(), liveTools.drawingChrome(),
          std::make_shared<SoftwareLiveMirrorBackend>()))
    , presentation_(std::make_unique<PresentationController>(settings, liveTools.modes(), *displays_, liveTools.tools(),
          liveTools.pointer(), recording.commands(), *slideDecks_, shell))
{
}

LectureStartup::~LectureStartup()
{
    presentation_.reset();
    slideDecks_.reset();
    displays_.reset();
}

void LectureStartup::wire()
{
    wireSlideDecks();
    wirePresentation();
    wireSessionRecorder();
}

void LectureStartup::wireSlideDecks()
{
    SlideDeckOpening::Hooks& hooks = slideDecks_->hooks;
    hooks.runFrontmostAlert = [this](QMessageBox* alert, std::function<void()> done) {
        if (!shell_.modalRouting()) {
            QuorlinModalRouter::exec(*alert);
            done();
            return;
        }
        shell_.modalRouting()->runFrontmostAlert(alert, [done](int) { done(); });
    };
    hooks.beginExternalConverterPassthrough = [this](const QString& path) -> std::function<void()> {
        if (!shell_.modalRouting())
            return [] {};
        return shell_.modalRouting()->beginExternalSlideConverterDialogPassthrough(path);
    };
}

void LectureStartup::moveDrawingToolsToMouseScreen()
{
    liveTools_.tools().moveDrawingToolsToMouseScreen();
}

void LectureStartup::applyMode(OverlayMode mode)
{
    liveTools_.modes().applyMode(mode);
}

QList<DrawingView*> LectureStartup::drawingViews() const
{
    QList<DrawingView*> views;
    for (DrawingWindow* window : liveTools_.windows().drawingWindows())
        views.append(window->drawingView());
    return views;
}

void LectureStartup::refreshPresentationOutputState()
{
    // The stage is built after the deck opening.
    if (presentation_)
        presentation_->refreshPresentationOutputState();
}

void LectureStartup::wirePresentation()
{
    PresentationController::Hooks& hooks = presentation_->hooks;
    hooks.defer = [this](std::function<void()> fn) { scheduler_.defer(std::move(fn)); };
}

void LectureStartup::wireSessionRecorder()
{
    // A lecture that reaches a session's longest length goes on in a new session: the teacher is
    // told so, and whether the finished one was saved.
    connect(settings_.sessionRecorder(), &SessionRecorder::longestSessionReached, this,
        [](const std::optional<QString>& saved) {
            ApplicationShell::showToast(SessionRecorder::longestSessionMessage(saved.has_value()));
        });
}
