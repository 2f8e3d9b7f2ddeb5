#include "Magnifier/ZoomLoupeLayout.h"

#include <QuorlinCore/Geometry/ScreenCoordinates.h>
#include <QuorlinCore/Localization/L.h>

#include <QFontMetricsF>

#include <cmath>
#include <cstdio>

namespace {

constexpr qreal boxWidth = 520.0;
constexpr qreal boxHeight = 150.0;

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(int(pixelSize));
    font.setWeight(weight);
    return font;
}

// The smallest rectangle of whole pixels that holds `r`.
QRect integral(const QRectF& r)
{
    const int left = int(std::floor(r.left()));
    const int top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right()));
    const int bottom = int(std::ceil(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}

ZoomLoupeLayout centreBox(
    ZoomLoupeLayout::Kind kind, const QString& title, const QString& body, const QColor& border, const QSizeF& view)
{
    ZoomLoupeLayout layout;
    layout.kind = kind;
    layout.title = title;
    layout.body = body;
    layout.borderColor = border;
    layout.box = QRectF((view.width() - boxWidth) / 2, (view.height() - boxHeight) / 2, boxWidth, boxHeight);
    const QFontMetricsF titleMetrics(ZoomLoupeLayout::titleFont());
    const qreal titleWidth = titleMetrics.horizontalAdvance(title);
    // The title's line ends 42 below the box's upper edge.
    layout.titleRect = QRectF(layout.box.center().x() - titleWidth / 2, layout.box.top() + 42 - titleMetrics.height(),
        titleWidth, titleMetrics.height());
    layout.bodyRect = QRectF(layout.box.left() + 20, layout.box.bottom() - 16 - 80, layout.box.width() - 40, 80);
    return layout;
}

} // namespace

QString ZoomLoupeLayout::factorLabel(qreal zoomFactor)
{
    // C's rounding (halves to even on the binary value: 1.25 reads 1.2), as printf gives it.
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.1f", double(zoomFactor));
    return QString::fromLatin1(digits) + QChar(0x00D7);
}

QFont ZoomLoupeLayout::labelFont()
{
    return systemFont(13, QFont::DemiBold);
}

QFont ZoomLoupeLayout::titleFont()
{
    return systemFont(20, QFont::DemiBold);
}

QFont ZoomLoupeLayout::bodyFont()
{
    return systemFont(13, QFont::Normal);
}

QColor ZoomLoupeLayout::loadingBorderColor()
{
    return QColor(0x8e, 0x8e, 0x93);
}

QColor ZoomLoupeLayout::errorBorderColor()
{
    return QColor(0xff, 0x95, 0x00);
}

ZoomLoupeLayout::Kind ZoomLoupeLayout::kindOf(const Input& input)
{
    if (!input.cursorOnScreen || input.viewSize.isEmpty())
        return Kind::nothing;
    if (input.errorMessage)
        return Kind::errorBox;
    if (input.imageSize.isEmpty())
        return Kind::loadingBox;
    const qreal f = input.zoomFactor;
    const qreal r = input.zoomRadius;
    if (!(f > 0) || !(r > 0) || !std::isfinite(f) || !std::isfinite(r))
        return Kind::nothing;
    return Kind::loupe;
}

