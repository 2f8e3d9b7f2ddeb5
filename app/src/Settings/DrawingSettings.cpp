#include "Settings/DrawingSettings.h"

namespace {

namespace Key {
const QString drawTool = QStringLiteral("drawTool");
const QString drawColor = QStringLiteral("drawColor");
const QString drawBackgroundColor = QStringLiteral("drawBackgroundColor");
const QString drawLineWidth = QStringLiteral("drawLineWidth");
const QString drawFilled = QStringLiteral("drawFilled");
const QString drawFillStyle = QStringLiteral("drawFillStyle");
const QString drawingToolbarIdleTransparencyEnabled = QStringLiteral("drawingToolbarIdleTransparencyEnabled");
const QString drawAutoFadeEnabled = QStringLiteral("drawAutoFadeEnabled");
const QString drawAutoFadeDuration = QStringLiteral("drawAutoFadeDuration");
const QString drawNumberStampStartValue = QStringLiteral("drawNumberStampStartValue");
const QString drawFontSize = QStringLiteral("drawFontSize");
const QString drawFontName = QStringLiteral("drawFontName");
const QString drawShapeRecognitionEnabled = QStringLiteral("drawShapeRecognitionEnabled");
const QString drawLineStyle = QStringLiteral("drawLineStyle");
const QString presentationLineStyle = QStringLiteral("presentationLineStyle");
const QString drawCornerRound = QStringLiteral("drawCornerRound");
const QString drawOpacity = QStringLiteral("drawOpacity");
} // namespace Key

namespace Default {
constexpr DrawingTool drawTool = DrawingTool::brush;
QColor drawColor()
{
    return DrawingSettings::defaultDrawColor();
}
QColor drawBackgroundColor()
{
    return DrawingSettings::defaultDrawBackgroundColor();
}
constexpr double drawLineWidth = 4.0;
constexpr bool drawFilled = false;
constexpr DrawFillStyle drawFillStyle = DrawFillStyle::solid;
constexpr bool drawingToolbarIdleTransparencyEnabled = true;
constexpr bool drawAutoFadeEnabled = false;
constexpr double drawAutoFadeDuration = 5.0;
constexpr int drawNumberStampStartValue = 1;
constexpr double drawFontSize = 24.0;
QString drawFontName()
{
    return QString();
}
constexpr bool drawShapeRecognitionEnabled = false;
constexpr DrawLineStyle drawLineStyle = DrawLineStyle::solid;
constexpr DrawLineStyle presentationLineStyle = DrawLineStyle::solid;
constexpr bool drawCornerRound = true;
constexpr double drawOpacity = 1.0;
} // namespace Default

} // namespace

DrawingSettings::DrawingSettings(QObject* parent)
    : SettingsGroup(parent)
    , drawTool_(Default::drawTool)
    , drawColor_(Default::drawColor())
    , drawBackgroundColor_(Default::drawBackgroundColor())
    , drawLineWidth_(Default::drawLineWidth)
    , drawFilled_(Default::drawFilled)
    , drawFillStyle_(Default::drawFillStyle)
    , drawingToolbarIdleTransparencyEnabled_(Default::drawingToolbarIdleTransparencyEnabled)
    , drawAutoFadeEnabled_(Default::drawAutoFadeEnabled)
    , drawAutoFadeDuration_(Default::drawAutoFadeDuration)
    , drawNumberStampStartValue_(Default::drawNumberStampStartValue)
    , drawFontSize_(Default::drawFontSize)
    , drawFontName_(Default::drawFontName())
    , drawShapeRecognitionEnabled_(Default::drawShapeRecognitionEnabled)
    , drawLineStyle_(Default::drawLineStyle)
    , presentationLineStyle_(Default::presentationLineStyle)
    , drawCornerRound_(Default::drawCornerRound)
    , drawOpacity_(Default::drawOpacity)
{
}

void DrawingSettings::setDrawTool(DrawingTool value)
{
    assign(drawTool_, value, &DrawingSettings::drawToolChanged);
}

void DrawingSettings::setDrawColor(const QColor& value)
{
    assign(drawColor_, value, &DrawingSettings::drawColorChanged);
}

