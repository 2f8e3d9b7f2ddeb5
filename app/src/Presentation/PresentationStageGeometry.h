#pragma once

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

// The measures of the presenter's stage: the slide card of the full stage, the compact slide
// show's 16:9 stage, the dot grid and the compact bar's page label and tap rule.
namespace PresentationStageGeometry {

constexpr qreal dotPitch = 22;
constexpr qreal dotSize = 2;
constexpr qreal compactBarHeight = 56;
constexpr qreal compactBarBottomMargin = 32;

// 70 % of the offered width within 560...1120, 16:9; the offered height does not count.
QSizeF slideCardSize(qreal offeredWidth);
// The largest 16:9 rectangle in the bounds, centred.
QRectF compactStageRect(const QRectF& bounds);
// The largest rectangle of the aspect ratio (width / height) inside the bounds, centred.
QRectF fitAspect(const QSizeF& aspect, const QRectF& bounds);
// The origins of the 2-point dots: every 22 points from (0, 0) while inside the size.
QList<QPointF> dotGridOrigins(const QSizeF& size);
// "3 / 12", or an em dash without pages.
QString compactPageLabel(int currentPage, int pageCount);
// Where a tap on the compact stage goes: nothing unless the select tool is on; else the next page
// while there is one (board themes always have one).
std::optional<int> compactTapTarget(LectureTheme theme, DrawingTool tool, int shownIndex, int pageCount);
// Whether the compact bar's next button is off (a deck on its last page, or no pages).
bool compactNextDisabled(LectureTheme theme, int shownIndex, int pageCount);

} // namespace PresentationStageGeometry
