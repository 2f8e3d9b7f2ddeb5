#include "Capture/AreaCaptureCommand.h"

#include "Capture/AreaScreenshot.h"
#include "Capture/RegionSelectorPresenter.h"
#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinCaptureKit/Selector/RegionSelectorAccent.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Screens/DisplayIdentity.h>

#include <QPointer>
#include <QTextBoundaryFinder>

AreaCaptureCommand::AreaCaptureCommand(AppSettings& settings, PointerOverlaySuppression& suppression,
    RegionSelectorPresenter& selector, AreaScreenshot& screenshot, QObject* parent)
    : QObject(parent)
    , settings_(settings)
    , suppression_(suppression)
    , selector_(selector)
    , screenshot_(screenshot)
{
}

void AreaCaptureCommand::captureScreenshotArea()
{
    if (hooks.hideCapturePanel)
        hooks.hideCapturePanel();
    else
        logMissingCapturePanel();
    PointerOverlaySuppression::Lease lease = suppression_.beginPointerOverlaySuppression();
    QPointer<AreaCaptureCommand> self(this);
    selector_.presentRegionSelector(std::nullopt, RegionSingleClickBehavior::windowOrCancel,
        RegionSelectorAccent::screenshot(), true, std::move(lease),
        [self](QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease held) {
            // Without the command the lease simply goes back.
            if (self)
                self->areaCompletion(screen, result, std::move(held));
        });
}

void AreaCaptureCommand::areaCompletion(
    QScreen* screen, const SelectionResult& result, PointerOverlaySuppression::Lease lease)
{
    if (result.isCancelled()) {
        lease.end();
        return;
    }
    if (screen)
        settings_.setScreenshotDisplayID(DisplayIdentity::displayID(screen));
    using Kind = SelectionResult::Kind::Case;
    switch (result.kind.value) {
    case Kind::pickColor:
        lease.end();
        copy(result.kind.text);
        toast(colorCopiedMessage(result.kind.text));
        return;
    case Kind::qrText:
        lease.end();
        copy(result.kind.text);
        toast(codeCopiedMessage(result.kind.text));
        return;
    case Kind::screenshot:
        // The overlays stay hidden until the capture is over.
        screenshot_.performAreaScreenshot(result.rect, result.delay, std::move(lease), {});
        return;
    case Kind::video:
        lease.end();
        if (hooks.startRegionRecording)
            hooks.startRegionRecording(screen, result.rect);
        else
            quorlinLog(QStringLiteral("Quorlin: region recording requested"));
        return;
    }
}

void AreaCaptureCommand::logMissingCapturePanel()
{
    quorlinLog(QStringLiteral("Quorlin: capture panel hide requested (not available yet)"));
}

QString AreaCaptureCommand::colorCopiedMessage(const QString& hex)
{
    return L::t(QStringLiteral("색상 ") + hex + QStringLiteral(" 복사됨"),
        QStringLiteral("Color ") + hex + QStringLiteral(" copied"), QString());
}

QString AreaCaptureCommand::shownCodeText(const QString& text)
{
    // Characters as the reader sees them: a letter with its accents, or an emoji, is one.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (characters.toNextBoundary() >= 0) {
        if (++count == shownCodeTextLength)
            break;
    }
    const qsizetype cut = characters.position();
    if (count < shownCodeTextLength || cut >= text.size())
        return text;
    return text.left(cut) + QStringLiteral("…");
}

QString AreaCaptureCommand::codeCopiedMessage(const QString& text)
{
    const QString shown = shownCodeText(text);
    return L::t(QStringLiteral("QR 텍스트 복사됨: ") + shown, QStringLiteral("QR text copied: ") + shown, QString());
}

void AreaCaptureCommand::copy(const QString& text)
{
    if (hooks.copyToClipboard)
        hooks.copyToClipboard(text);
    else
        OCRService::copyToClipboard(text);
}

void AreaCaptureCommand::toast(const QString& text)
{
    if (hooks.showToast)
        hooks.showToast(text);
}