void DrawingSettings::setDrawBackgroundColor(const QColor& value)
{
    assign(drawBackgroundColor_, value, &DrawingSettings::drawBackgroundColorChanged);
}

void DrawingSettings::setDrawLineWidth(double value)
{
    assign(drawLineWidth_, value, &DrawingSettings::drawLineWidthChanged);
}

void DrawingSettings::setDrawFilled(bool value)
{
    assign(drawFilled_, value, &DrawingSettings::drawFilledChanged);
}

void DrawingSettings::setDrawFillStyle(DrawFillStyle value)
{
    assign(drawFillStyle_, value, &DrawingSettings::drawFillStyleChanged);
}

void DrawingSettings::setDrawingToolbarIdleTransparencyEnabled(bool value)
{
    assign(
        drawingToolbarIdleTransparencyEnabled_, value, &DrawingSettings::drawingToolbarIdleTransparencyEnabledChanged);
}

void DrawingSettings::setDrawAutoFadeEnabled(bool value)
{
    assign(drawAutoFadeEnabled_, value, &DrawingSettings::drawAutoFadeEnabledChanged);
}

void DrawingSettings::setDrawAutoFadeDuration(double value)
{
    assign(drawAutoFadeDuration_, value, &DrawingSettings::drawAutoFadeDurationChanged);
}

void DrawingSettings::setDrawNumberStampStartValue(int value)
{
    assign(drawNumberStampStartValue_, value, &DrawingSettings::drawNumberStampStartValueChanged);
}

void DrawingSettings::setDrawFontSize(double value)
{
    assign(drawFontSize_, value, &DrawingSettings::drawFontSizeChanged);
}

void DrawingSettings::setDrawFontName(const QString& value)
{
    assign(drawFontName_, value, &DrawingSettings::drawFontNameChanged);
}

void DrawingSettings::setDrawShapeRecognitionEnabled(bool value)
{
    assign(drawShapeRecognitionEnabled_, value, &DrawingSettings::drawShapeRecognitionEnabledChanged);
}

void DrawingSettings::setDrawLineStyle(DrawLineStyle value)
{
    assign(drawLineStyle_, value, &DrawingSettings::drawLineStyleChanged);
}

void DrawingSettings::setPresentationLineStyle(DrawLineStyle value)
{
    assign(presentationLineStyle_, value, &DrawingSettings::presentationLineStyleChanged);
}

void DrawingSettings::setDrawCornerRound(bool value)
{
    assign(drawCornerRound_, value, &DrawingSettings::drawCornerRoundChanged);
}

void DrawingSettings::setDrawOpacity(double value)
{
    assign(drawOpacity_, value, &DrawingSettings::drawOpacityChanged);
}

void DrawingSettings::reload(SettingsDefaults defaults)
{
    setDrawTool(defaults.enumValue(Key::drawTool, Default::drawTool));
    setDrawColor(defaults.colorValue(Key::drawColor, Default::drawColor()));
    setDrawBackgroundColor(defaults.colorValue(Key::drawBackgroundColor, Default::drawBackgroundColor()));
    setDrawLineWidth(defaults.doubleValue(Key::drawLineWidth, Default::drawLineWidth, 0.5, 100.0));
    setDrawFilled(defaults.boolValue(Key::drawFilled, Default::drawFilled));
    setDrawFillStyle(defaults.enumValue(Key::drawFillStyle, Default::drawFillStyle));
    setDrawingToolbarIdleTransparencyEnabled(
        defaults.boolValue(Key::drawingToolbarIdleTransparencyEnabled, Default::drawingToolbarIdleTransparencyEnabled));
    setDrawAutoFadeEnabled(defaults.boolValue(Key::drawAutoFadeEnabled, Default::drawAutoFadeEnabled));
    setDrawAutoFadeDuration(defaults.doubleValue(Key::drawAutoFadeDuration, Default::drawAutoFadeDuration, 1.0, 30.0));
    setDrawNumberStampStartValue(
        defaults.integerValue(Key::drawNumberStampStartValue, Default::drawNumberStampStartValue, 0, 99));
    setDrawFontSize(defaults.doubleValue(Key::drawFontSize, Default::drawFontSize, 10.0, 72.0));
    setDrawFontName(defaults.stringValue(Key::drawFontName, Default::drawFontName()));
    setDrawShapeRecognitionEnabled(
        defaults.boolValue(Key::drawShapeRecognitionEnabled, Default::drawShapeRecognitionEnabled));
    setDrawLineStyle(defaults.enumValue(Key::drawLineStyle, Default::drawLineStyle));
    setPresentationLineStyle(defaults.enumValue(Key::presentationLineStyle, Default::presentationLineStyle));
    setDrawCornerRound(defaults.boolValue(Key::drawCornerRound, Default::drawCornerRound));
    setDrawOpacity(defaults.doubleValue(Key::drawOpacity, Default::drawOpacity, 0.0, 1.0));
}

void DrawingSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&DrawingSettings::drawToolChanged,
        [defaults](DrawingTool value) mutable { defaults.setEnum(Key::drawTool, value); });
    persist(&DrawingSettings::drawColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::drawColor, value); });
    persist(&DrawingSettings::drawBackgroundColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::drawBackgroundColor, value); });
    persist(&DrawingSettings::drawLineWidthChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::drawLineWidth, value); });
    persist(&DrawingSettings::drawFilledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::drawFilled, value); });
    persist(&DrawingSettings::drawFillStyleChanged,
        [defaults](DrawFillStyle value) mutable { defaults.setEnum(Key::drawFillStyle, value); });
    persist(&DrawingSettings::drawingToolbarIdleTransparencyEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::drawingToolbarIdleTransparencyEnabled, value); });
    persist(&DrawingSettings::drawAutoFadeEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::drawAutoFadeEnabled, value); });
    persist(&DrawingSettings::drawAutoFadeDurationChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::drawAutoFadeDuration, value); });
    persist(&DrawingSettings::drawNumberStampStartValueChanged,
        [defaults](int value) mutable { defaults.setInteger(Key::drawNumberStampStartValue, value); });
    persist(&DrawingSettings::drawFontSizeChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::drawFontSize, value); });
    persist(&DrawingSettings::drawFontNameChanged,
        [defaults](const QString& value) mutable { defaults.setString(Key::drawFontName, value); });
    persist(&DrawingSettings::drawShapeRecognitionEnabledChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::drawShapeRecognitionEnabled, value); });
    persist(&DrawingSettings::drawLineStyleChanged,
        [defaults](DrawLineStyle value) mutable { defaults.setEnum(Key::drawLineStyle, value); });
    persist(&DrawingSettings::presentationLineStyleChanged,
        [defaults](DrawLineStyle value) mutable { defaults.setEnum(Key::presentationLineStyle, value); });
    persist(&DrawingSettings::drawCornerRoundChanged,
        [defaults](bool value) mutable { defaults.setBool(Key::drawCornerRound, value); });
    persist(&DrawingSettings::drawOpacityChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::drawOpacity, value); });
}

const QColor& DrawingSettings::defaultDrawColor()
{
    static const QColor color = QColor::fromRgbF(0.105f, 0.105f, 0.11f, 1.0f);
    return color;
}

const QColor& DrawingSettings::defaultDrawBackgroundColor()
{
    static const QColor color = QColor::fromRgbF(0.976f, 0.72f, 0.74f, 1.0f);
    return color;
}

const QStringList& DrawingSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::drawTool,
        Key::drawColor,
        Key::drawBackgroundColor,
        Key::drawLineWidth,
        Key::drawFilled,
        Key::drawFillStyle,
        Key::drawingToolbarIdleTransparencyEnabled,
        Key::drawAutoFadeEnabled,
        Key::drawAutoFadeDuration,
        Key::drawNumberStampStartValue,
        Key::drawFontSize,
        Key::drawFontName,
        Key::drawShapeRecognitionEnabled,
        Key::drawLineStyle,
        Key::presentationLineStyle,
        Key::drawCornerRound,
        Key::drawOpacity,
    };
    return keys;
}
