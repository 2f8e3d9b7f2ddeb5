#include "Capture/ScrollCaptureCommand.h"

#include "Capture/RegionSelectorPresenter.h"
#include "Controller/ScreenAccessCheck.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/ScrollCapture/ScrollCaptureController.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QPointer>

ScrollCaptureCommand::ScrollCaptureCommand(AppSettings& settings, PointerOverlaySuppression& suppression,
    RegionSelectorPresenter& selector, ScreenAccessCheck& screenAccess, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , suppression_(suppression)
    , selector_(selector)
    , screenAccess_(screenAccess)
{
}

ScrollCaptureCommand::~ScrollCaptureCommand() = default;

QString ScrollCaptureCommand::permissionMessage()
{
    return L::t(QStringLiteral("스크롤 캡쳐 권한이 필요합니다"),
        QStringLiteral("Screen access required for scrolling capture"), QString());
}

QString ScrollCaptureCommand::permissionInformation()
{
    return L::t(QStringLiteral("스크롤 캡쳐를 사용하려면 Quorlin이 화면을 읽을 수 있는 X11 세션에서 실행해주세요."),
        QStringLiteral("To use scroll capture, run Quorlin in an X11 session that lets it read the screen."),
        QString());
}

void ScrollCaptureCommand::captureScrollArea()
{
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    if (!screenAccess_.ensureScreenRecordingPermission(permissionMessage(), permissionInformation()))
        return;
    if (controller_)
        return; // one scrolling capture at a time
    PointerOverlaySuppression::Lease lease = suppression_.beginPointerOverlaySuppression();
    QPointer<ScrollCaptureCommand> self(this);
    selector_.presentRegionSelector(std::nullopt, RegionSingleClickBehavior::windowOrCancel,
        RegionSelectorAccent::screenshot(), true, std::move(lease),
        [self](QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease held) {
            if (self)
                self->scrollCompletion(screen, result, std::move(held));
        });
}

void ScrollCaptureCommand::scrollCompletion(
    QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease)
{
    if (result.isCancelled()) {
        lease.end();
        return;
    }
    if (screen)
        settings_.setScreenshotDisplayID(DisplayIdentity::displayID(screen));
    if (result.kind.value != SelectionResult::Kind::Case::screenshot || controller_) {
        lease.end();
        return;
    }
    // The overlays stay hidden for the whole capture.
    lease_ = std::move(lease);
    controller_ = hooks.makeController ? hooks.makeController(settings_)
                                       : std::make_unique<ScrollCaptureController>(settings_);
    QPointer<ScrollCaptureCommand> self(this);
    controller_->onFinished = [self](const std::optional<QString>& file) {
        if (self)
            self->scrollFinished(file, self->controller_ ? self->controller_->fileFailure() : std::nullopt);
    };
    controller_->begin(screen, result.rect);
}

void ScrollCaptureCommand::scrollFinished(
    const std::optional<QString>& file, const std::optional<CaptureFileFailure>& unsaved)
{
    // The controller is inside its own report: it goes once that has returned.
    if (ScrollCaptureController* finished = controller_.release())
        finished->deleteLater();
    lease_.end();
    if (!file) {
        if (unsaved && hooks.showToast)
            hooks.showToast(unsaved->message());
        return;
    }
    const QUrl url = QUrl::fromLocalFile(*file);
    if (hooks.refreshRecentCapturesNowAndSoon)
        hooks.refreshRecentCapturesNowAndSoon(url);
    const ScreenshotPostAction action = settings_.screenshotPostAction();
    switch (action) {
    case ScreenshotPostAction::ocr:
        if (hooks.runOCR)
            hooks.runOCR(url);
        break;
    case ScreenshotPostAction::pin:
        if (hooks.pinImage)
            hooks.pinImage(url);
        break;
    case ScreenshotPostAction::both:
        if (hooks.runOCR)
            hooks.runOCR(url);
        if (hooks.pinImage)
            hooks.pinImage(url);
        break;
    case ScreenshotPostAction::none:
    case ScreenshotPostAction::annotate:
        break;
    }
    // The stitched image always opens in the editor, once; only for the editor post-action may
    // closing it delete the file (a pin or the recent list may still show it otherwise).
    if (hooks.openAnnotationEditor)
        hooks.openAnnotationEditor(url, editorSourceIsTemporary(action));
}

bool ScrollCaptureCommand::editorSourceIsTemporary(ScreenshotPostAction action)
{
    return action == ScreenshotPostAction::annotate;
}
