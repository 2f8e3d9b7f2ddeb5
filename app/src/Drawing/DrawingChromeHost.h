#pragma once

#include "Drawing/UtilityBar/DrawingUtilityBarView.h"

#include <QList>
#include <QObject>
#include <QRectF>

#include <functional>
#include <memory>

class AppSettings;
class DrawingToolbarWindow;
class DrawingUtilityBarWindow;
class DrawingToolDisplay;
class ModeController;
class QScreen;

// The two floating drawing tool windows, the palette and the control bar, on the tool display:
// created on their first show, then only shown and hidden; placed by the toolbar position and
// the saved origin; and the shortcuts that fold the palette into its capsule or bring it to the
// pointer. GUI thread only.
class DrawingChromeHost : public QObject {
    Q_OBJECT
public:
    DrawingChromeHost(
        AppSettings& settings, ModeController& modes, DrawingToolDisplay& tools, QObject* parent = nullptr);
    ~DrawingChromeHost() override;

    // The control bar's buttons (the window is made with them on its first show).
    DrawingUtilityBarView::Actions barActions;
    // Where the pointer is (global, y down).
    std::function<QPointF()> pointerLocation;
    std::function<void(const QString&)> showToast;
    // Hands the recording controls to the bar (the HUD is hidden while the bar shows).
    std::function<void()> orderOutRecordingHUD;
    // Global frames (y down) of our own always-on-top handles, such as the floating handle where
    // no tray exists: the palette and the control bar's first place keep clear of them.
    std::function<QList<QRectF>()> ownHandleFrames;

    void showDrawingToolbar(bool show);
    void showDrawingUtilityBar(bool show);
    // Re-places both windows where they are shown (toolbar position changed, positions reset).
    void repositionDrawingTools();
    // Places the shown palette and control bar anew on a screen (after their saved origins were
    // reset).
    void placeDrawingTools(QScreen* screen);
    // Saves where the shown palette and control bar are now as their start positions.
    void saveDrawingToolOrigins();
    // Frames the palette and the control bar keep clear of on a screen: our own handles there.
    QList<QRectF> drawingToolbarAvoidanceFrames(QScreen* screen) const;
    // While the palette is compact: hides it on its own display or brings it to the pointer.
    bool toggleCompactDrawingToolbarFromShortcut();
    // Draw and presentation only: un-minimises, or switches expanded and compact, at the pointer.
    void toggleDrawingToolbarChromeFromShortcut();
    // Minimises all lecture tools to the control bar, or restores them (draw and presentation).
    void toggleLectureToolsMinimized();
    // The windows are rebuilt on their next show.
    void forgetWindows();

    DrawingToolbarWindow* toolbarWindow() const { return toolbar_.get(); }
    DrawingUtilityBarWindow* utilityBarWindow() const { return bar_.get(); }

private:
    void ensureToolbar();
    QScreen* preferredScreen() const;

    AppSettings& settings_;
    ModeController& modes_;
    DrawingToolDisplay& tools_;
    std::unique_ptr<DrawingToolbarWindow> toolbar_;
    std::unique_ptr<DrawingUtilityBarWindow> bar_;
};
