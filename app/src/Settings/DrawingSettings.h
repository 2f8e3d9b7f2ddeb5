#pragma once

#include <QuorlinApp/Settings/SettingsGroup.h>

#include <QuorlinCore/Drawing/DrawFillStyle.h>
#include <QuorlinCore/Drawing/DrawLineStyle.h>
#include <QuorlinCore/Drawing/DrawingTool.h>

#include <QColor>
#include <QString>
#include <QStringList>

// The screen-drawing tools.
class DrawingSettings : public SettingsGroup {
    Q_OBJECT
public:
    explicit DrawingSettings(QObject* parent = nullptr);

    DrawingTool drawTool() const { return drawTool_; }
    void setDrawTool(DrawingTool value);
    QColor drawColor() const { return drawColor_; }
    void setDrawColor(const QColor& value);
    QColor drawBackgroundColor() const { return drawBackgroundColor_; }
    void setDrawBackgroundColor(const QColor& value);
    double drawLineWidth() const { return drawLineWidth_; }
    void setDrawLineWidth(double value);
    bool drawFilled() const { return drawFilled_; }
    void setDrawFilled(bool value);
    DrawFillStyle drawFillStyle() const { return drawFillStyle_; }
    void setDrawFillStyle(DrawFillStyle value);
    bool drawingToolbarIdleTransparencyEnabled() const { return drawingToolbarIdleTransparencyEnabled_; }
    void setDrawingToolbarIdleTransparencyEnabled(bool value);
    bool drawAutoFadeEnabled() const { return drawAutoFadeEnabled_; }
    void setDrawAutoFadeEnabled(bool value);
    double drawAutoFadeDuration() const { return drawAutoFadeDuration_; }
    void setDrawAutoFadeDuration(double value);
    int drawNumberStampStartValue() const { return drawNumberStampStartValue_; }
    void setDrawNumberStampStartValue(int value);
    double drawFontSize() const { return drawFontSize_; }
    void setDrawFontSize(double value);
    QString drawFontName() const { return drawFontName_; }
    void setDrawFontName(const QString& value);
    bool drawShapeRecognitionEnabled() const { return drawShapeRecognitionEnabled_; }
    void setDrawShapeRecognitionEnabled(bool value);
    DrawLineStyle drawLineStyle() const { return drawLineStyle_; }
    void setDrawLineStyle(DrawLineStyle value);
    DrawLineStyle presentationLineStyle() const { return presentationLineStyle_; }
    void setPresentationLineStyle(DrawLineStyle value);
    bool drawCornerRound() const { return drawCornerRound_; }
    void setDrawCornerRound(bool value);
    double drawOpacity() const { return drawOpacity_; }
    void setDrawOpacity(double value);

    // Reads every key and assigns it, in declaration order.
    void reload(SettingsDefaults defaults);
    // From now on writes every assignment straight back to its key.
    void attachPersistence(SettingsDefaults defaults);
    // The keys of this group that a preference reset removes.
    static const QStringList& preferenceKeys();

    // The near-black ink and the light-pink background used until the user picks others.
    static const QColor& defaultDrawColor();
    static const QColor& defaultDrawBackgroundColor();

signals:
    void drawToolChanged(DrawingTool value);
    void drawColorChanged(const QColor& value);
    void drawBackgroundColorChanged(const QColor& value);
    void drawLineWidthChanged(double value);
    void drawFilledChanged(bool value);
    void drawFillStyleChanged(DrawFillStyle value);
    void drawingToolbarIdleTransparencyEnabledChanged(bool value);
    void drawAutoFadeEnabledChanged(bool value);
    void drawAutoFadeDurationChanged(double value);
    void drawNumberStampStartValueChanged(int value);
    void drawFontSizeChanged(double value);
    void drawFontNameChanged(const QString& value);
    void drawShapeRecognitionEnabledChanged(bool value);
    void drawLineStyleChanged(DrawLineStyle value);
    void presentationLineStyleChanged(DrawLineStyle value);
    void drawCornerRoundChanged(bool value);
    void drawOpacityChanged(double value);

private:
    DrawingTool drawTool_;
    QColor drawColor_;
    QColor drawBackgroundColor_;
    double drawLineWidth_;
    bool drawFilled_;
    DrawFillStyle drawFillStyle_;
    bool drawingToolbarIdleTransparencyEnabled_;
    bool drawAutoFadeEnabled_;
    double drawAutoFadeDuration_;
    int drawNumberStampStartValue_;
    double drawFontSize_;
    QString drawFontName_;
    bool drawShapeRecognitionEnabled_;
    DrawLineStyle drawLineStyle_;
    DrawLineStyle presentationLineStyle_;
    bool drawCornerRound_;
    double drawOpacity_;
};
