#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinCore/Overlay/PresentationPointerEffect.h>

#include <QPointer>

class AppSettings;
class DrawingToolbarChromeState;
class QEnterEvent;
class QWidget;

// The drawing tool palette's content. Expanded: the main dock (select, the eleven drawing tools,
// spotlight and zoom, eraser, clear all, undo, redo, minimise), under it the property tray of
// the current tool and a one-line tooltip for the tray's controls. Compact: a 128 × 44 capsule
// with a quick tool list, a quick colour list and the expand button. It keeps no state of its
// own beyond hover and the two lists: every control reads and writes the settings object, and
// clear, undo and redo go to every canvas through the canvas notifications.
class DrawingToolbarContentView : public ChromeItemSurface {
    Q_OBJECT
public:
    DrawingToolbarContentView(AppSettings& settings, DrawingToolbarChromeState& chromeState, QWidget* parent = nullptr);
    ~DrawingToolbarContentView() override;

    // Whether the tray shows: pass-through off and a tool with properties.
    static bool showsTray(DrawingTool tool, bool passThrough);
    // The icon of the compact tool button.
    static QString currentToolIcon(DrawingTool tool, bool passThrough);
    // Selection of a pointer-effect button in a mode (with the presentation's effect).
    static bool isPointerEffectToolSelected(
        PresentationPointerEffect effect, OverlayMode mode, PresentationPointerEffect presentationEffect);
    void togglePointerEffectTool(PresentationPointerEffect effect);

    QString hoveredTooltip() const { return hoveredTooltip_; }
    double tooltipOpacity() const { return tooltipOpacity_; }
    // The tooltip line's opacity as drawn: it follows tooltipOpacity() along a spring.
    double displayedTooltipOpacity() const;
    static constexpr ChromeSpring tooltipSpring { 0.25, 0.7 };
    // The pointer is inside the palette; the compact capsule's outline shows it.
    bool compactIsHovering() const { return compactIsHovering_; }
    void setCompactIsHovering(bool hovering);
    bool compactToolPickerOpen() const { return toolPicker_ != nullptr; }
    bool compactColorPickerOpen() const { return colorPicker_ != nullptr; }
    // The open lists (nullptr when closed); each closes itself after a choice or an outside click.
    QWidget* compactToolPicker() const { return toolPicker_; }
    QWidget* compactColorPicker() const { return colorPicker_; }
    void setCompactToolPickerOpen(bool open);
    void setCompactColorPickerOpen(bool open);

protected:
    void build(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline) override;
    void paintBackground(QPainter& painter) override;
    void paintForeground(QPainter& painter) override;
    void hoverChanged(const ChromeItem& item, bool inside) override;
    void motionsSettled() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void scheduleRebuild();
    void buildExpanded(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline);
    void buildCompact(QList<ChromeItem>& items, QSizeF& size, QPainterPath& outline);
    void chooseTool(DrawingTool tool);

    AppSettings& settings_;
    DrawingToolbarChromeState& chromeState_;
    QString hoveredTooltip_;
    double tooltipOpacity_ = 0;
    bool compactIsHovering_ = false;
    bool rebuildPending_ = false;
    QRectF dockRect_;
    QRectF trayRect_;
    QRectF tooltipRect_;
    QRectF capsuleRect_;
    QPointer<QWidget> toolPicker_;
    QPointer<QWidget> colorPicker_;
};
