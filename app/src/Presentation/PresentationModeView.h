#pragma once

#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QuorlinApp/Presentation/CompactControlsVisibility.h>

#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <optional>

class AppSettings;
class PresentationCompactBar;
class PresentationDrawingCanvas;
class PresentationLinkClickSurface;
class QPushButton;

// The one view of presentation mode. Without a slot it is the whole presenter surface of the
// presentation window: the full stage (theme background, dot grid, the slide card with its
// drawing canvas, or the board canvas over the whole stage) or, with a single display, the compact
// slide show (a black 16:9 stage that a tap with the select tool advances, and a self-hiding bar).
// With a slot it is the body of one chrome panel; the capsule slots report their size.
class PresentationModeView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onToggleOutput;
        std::function<void()> onOpenDeck;
        std::function<void()> onToggleRecording;
        std::function<void()> onTogglePauseRecording;
        std::function<void()> onToggleToolMinimized;
        std::function<void()> onClose;
        // Chrome panels only.
        std::function<void()> onOpenMainUI;
        std::function<void(const QSizeF&)> onChromeContentSize;
    };

    PresentationModeView(QScreen* screen, AppSettings* settings, bool compactSlideShow,
        std::optional<PresentationChromeSlot> viewMode, Callbacks callbacks, QWidget* parent = nullptr,
        CompactControlsVisibility::Clock clock = {});
    ~PresentationModeView() override;

    QScreen* targetScreen() const { return screen_; }
    void setTargetScreen(QScreen* screen);
    bool isCompactSlideShow() const { return compact_; }
    std::optional<PresentationChromeSlot> viewMode() const { return viewMode_; }
    const Callbacks& callbacks() const { return callbacks_; }

    // The page model (see PresentationPageModel).
    int pageCount() const;
    int currentPage() const;
    void goToPage(int index);

    // Where the slide card (full stage) and the compact stage lie in the view.
    QRectF slideCardRect() const;
    QRectF compactStageRect() const;
    // Where the slide (or board) is drawn on in the view: the compact stage, the slide card, or
    // the whole view for the board themes. The ink's slide space is laid over this rectangle.
    QRectF slideSurfaceRect() const;
    // Whether this view draws nothing (transparent theme with screen control on).
    bool drawsNothing() const;
    // Whether the slide card (or compact stage) shows a deck being opened or converted.
    bool isLoadingDeck() const;

    PresentationDrawingCanvas* canvas() const { return canvas_; }
    PresentationLinkClickSurface* linkSurface() const { return linkSurface_; }
    PresentationCompactBar* compactBar() const { return bar_; }
    CompactControlsVisibility* compactControls() const { return controls_; }
    void wakeCompactControls();
    // A compact-stage tap (the select tool advances).
    void tapCompactStage();

    // Chrome panels: the widget shown as the slot's body in place of the plain one.
    void setSlotContent(QWidget* content);
    QWidget* slotContent() const { return slotContent_; }
    // What a chrome panel's body covers (the panel keeps only this without a compositing manager).
    QPainterPath slotBodyShape() const;
    QPainterPath slotBodyShape(const QRectF& area) const;

    // Paints the view into a picture (benchmarks and tests).
    void renderTo(QPaintDevice* device);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void refresh();
    void layoutChildren();
    void paintFull(QPainter& painter);
    void paintCompact(QPainter& painter);
    void paintSlot(QPainter& painter);
    void paintCanvasBackground(QPainter& painter, const QRectF& rect, qreal opacity = 1.0);
    void paintDots(QPainter& painter, const QRectF& rect);
    void paintThemedSurface(QPainter& painter, const QRectF& rect);
    bool paintPage(QPainter& painter, const QRectF& rect);

    QPointer<QScreen> screen_;
    QPointer<AppSettings> settings_;
    const bool compact_;
    const std::optional<PresentationChromeSlot> viewMode_;
    Callbacks callbacks_;
    PresentationDrawingCanvas* canvas_ = nullptr;
    PresentationLinkClickSurface* linkSurface_ = nullptr;
    PresentationCompactBar* bar_ = nullptr;
    QPushButton* loadButton_ = nullptr;
    CompactControlsVisibility* controls_ = nullptr;
    QPointer<QWidget> slotContent_;
    QPixmap dotTile_;
    QPixmap stageBackground_;
    QString stageBackgroundKey_;
    bool dotTileDark_ = false;
    bool refreshQueued_ = false;
    bool pressedOnStage_ = false;
};
