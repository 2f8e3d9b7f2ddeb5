#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasSettings.h>
#include <QuorlinApp/Settings/AppSettings.h>

// The drawing canvases' view of the application's settings object: every read and write goes
// straight to it, and its change signals are passed on. Draw mode is the overlay mode `draw`.
class AppSettingsDrawingCanvasSettings : public DrawingCanvasSettings {
    Q_OBJECT
public:
    // The settings object must outlive the adapter.
    explicit AppSettingsDrawingCanvasSettings(AppSettings* settings, QObject* parent = nullptr);

    AppSettings* appSettings() const { return settings_; }

    BlackboardPagesStore* blackboardPagesStore() const override { return settings_->blackboardPagesStore(); }
    NormalizedSlideSpaceSettingsProviding* slideSpaceSettings() const override { return settings_; }

    DrawingTool drawTool() const override { return settings_->drawTool(); }
    QColor drawColor() const override { return settings_->drawColor(); }
    QColor drawBackgroundColor() const override { return settings_->drawBackgroundColor(); }
    double drawLineWidth() const override { return settings_->drawLineWidth(); }
    bool drawFilled() const override { return settings_->drawFilled(); }
    DrawFillStyle drawFillStyle() const override { return settings_->drawFillStyle(); }
    bool drawCornerRound() const override { return settings_->drawCornerRound(); }
    double drawOpacity() const override { return settings_->drawOpacity(); }
    bool drawAutoFadeEnabled() const override { return settings_->drawAutoFadeEnabled(); }
    double drawAutoFadeDuration() const override { return settings_->drawAutoFadeDuration(); }
    double drawFontSize() const override { return settings_->drawFontSize(); }
    QString drawFontName() const override { return settings_->drawFontName(); }
    bool drawShapeRecognitionEnabled() const override { return settings_->drawShapeRecognitionEnabled(); }
    DrawLineStyle effectiveLineStyle() const override { return settings_->effectiveLineStyle(); }

    int drawNumberStampCounter() const override { return settings_->drawNumberStampCounter(); }
    void setDrawNumberStampCounter(int value) override { settings_->setDrawNumberStampCounter(value); }
    bool drawPolygonInProgress() const override { return settings_->drawPolygonInProgress(); }
    void setDrawPolygonInProgress(bool value) override { settings_->setDrawPolygonInProgress(value); }
    bool drawTextEditingActive() const override { return settings_->drawTextEditingActive(); }
    void setDrawTextEditingActive(bool value) override { settings_->setDrawTextEditingActive(value); }

    int blackboardPageIndex() const override { return settings_->blackboardPageIndex(); }
    int blackboardPageCount() const override { return settings_->blackboardPageCount(); }
    void setBlackboardPageCount(int value) override { settings_->setBlackboardPageCount(value); }

    bool mousePassThroughEnabled() const override { return settings_->mousePassThroughEnabled(); }
    LectureTheme lectureTheme() const override { return settings_->lectureTheme(); }
    bool advanceLectureTheme(double minimumInterval) override
    {
        return settings_->advanceLectureTheme(minimumInterval);
    }

    bool isDrawMode() const override { return settings_->mode() == OverlayMode::draw; }
    void endDrawMode() override { settings_->setMode(OverlayMode::none); }

private:
    AppSettings* settings_;
};
