#pragma once

#include <QWidget>

// The borderless, translucent window that hosts the capture panel. It floats above ordinary
// windows at the capture panel's window level (`WindowLevel::capturePanel`), shows on every
// workspace and has no shadow or frame of its own. Showing it alone does not activate it; ordering
// it front does, so that its keys (Escape) work at once. It is never deleted: a close (the window
// manager's, or the application's when it quits) only hides it, and it can be shown again. Main
// thread only.
class CapturePanelWindow : public QWidget {
    Q_OBJECT
public:
    // A window of the initial content size (400 by 560); the host sizes, places and fills it.
    explicit CapturePanelWindow(QWidget* parent = nullptr);
    ~CapturePanelWindow() override;

    // Puts the content widget into the window, filling it (the window keeps ownership).
    void setContentWidget(QWidget* content);
    QWidget* contentWidget() const { return content_; }

    // Shows the window above the other floating windows of its level and makes it the active one
    // (the window that gets the keys).
    void orderFrontAndMakeKey();
    // Hides the window.
    void orderOut();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* content_ = nullptr;
};
