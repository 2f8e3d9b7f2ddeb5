#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <QWidget>

#include <functional>

class QScreen;
class WindowCapturePickerModel;
class WindowCapturePickerView;

// The window picker: a titled window "Window Capture" (760 × 580, at least 620 × 420, on every
// workspace) over the picker's view. A card's click and the header's close button only call the
// callbacks; the owner closes the window. Closing it (also from its title bar) runs `onClose`
// and nothing else.
class WindowCapturePickerWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int initialWidth = 760;
    static constexpr int initialHeight = 580;

    WindowCapturePickerWindow(std::function<void(const WindowCapturePickerItem&)> onPick,
        std::function<void()> onCancel, QWidget* parent = nullptr);
    // With the model a test makes.
    WindowCapturePickerWindow(WindowCapturePickerModel* model, QWidget* parent = nullptr);
    ~WindowCapturePickerWindow() override;

    std::function<void()> onClose;

    WindowCapturePickerModel& model() const { return *model_; }
    WindowCapturePickerView& view() const { return *view_; }

    // Centres the window in the screen's available area (the given one, else the primary, else
    // the first), shows and activates it, and reloads the model.
    void present(QScreen* screen);

    // A new picker with the callbacks. When one was readied in idle time (made and its native
    // window created, never shown) it is that one. Its drawing memory is taken by its first
    // paint: a readied picker holds none while the application rests. GUI thread.
    static WindowCapturePickerWindow* make(
        std::function<void(const WindowCapturePickerItem&)> onPick, std::function<void()> onCancel);
    // Readies the picker `make` hands out next, one short step per turn of the event loop, unless
    // one is ready or on its way. GUI thread.
    static void prepareNext();
    // Drops the readied picker and readies none again until `prepareNext`. GUI thread.
    static void stopPreparing();

    // Draws a picker and a card off the screen once, so that the fonts, styles and symbols its
    // first opening would load are ready, then readies the next picker: call some time after
    // start-up, on the GUI thread.
    static void warmUp();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setUp();

    WindowCapturePickerModel* model_;
    WindowCapturePickerView* view_ = nullptr;
};
