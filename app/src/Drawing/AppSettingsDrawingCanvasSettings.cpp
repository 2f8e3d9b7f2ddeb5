#include "Drawing/AppSettingsDrawingCanvasSettings.h"

AppSettingsDrawingCanvasSettings::AppSettingsDrawingCanvasSettings(AppSettings* settings, QObject* parent)
    : DrawingCanvasSettings(parent)
    , settings_(settings)
{
    connect(settings, &AppSettings::drawToolChanged, this, &DrawingCanvasSettings::drawToolChanged);
    connect(
        settings, &AppSettings::blackboardPageIndexChanged, this, &DrawingCanvasSettings::blackboardPageIndexChanged);
    connect(settings, &AppSettings::mousePassThroughEnabledChanged, this,
        &DrawingCanvasSettings::mousePassThroughEnabledChanged);
    connect(settings, &AppSettings::lectureThemeChanged, this, &DrawingCanvasSettings::lectureThemeChanged);
    // The settings object announces every change before it happens; views only schedule a redraw.
    connect(settings, &AppSettings::objectWillChange, this, &DrawingCanvasSettings::changed);
}
