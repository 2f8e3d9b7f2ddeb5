#include "Chrome/PresentationChromeLayout.h"

#include "Chrome/PresentationChromeTraySettingsProviding.h"

#include <QFont>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace PresentationChromeLayout {

qreal rightCapsuleFullWidthForLabelWidth(qreal labelWidth)
{
    return std::min(std::ceil(labelWidth + 305 + 8), rightCapsuleFullWidthLimit);
}

qreal rightCapsuleFullWidth(const QString& label)
{
    QFont font;
    font.setPointSizeF(11.5);
    font.setWeight(QFont::DemiBold);
    return rightCapsuleFullWidthForLabelWidth(label.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(label));
}

qreal rightCapsuleWidth(bool isRecording, bool minimized, const QString& modeLabel)
{
    if (minimized)
        return rightCapsuleCompactWidth;
    if (isRecording)
        return rightCapsuleRecordingWidth;
    return rightCapsuleFullWidth(modeLabel);
}

qreal toolCapsuleTrayHeightForRows(int rows)
{
    return toolCapsuleTrayHeight + std::max(rows - 1, 0) * toolCapsuleTrayRowPitch;
}

QSizeF toolCapsuleWindowSize(bool showsTray, int trayRows)
{
    const qreal tray = toolCapsuleTrayHeightForRows(trayRows) + toolCapsuleTraySpacing + toolCapsuleTrayShadowMargin;
    return QSizeF(toolCapsuleBaseWidth, toolCapsuleBarHeight + (showsTray ? tray : 0));
}

QSizeF fitToolCapsuleSize(const QSizeF& size, const QRectF& visibleFrame)
{
    const qreal room = std::max(visibleFrame.width() - 2 * clampMargin, qreal(0));
    return QSizeF(std::min(size.width(), room), size.height());
}

bool toolCapsuleStartsBelowRightCapsule(const QRectF& visibleFrame)
{
    const qreal contentRight = visibleFrame.center().x() + toolCapsuleContentWidthLimit / 2;
    const qreal rightCapsuleLeft = visibleFrame.right() - rightInset - rightCapsuleFullWidthLimit;
    return contentRight + toolCapsuleRightCapsuleGap > rightCapsuleLeft;
}

bool toolCapsuleShouldShowTray(const PresentationChromeTraySettingsProviding& settings)
{
    if (settings.mousePassThroughEnabled())
        return false;
    const DrawingTool tool = settings.drawTool();
    return tool != DrawingTool::select && tool != DrawingTool::eraser;
}

qreal chromeHorizontalMargin(const QRectF& visibleFrame)
{
    return std::min(std::max(0.025 * visibleFrame.width(), qreal(24)), qreal(48));
}

qreal barWidth(const QRectF& visibleFrame)
{
    return std::max(visibleFrame.width() - 2 * chromeHorizontalMargin(visibleFrame), qreal(320));
}

qreal bottomToolWidth(const QRectF& visibleFrame)
{
    return std::max(0.4 * barWidth(visibleFrame), qreal(660));
}

QSizeF thumbnailStripSize(const QRectF& visibleFrame)
{
    return QSizeF(bottomToolWidth(visibleFrame), thumbnailStripHeight);
}

QSizeF bottomChromeSize(const QRectF& visibleFrame)
{
    return QSizeF(bottomToolWidth(visibleFrame), bottomBarHeight);
}

QSizeF initialSize(PresentationChromeSlot slot, const QRectF& visibleFrame, bool showsTray)
{
    switch (slot) {
    case PresentationChromeSlot::toolCapsule:
        return fitToolCapsuleSize(toolCapsuleWindowSize(showsTray), visibleFrame);
    case PresentationChromeSlot::rightCapsule:
        return QSizeF(rightCapsuleFullWidthLimit, rightCapsulePanelHeight);
    case PresentationChromeSlot::thumbnailStrip:
        return thumbnailStripSize(visibleFrame);
    case PresentationChromeSlot::bottomBar:
        return bottomChromeSize(visibleFrame);
    }
    return QSizeF();
}

qreal bottomChromeTop(const QRectF& visibleFrame)
{
    return visibleFrame.bottom() - bottomBarInset - bottomBarHeight;
}

qreal thumbnailStripTop(const QRectF& visibleFrame)
{
    return visibleFrame.bottom() - bottomBarInset - bottomBarHeight - thumbnailStripGap - thumbnailStripHeight;
}

QPointF defaultOrigin(PresentationChromeSlot slot, const QRectF& visibleFrame, const QSizeF& size)
{
    const QRectF& v = visibleFrame;
    const qreal w = size.width();
    const qreal h = size.height();
    switch (slot) {
    case PresentationChromeSlot::toolCapsule:
        if (toolCapsuleStartsBelowRightCapsule(v))
            return QPointF(v.center().x() - w / 2, v.top() + topInset + rightCapsulePanelHeight);
        return QPointF(v.center().x() - w / 2, v.top() + topInset);
    case PresentationChromeSlot::rightCapsule:
        return QPointF(v.right() - w - rightInset, v.top() + topInset);
    case PresentationChromeSlot::thumbnailStrip:
        return QPointF(v.center().x() - w / 2, v.bottom() - bottomBarInset - bottomBarHeight - thumbnailStripGap - h);
    case PresentationChromeSlot::bottomBar:
        return QPointF(v.center().x() - w / 2, v.bottom() - bottomBarInset - h);
    }
    return v.topLeft();
}

QPointF clampOrigin(const QPointF& origin, const QRectF& rect, const QSizeF& size)
{
    const qreal minX = rect.left() + clampMargin;
    const qreal minY = rect.top() + clampMargin;
    const qreal maxX = std::max(minX, rect.right() - size.width() - clampMargin);
    const qreal maxY = std::max(minY, rect.bottom() - size.height() - clampMargin);
    return QPointF(std::min(maxX, std::max(minX, origin.x())), std::min(maxY, std::max(minY, origin.y())));
}

} // namespace PresentationChromeLayout
