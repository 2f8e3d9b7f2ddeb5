#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinCore/Drawing/AnnotationTool.h>

#include <QColor>
#include <QString>
#include <QStringList>

// The annotation editor's remembered tool and style.
class AnnotationSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit AnnotationSettings(QObject* parent = nullptr);

    AnnotationTool annotationTool() const { return annotationTool_; }
    void setAnnotationTool(AnnotationTool value);
    QColor annotationColor() const { return annotationColor_; }
    void setAnnotationColor(const QColor& value);
    double annotationLineWidth() const { return annotationLineWidth_; }
    void setAnnotationLineWidth(double value);
    double annotationFontSize() const { return annotationFontSize_; }
    void setAnnotationFontSize(double value);
    double annotationBlurRadius() const { return annotationBlurRadius_; }
    void setAnnotationBlurRadius(double value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

signals:
    void annotationToolChanged(AnnotationTool value);
    void annotationColorChanged(const QColor& value);
    void annotationLineWidthChanged(double value);
    void annotationFontSizeChanged(double value);
    void annotationBlurRadiusChanged(double value);

private:
    AnnotationTool annotationTool_;
    QColor annotationColor_;
    double annotationLineWidth_;
    double annotationFontSize_;
    double annotationBlurRadius_;
};
