#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"
#include "Presentation/PresentationChromeContent.h"

#include <QuorlinLectureKit/Chrome/PresentationChromeModels.h>

#include <QPointer>

#include <functional>

class AppSettings;
class PresentationStandbyEditor;

// The presenter's bottom bar: the page buttons and counter (from two pages on), the switch that
// opens and closes the thumbnail strip, Load, the audience-screen button and the standby editor's
// button, and exit, in one 48-point pill across the panel. It keeps nothing but whether the
// standby editor is open; every control reads the settings and acts through the page model and
// the controller's callbacks.
class BottomBarView : public ChromeItemSurface, public PresentationChromeContent {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(int)> goToPage;
        std::function<void()> onToggleOutput;
        std::function<void()> onOpenDeck;
        std::function<void()> onClose;
        // After the strip switch: both bottom panels take their new size.
        std::function<void()> scheduleBottomChromeResize;
    };

    BottomBarView(AppSettings& settings, qreal width, Actions actions, QWidget* parent = nullptr);
    ~BottomBarView() override;

    static constexpr qreal barHeight = 48;

    void setBarWidth(qreal width);
    PresentationOutputControlState presentControlState() const;
    // "%d pages left" for the counter's tooltip.
    static QString pagesLeftText(int pagesLeft);

    void setStandbyEditorOpen(bool open);
    bool isStandbyEditorOpen() const { return standbyPopup_; }
    QWidget* standbyPopup() const { return standbyPopup_; }
    PresentationStandbyEditor* standbyEditor() const;
    // The bar's rounded body.
    QPainterPath contentOutline() const override { return outline(); }

signals:
    void contentOutlineChanged();

protected:
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRebuild();

    AppSettings& settings_;
    qreal width_;
    Actions actions_;
    QPointer<QWidget> standbyPopup_;
    bool rebuildPending_ = false;
};