ZoomLoupeLayout ZoomLoupeLayout::make(const Input& input)
{
    const Kind kind = kindOf(input);
    if (kind == Kind::nothing)
        return {};
    if (kind == Kind::errorBox) {
        return centreBox(Kind::errorBox,
            L::t(QStringLiteral("⚠️ 돋보기 사용 불가"), QStringLiteral("⚠️ Zoom Unavailable")),
            *input.errorMessage, errorBorderColor(), input.viewSize);
    }
    // Laid out only when shown: measuring its title costs more than the whole loupe's layout.
    const auto loading = [&input] {
        return centreBox(Kind::loadingBox,
            L::t(QStringLiteral("🔍 돋보기 준비 중..."), QStringLiteral("🔍 Preparing Zoom...")),
            L::t(QStringLiteral("첫 프레임을 받는 중입니다.\n권한이 필요하면 데스크톱 설정에서 허용해주세요."),
                QStringLiteral("Waiting for the first frame.\nIf prompted, allow Quorlin in your desktop's settings.")),
            loadingBorderColor(), input.viewSize);
    };
    if (kind == Kind::loadingBox)
        return loading();

    const qreal f = input.zoomFactor;
    const qreal r = input.zoomRadius;
    const qreal viewWidth = input.viewSize.width();
    const qreal viewHeight = input.viewSize.height();
    const qreal imageWidth = input.imageSize.width();
    const qreal imageHeight = input.imageSize.height();
    const QPointF cursor = ScreenCoordinates::toQt(input.cursorLocal, viewHeight);

    // The square of frame pixels the loupe shows, centred under the pointer.
    const qreal side = (2 * r / f) * (imageWidth / viewWidth);
    const QPointF centre(cursor.x() / viewWidth * imageWidth, cursor.y() / viewHeight * imageHeight);
    const QRect source = integral(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
    const QRect crop = source & QRect(QPoint(0, 0), input.imageSize);
    if (crop.isEmpty() || source.isEmpty())
        return loading();

    ZoomLoupeLayout layout;
    layout.kind = Kind::loupe;
    layout.loupeRect = QRectF(cursor.x() - r, cursor.y() - r, 2 * r, 2 * r);
    layout.crop = crop;
    // Near an edge only part of the square lies in the frame; it keeps its place in the loupe.
    const qreal left = qreal(crop.left() - source.left()) / source.width();
    const qreal right = qreal(source.left() + source.width() - crop.left() - crop.width()) / source.width();
    const qreal top = qreal(crop.top() - source.top()) / source.height();
    const qreal bottom = qreal(source.top() + source.height() - crop.top() - crop.height()) / source.height();
    const QRectF& loupe = layout.loupeRect;
    layout.cropTarget = QRectF(loupe.left() + left * loupe.width(), loupe.top() + top * loupe.height(),
        loupe.width() * (1 - left - right), loupe.height() * (1 - top - bottom));

    // The factor label, in a pill inside the loupe's lower-right part.
    // Written once per factor: formatting it costs as much as the rest of the layout.
    static thread_local qreal labelledFactor = 0;
    static thread_local QString factorText;
    if (f != labelledFactor || factorText.isEmpty()) {
        factorText = factorLabel(f);
        labelledFactor = f;
    }
    layout.label = factorText;
    // The label's size, measured once per label and font (the layout is made at every pointer
    // move, and shaping the text costs more than the rest of it).
    static thread_local QString measuredLabel;
    static thread_local QFont measuredFont;
    static thread_local QSizeF measuredSize;
    const QFont font = labelFont();
    if (layout.label != measuredLabel || font != measuredFont || measuredSize.isEmpty()) {
        const QFontMetricsF metrics(font);
        measuredSize = QSizeF(metrics.horizontalAdvance(layout.label), metrics.height());
        measuredLabel = layout.label;
        measuredFont = font;
    }
    const qreal textWidth = measuredSize.width();
    const qreal textHeight = measuredSize.height();
    const QSizeF pillSize(textWidth + 12, textHeight + 6);
    layout.pillRect = QRectF(QPointF(loupe.right() - textWidth - 18, loupe.bottom() - 8 - pillSize.height()), pillSize);
    layout.labelRect = QRectF(layout.pillRect.left() + 6, layout.pillRect.top() + 3, textWidth, textHeight);
    return layout;
}

QRectF ZoomLoupeLayout::paintedBounds() const
{
    switch (kind) {
    case Kind::nothing:
        return {};
    case Kind::loadingBox:
    case Kind::errorBox:
        return box.adjusted(-2, -2, 2, 2);
    case Kind::loupe:
        // The outer ring lies 2 beyond the circle, plus half its width and antialiasing.
        return loupeRect.adjusted(-4, -4, 4, 4) | pillRect.adjusted(-1, -1, 1, 1);
    }
    return {};
}

QRegion ZoomLoupeLayout::paintedRegion() const
{
    switch (kind) {
    case Kind::nothing:
        return {};
    case Kind::loadingBox:
    case Kind::errorBox:
        return QRegion(paintedBounds().toAlignedRect());
    case Kind::loupe:
        return QRegion(loupeRect.adjusted(-4, -4, 4, 4).toAlignedRect(), QRegion::Ellipse)
            | QRegion(pillRect.adjusted(-1, -1, 1, 1).toAlignedRect());
    }
    return {};
}
