#include <QuorlinCaptureKit/Screenshot/ScreenshotError.h>

#include <QLocale>

namespace {
QString number(qreal value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
} // namespace

ScreenshotError ScreenshotError::displayMissing(quint32 displayID)
{
    return { displayNotFound, QStringLiteral("Display %1 not found").arg(displayID) };
}

ScreenshotError ScreenshotError::noDisplayFor(const QRectF& rect)
{
    return { noDisplayIntersects, QStringLiteral("No display intersects ") + rectText(rect) };
}

ScreenshotError ScreenshotError::invalidCaptureRegion(const QRectF& rect)
{
    return { invalidRegion, QStringLiteral("Invalid capture region ") + rectText(rect) };
}

ScreenshotError ScreenshotError::rectDisplayMissing(quint32 displayID)
{
    return { rectDisplayNotFound, QStringLiteral("Display %1 not found").arg(displayID) };
}

ScreenshotError ScreenshotError::sourceRectOutside()
{
    return { sourceRectOutsideDisplay, QStringLiteral("Computed sourceRect is outside display") };
}

QString ScreenshotError::rectText(const QRectF& rect)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}")
        .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()));
}
