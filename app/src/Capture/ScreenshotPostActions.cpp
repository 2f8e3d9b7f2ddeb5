#include "Capture/ScreenshotPostActions.h"

#include "Settings/AppSettings.h"

#include <QuorlinCaptureKit/Recognition/OCRService.h>
#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QFileInfo>
#include <QPointer>

ScreenshotPostActions::ScreenshotPostActions(AppSettings& settings, QObject* parent)
    : QObject(parent)
    , settings_(settings)
{
}

void ScreenshotPostActions::applyScreenshotPostAction(const QUrl& file)
{
    switch (settings_.screenshotPostAction()) {
    case ScreenshotPostAction::none:
        return;
    case ScreenshotPostAction::ocr:
        runOCR(file);
        return;
    case ScreenshotPostAction::pin:
        pinImage(file);
        return;
    case ScreenshotPostAction::annotate:
        openAnnotationEditor(file, true);
        return;
    case ScreenshotPostAction::both:
        runOCR(file);
        pinImage(file);
        return;
    }
}

void ScreenshotPostActions::runOCR(const QUrl& file)
{
    QPointer<ScreenshotPostActions> self(this);
    auto recognized = [self](std::optional<QString> text) {
        if (!self)
            return;
        if (!text || text->isEmpty()) {
            quorlinLog(QStringLiteral("Quorlin OCR: no text recognized"));
            return;
        }
        if (self->hooks.copyToClipboard)
            self->hooks.copyToClipboard(*text);
        else
            OCRService::copyToClipboard(*text);
        quorlinLog(QStringLiteral("Quorlin OCR: %1 chars copied to clipboard").arg(text->size()));
    };
    if (hooks.recognizeText)
        hooks.recognizeText(file, std::move(recognized));
    else
        OCRService::recognizeText(file, std::move(recognized));
}

void ScreenshotPostActions::pinImage(const QUrl& file)
{
    if (hooks.pinImage) {
        hooks.pinImage(file);
        return;
    }
    showSavedFile(QStringLiteral("pin"), file);
}

void ScreenshotPostActions::openAnnotationEditor(const QUrl& file, bool sourceIsTemporary)
{
    if (hooks.openAnnotationEditor) {
        hooks.openAnnotationEditor(file, sourceIsTemporary);
        return;
    }
    showSavedFile(QStringLiteral("annotate"), file);
}

QString ScreenshotPostActions::savedFileMessage(const QUrl& file)
{
    const QString name = QFileInfo(file.toLocalFile()).fileName();
    return L::t(QStringLiteral("스크린샷 저장됨: ") + name, QStringLiteral("Screenshot saved: ") + name, QString());
}

void ScreenshotPostActions::showSavedFile(const QString& action, const QUrl& file)
{
    quorlinLog(QStringLiteral("Quorlin: screenshot post-action %1 not available yet; file kept at %2")
                   .arg(action, file.toLocalFile()));
    if (hooks.showToast)
        hooks.showToast(savedFileMessage(file));
}
