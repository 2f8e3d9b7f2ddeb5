#include "Screenshot/ScreenshotPostAction.h"

#include <QuorlinCore/Localization/L.h>

QString rawValue(ScreenshotPostAction action)
{
    switch (action) {
    case ScreenshotPostAction::none:
        return QStringLiteral("none");
    case ScreenshotPostAction::ocr:
        return QStringLiteral("ocr");
    case ScreenshotPostAction::pin:
        return QStringLiteral("pin");
    case ScreenshotPostAction::annotate:
        return QStringLiteral("annotate");
    case ScreenshotPostAction::both:
        return QStringLiteral("both");
    }
    return QStringLiteral("annotate");
}

QString displayName(ScreenshotPostAction action)
{
    switch (action) {
    case ScreenshotPostAction::none:
        return L::t(QStringLiteral("없음"), QStringLiteral("None"));
    case ScreenshotPostAction::ocr:
        return L::t(QStringLiteral("텍스트 추출 (OCR)"), QStringLiteral("Extract Text (OCR)"));
    case ScreenshotPostAction::pin:
        return L::t(QStringLiteral("화면에 핀"), QStringLiteral("Pin to Screen"));
    case ScreenshotPostAction::annotate:
        return L::t(QStringLiteral("주석 에디터 열기"), QStringLiteral("Open Annotation Editor"));
    case ScreenshotPostAction::both:
        return L::t(QStringLiteral("OCR + 핀"), QStringLiteral("OCR + Pin"));
    }
    return QString();
}

template <> std::optional<ScreenshotPostAction> fromRawValue<ScreenshotPostAction>(const QString& text)
{
    return caseWithRawValue<ScreenshotPostAction>(text);
}

template <> QList<ScreenshotPostAction> allCases<ScreenshotPostAction>()
{
    return { ScreenshotPostAction::none, ScreenshotPostAction::ocr, ScreenshotPostAction::pin,
        ScreenshotPostAction::annotate, ScreenshotPostAction::both };
}
