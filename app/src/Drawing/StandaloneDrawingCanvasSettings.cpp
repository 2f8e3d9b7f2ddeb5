#include "Drawing/StandaloneDrawingCanvasSettings.h"

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

StandaloneDrawingCanvasSettings::StandaloneDrawingCanvasSettings(QObject* parent)
    : DrawingCanvasSettings(parent)
    , store_(new BlackboardPagesStore(this))
    , deck_(new SlideDeckLoader(this))
{
}

void StandaloneDrawingCanvasSettings::setDrawTool(DrawingTool tool)
{
    drawTool_ = tool;
    emit drawToolChanged(tool);
    emit changed();
}

void StandaloneDrawingCanvasSettings::setDrawColor(const QColor& color)
{
    assign(drawColor_, color);
}
void StandaloneDrawingCanvasSettings::setDrawBackgroundColor(const QColor& color)
{
    assign(drawBackgroundColor_, color);
}
void StandaloneDrawingCanvasSettings::setDrawLineWidth(double width)
{
    assign(drawLineWidth_, width);
}
void StandaloneDrawingCanvasSettings::setDrawFilled(bool filled)
{
    assign(drawFilled_, filled);
}
void StandaloneDrawingCanvasSettings::setDrawFillStyle(DrawFillStyle style)
{
    assign(drawFillStyle_, style);
}
void StandaloneDrawingCanvasSettings::setDrawCornerRound(bool round)
{
    assign(drawCornerRound_, round);
}
void StandaloneDrawingCanvasSettings::setDrawOpacity(double opacity)
{
    assign(drawOpacity_, opacity);
}
void StandaloneDrawingCanvasSettings::setDrawAutoFadeEnabled(bool enabled)
{
    assign(drawAutoFadeEnabled_, enabled);
}
void StandaloneDrawingCanvasSettings::setDrawAutoFadeDuration(double seconds)
{
    assign(drawAutoFadeDuration_, seconds);
}
void StandaloneDrawingCanvasSettings::setDrawFontSize(double size)
{
    assign(drawFontSize_, size);
}
void StandaloneDrawingCanvasSettings::setDrawFontName(const QString& name)
{
    assign(drawFontName_, name);
}
void StandaloneDrawingCanvasSettings::setDrawShapeRecognitionEnabled(bool enabled)
{
    assign(drawShapeRecognitionEnabled_, enabled);
}
void StandaloneDrawingCanvasSettings::setLineStyle(DrawLineStyle style)
{
    assign(lineStyle_, style);
}

void StandaloneDrawingCanvasSettings::setDrawNumberStampCounter(int value)
{
    drawNumberStampCounter_ = value;
    emit drawNumberStampCounterChanged(value);
}

void StandaloneDrawingCanvasSettings::setDrawPolygonInProgress(bool value)
{
    drawPolygonInProgress_ = value;
    emit drawPolygonInProgressChanged(value);
}

void StandaloneDrawingCanvasSettings::setDrawTextEditingActive(bool value)
{
    drawTextEditingActive_ = value;
    emit drawTextEditingActiveChanged(value);
}

void StandaloneDrawingCanvasSettings::setBlackboardPageIndex(int index)
{
    blackboardPageIndex_ = index;
    emit blackboardPageIndexChanged(index);
    emit changed();
}

void StandaloneDrawingCanvasSettings::setBlackboardPageCount(int value)
{
    blackboardPageCount_ = value;
}

void StandaloneDrawingCanvasSettings::setMousePassThroughEnabled(bool enabled)
{
    mousePassThroughEnabled_ = enabled;
    emit mousePassThroughEnabledChanged(enabled);
    emit changed();
}

void StandaloneDrawingCanvasSettings::setLectureTheme(LectureTheme theme)
{
    lectureTheme_ = theme;
    emit lectureThemeChanged(theme);
    emit changed();
}

bool StandaloneDrawingCanvasSettings::advanceLectureTheme(double minimumInterval)
{
    const double now = MediaClock::now();
    if (lastThemeAdvance_ && now - *lastThemeAdvance_ < minimumInterval)
        return false;
    lastThemeAdvance_ = now;
    LectureTheme nextTheme = next(lectureTheme_);
    if (nextTheme == LectureTheme::slideDeck && deck_->pageCount() <= 0)
        nextTheme = LectureTheme::transparent;
    setLectureTheme(nextTheme);
    return true;
}

void StandaloneDrawingCanvasSettings::setDrawMode(bool on)
{
    drawMode_ = on;
    emit drawModeChanged(on);
}
