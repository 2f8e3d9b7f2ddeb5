#pragma once

#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Lecture/LectureTheme.h>

#include <QColor>
#include <QObject>
#include <QString>

class BlackboardPagesStore;
class NormalizedSlideSpaceSettingsProviding;

// What a drawing canvas and its window read and write of the application's settings and live
// state: the drawing settings, the page the lecture shows, the shared pages store and the few live
// flags the canvas publishes. The application's settings object fills it; a standalone
// implementation serves tests and the debug drawing session.
//
// Signals are sent after the value changed and carry the new value. `changed()` is sent after any
// change that alters what a canvas draws (tool, colours, widths, theme), so views redraw.
class DrawingCanvasSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The one store of every page's ink, shared by every canvas; constant.
    virtual BlackboardPagesStore* blackboardPagesStore() const = 0;
    // What the slide-normalized coordinate converter reads (theme, deck and page); constant.
    virtual NormalizedSlideSpaceSettingsProviding* slideSpaceSettings() const = 0;

    virtual DrawingTool drawTool() const = 0;
    virtual QColor drawColor() const = 0;
    // The fill colour of filled shapes.
    virtual QColor drawBackgroundColor() const = 0;
    // In view points.
    virtual double drawLineWidth() const = 0;
    virtual bool drawFilled() const = 0;
    virtual DrawFillStyle drawFillStyle() const = 0;
    virtual bool drawCornerRound() const = 0;
    virtual double drawOpacity() const = 0;
    virtual bool drawAutoFadeEnabled() const = 0;
    // Seconds.
    virtual double drawAutoFadeDuration() const = 0;
    // In view points.
    virtual double drawFontSize() const = 0;
    // Empty: the system font.
    virtual QString drawFontName() const = 0;
    virtual bool drawShapeRecognitionEnabled() const = 0;
    // The line style in force for the current mode.
    virtual DrawLineStyle effectiveLineStyle() const = 0;

    // The number the next number stamp carries.
    virtual int drawNumberStampCounter() const = 0;
    virtual void setDrawNumberStampCounter(int value) = 0;
    virtual bool drawPolygonInProgress() const = 0;
    virtual void setDrawPolygonInProgress(bool value) = 0;
    virtual bool drawTextEditingActive() const = 0;
    virtual void setDrawTextEditingActive(bool value) = 0;

    // The current page (0-based) of slides and board pages alike.
    virtual int blackboardPageIndex() const = 0;
    virtual int blackboardPageCount() const = 0;
    virtual void setBlackboardPageCount(int value) = 0;

    // Pointer events pass through the drawing windows to the applications below.
    virtual bool mousePassThroughEnabled() const = 0;
    virtual LectureTheme lectureTheme() const = 0;
    // Steps the backdrop theme; false without a change when called again within the interval.
    virtual bool advanceLectureTheme(double minimumInterval) = 0;

    // The live-overlay mode is drawing; ending it sets the mode to none.
    virtual bool isDrawMode() const = 0;
    virtual void endDrawMode() = 0;

signals:
    void drawToolChanged(DrawingTool tool);
    void blackboardPageIndexChanged(int index);
    void mousePassThroughEnabledChanged(bool enabled);
    void lectureThemeChanged(LectureTheme theme);
    void changed();
};
