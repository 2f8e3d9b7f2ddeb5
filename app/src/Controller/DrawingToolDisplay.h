#pragma once

#include <QObject>
#include <QPointF>

#include <functional>

class AppSettings;
class ModeController;
class QScreen;

// Which display the drawing tools (tool bar, control bar, the input-taking canvas) sit on, and
// the draw shortcut that starts drawing where the pointer is or ends it there. GUI thread only.
class DrawingToolDisplay : public QObject {
    Q_OBJECT
public:
    DrawingToolDisplay(AppSettings& settings, ModeController& modes, QObject* parent = nullptr);

    // Where the pointer is now (global y-up).
    std::function<QPointF()> pointerLocation;
    // The lecture's control display, when roles are set.
    std::function<QScreen*()> controlScreen;
    // Shows a short message ("Lesson tools: " and the display's name).
    std::function<void(const QString&)> showToast;
    // While the palette is folded into its capsule, the draw shortcut hides it or brings it to
    // the pointer instead (true: it did).
    std::function<bool()> toggleCompactDrawingToolbar;

    // The screen under the pointer, else the primary screen, else the first; nullptr without screens.
    QScreen* preferredScreen() const;
    // The stored tool display when it is on a screen, else the preferred screen, else the control
    // screen.
    QScreen* selectedDrawingToolScreen() const;
    // The tool display follows the pointer's display.
    void moveDrawingToolsToMouseScreen();
    // Puts the tools on a display (one of the screens) and re-applies the mode.
    void moveDrawingTools(quint32 displayID);
    // Outside drawing: drawing starts with the tools on the pointer's display. In drawing: it ends
    // when the pointer is on the tool display, else the tools move to the pointer.
    void toggleDrawFromShortcut();

private:
    QScreen* screenForDisplay(quint32 displayID) const;

    AppSettings& settings_;
    ModeController& modes_;
};
