#include <QuorlinCaptureKit/Selector/SelectionResult.h>

SelectionResult::Kind SelectionResult::Kind::pickColor(const QString& hex, const QColor& color)
{
    return { Case::pickColor, hex, color };
}

SelectionResult::Kind SelectionResult::Kind::qrText(const QString& text)
{
    return { Case::qrText, text, QColor() };
}

SelectionResult::Kind SelectionResult::Kind::screenshot()
{
    return { Case::screenshot, QString(), QColor() };
}

SelectionResult::Kind SelectionResult::Kind::video()
{
    return { Case::video, QString(), QColor() };
}

SelectionResult SelectionResult::region(const QRectF& rect, const Kind& kind, double delay)
{
    return { Case::region, rect, kind, delay };
}

SelectionResult SelectionResult::cancelled()
{
    return {};
}
