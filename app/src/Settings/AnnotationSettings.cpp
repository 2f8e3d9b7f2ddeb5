#include "Settings/AnnotationSettings.h"

#include <QuorlinCore/Design/QuorlinPalette.h>

namespace {

namespace Key {
const QString annotationTool = QStringLiteral("annotationTool");
const QString annotationColor = QStringLiteral("annotationColor");
const QString annotationLineWidth = QStringLiteral("annotationLineWidth");
const QString annotationFontSize = QStringLiteral("annotationFontSize");
const QString annotationBlurRadius = QStringLiteral("annotationBlurRadius");
} // namespace Key

namespace Default {
constexpr AnnotationTool annotationTool = AnnotationTool::arrow;
QColor annotationColor()
{
    return QuorlinPalette::systemRed();
}
constexpr double annotationLineWidth = 4.0;
constexpr double annotationFontSize = 20.0;
constexpr double annotationBlurRadius = 15.0;
} // namespace Default

} // namespace

AnnotationSettings::AnnotationSettings(QObject* parent)
    : SettingsGroup(parent)
    , annotationTool_(Default::annotationTool)
    , annotationColor_(Default::annotationColor())
    , annotationLineWidth_(Default::annotationLineWidth)
    , annotationFontSize_(Default::annotationFontSize)
    , annotationBlurRadius_(Default::annotationBlurRadius)
{
}

void AnnotationSettings::setAnnotationTool(AnnotationTool value)
{
    assign(annotationTool_, value, &AnnotationSettings::annotationToolChanged);
}

void AnnotationSettings::setAnnotationColor(const QColor& value)
{
    assign(annotationColor_, value, &AnnotationSettings::annotationColorChanged);
}

void AnnotationSettings::setAnnotationLineWidth(double value)
{
    assign(annotationLineWidth_, value, &AnnotationSettings::annotationLineWidthChanged);
}

void AnnotationSettings::setAnnotationFontSize(double value)
{
    assign(annotationFontSize_, value, &AnnotationSettings::annotationFontSizeChanged);
}

void AnnotationSettings::setAnnotationBlurRadius(double value)
{
    assign(annotationBlurRadius_, value, &AnnotationSettings::annotationBlurRadiusChanged);
}

void AnnotationSettings::reload(SettingsDefaults defaults)
{
    setAnnotationTool(defaults.enumValue(Key::annotationTool, Default::annotationTool));
    setAnnotationColor(defaults.colorValue(Key::annotationColor, Default::annotationColor()));
    setAnnotationLineWidth(defaults.doubleValue(Key::annotationLineWidth, Default::annotationLineWidth, 0.5, 50.0));
    setAnnotationFontSize(defaults.doubleValue(Key::annotationFontSize, Default::annotationFontSize, 6.0, 200.0));
    setAnnotationBlurRadius(defaults.doubleValue(Key::annotationBlurRadius, Default::annotationBlurRadius, 1.0, 100.0));
}

void AnnotationSettings::attachPersistence(SettingsDefaults defaults)
{
    persist(&AnnotationSettings::annotationToolChanged,
        [defaults](AnnotationTool value) mutable { defaults.setEnum(Key::annotationTool, value); });
    persist(&AnnotationSettings::annotationColorChanged,
        [defaults](const QColor& value) mutable { defaults.setColor(Key::annotationColor, value); });
    persist(&AnnotationSettings::annotationLineWidthChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::annotationLineWidth, value); });
    persist(&AnnotationSettings::annotationFontSizeChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::annotationFontSize, value); });
    persist(&AnnotationSettings::annotationBlurRadiusChanged,
        [defaults](double value) mutable { defaults.setDouble(Key::annotationBlurRadius, value); });
}

const QStringList& AnnotationSettings::preferenceKeys()
{
    static const QStringList keys {
        Key::annotationTool,
        Key::annotationColor,
        Key::annotationLineWidth,
        Key::annotationFontSize,
        Key::annotationBlurRadius,
    };
    return keys;
}
