#pragma once

#include <QWidget>

#include <functional>

class CountdownView;
class QScreen;

// The countdown before a recording or a delayed screenshot: a transparent, click-through window
// over one whole display that shows nothing but the big animated count ("3", "2", "1", "GO!").
// It never takes the keyboard. The caller makes one per countdown, starts it and may cancel it;
// `onFinish` runs right after "GO!" has faded, then the window goes out of sight. The window is
// not deleted when it goes; its owner does that.
class CountdownOverlayWindow : public QWidget {
    Q_OBJECT
public:
    CountdownOverlayWindow(QScreen* screen, int seconds, std::function<void()> onFinish);
    ~CountdownOverlayWindow() override;

    CountdownView* view() const { return view_; }

    // Shows the window above everything (without activating it) and starts the count.
    void start();
    // Stops the count and hides the window; `onFinish` never runs.
    void cancel();

private:
    void updateShape();

    CountdownView* view_ = nullptr;
    // Whether a compositing manager ran when the count started.
    bool compositing_ = true;
};
