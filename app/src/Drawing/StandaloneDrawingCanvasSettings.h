#pragma once

#include <QuorlinApp/Drawing/DrawingCanvasSettings.h>

#include <QuorlinLectureKit/Slides/NormalizedSlideSpaceSettingsProviding.h>

// Drawing settings held in memory, with their own pages store and (empty) slide deck: the canvas's
// settings in tests and in the debug drawing session, where no settings object is involved.
// Every setter publishes, also when the value stays the same.
class StandaloneDrawingCanvasSettings : public DrawingCanvasSettings, public NormalizedSlideSpaceSettingsProviding {
    Q_OBJECT
public:
    explicit StandaloneDrawingCanvasSettings(QObject* parent = nullptr);

    BlackboardPagesStore* blackboardPagesStore() const override { return store_; }
    NormalizedSlideSpaceSettingsProviding* slideSpaceSettings() const override
    {
        return const_cast<StandaloneDrawingCanvasSettings*>(this);
    }
    SlideDeckLoader* slideDeckLoader() const override { return deck_; }

    DrawingTool drawTool() const override { return drawTool_; }
    void setDrawTool(DrawingTool tool);
    QColor drawColor() const override { return drawColor_; }
    void setDrawColor(const QColor& color);
    QColor drawBackgroundColor() const override { return drawBackgroundColor_; }
    void setDrawBackgroundColor(const QColor& color);
    double drawLineWidth() const override { return drawLineWidth_; }
    void setDrawLineWidth(double width);
    bool drawFilled() const override { return drawFilled_; }
    void setDrawFilled(bool filled);
    DrawFillStyle drawFillStyle() const override { return drawFillStyle_; }
    void setDrawFillStyle(DrawFillStyle style);
    bool drawCornerRound() const override { return drawCornerRound_; }
    void setDrawCornerRound(bool round);
    double drawOpacity() const override { return drawOpacity_; }
    void setDrawOpacity(double opacity);
    bool drawAutoFadeEnabled() const override { return drawAutoFadeEnabled_; }
    void setDrawAutoFadeEnabled(bool enabled);
    double drawAutoFadeDuration() const override { return drawAutoFadeDuration_; }
    void setDrawAutoFadeDuration(double seconds);
    double drawFontSize() const override { return drawFontSize_; }
    void setDrawFontSize(double size);
    QString drawFontName() const override { return drawFontName_; }
    void setDrawFontName(const QString& name);
    bool drawShapeRecognitionEnabled() const override { return drawShapeRecognitionEnabled_; }
    void setDrawShapeRecognitionEnabled(bool enabled);
    DrawLineStyle effectiveLineStyle() const override { return lineStyle_; }
    void setLineStyle(DrawLineStyle style);

    int drawNumberStampCounter() const override { return drawNumberStampCounter_; }
    void setDrawNumberStampCounter(int value) override;
    bool drawPolygonInProgress() const override { return drawPolygonInProgress_; }
    void setDrawPolygonInProgress(bool value) override;
    bool drawTextEditingActive() const override { return drawTextEditingActive_; }
    void setDrawTextEditingActive(bool value) override;

    int blackboardPageIndex() const override { return blackboardPageIndex_; }
    void setBlackboardPageIndex(int index);
    int blackboardPageCount() const override { return blackboardPageCount_; }
    void setBlackboardPageCount(int value) override;

    bool mousePassThroughEnabled() const override { return mousePassThroughEnabled_; }
    void setMousePassThroughEnabled(bool enabled);
    LectureTheme lectureTheme() const override { return lectureTheme_; }
    void setLectureTheme(LectureTheme theme);
    bool advanceLectureTheme(double minimumInterval) override;

    bool isDrawMode() const override { return drawMode_; }
    void setDrawMode(bool on);
    void endDrawMode() override { setDrawMode(false); }

signals:
    void drawModeChanged(bool on);
    void drawPolygonInProgressChanged(bool value);
    void drawTextEditingActiveChanged(bool value);
    void drawNumberStampCounterChanged(int value);

private:
    template <typename T> void assign(T& field, const T& value)
    {
        field = value;
        emit changed();
    }

    BlackboardPagesStore* store_;
    SlideDeckLoader* deck_;

    DrawingTool drawTool_ = DrawingTool::brush;
    QColor drawColor_ = QColor::fromRgbF(0.902f, 0.298f, 0.216f);
    QColor drawBackgroundColor_ = QColor(Qt::white);
    double drawLineWidth_ = 4;
    bool drawFilled_ = false;
    DrawFillStyle drawFillStyle_ = DrawFillStyle::solid;
    bool drawCornerRound_ = true;
    double drawOpacity_ = 1;
    bool drawAutoFadeEnabled_ = false;
    double drawAutoFadeDuration_ = 3;
    double drawFontSize_ = 24;
    QString drawFontName_;
    bool drawShapeRecognitionEnabled_ = false;
    DrawLineStyle lineStyle_ = DrawLineStyle::solid;
    int drawNumberStampCounter_ = 1;
    bool drawPolygonInProgress_ = false;
    bool drawTextEditingActive_ = false;
    int blackboardPageIndex_ = 0;
    int blackboardPageCount_ = 1;
    bool mousePassThroughEnabled_ = false;
    LectureTheme lectureTheme_ = LectureTheme::transparent;
    std::optional<double> lastThemeAdvance_;
    bool drawMode_ = true;
};
