#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>

#include <functional>

class GlobalInputMonitor;
class QLabel;
class WrappedTextLabel;
class QPushButton;
class QScreen;
class QShortcut;

// The small dark panel beside a scrolling capture's region: a status line, a frame counter, a
// spinner while stitching and a Done button. The status is always read whole: a text longer than
// its line wraps, and the panel grows downwards to hold it (and is placed again beside the region). It never takes the focus from the program being
// scrolled, floats over normal windows on every workspace, and only Done answers clicks.
// Escape pressed anywhere (seen through the capture's input monitor) does what Done does, one
// event-loop turn later. GUI thread only.
class ScrollCaptureControlWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 340;
    // The panel's height with a one-line status; it grows with a longer one.
    static constexpr int panelHeight = 72;
    static constexpr int statusWidth = panelWidth - 32 - 86;
    static constexpr int statusLineHeight = 18;
    static constexpr double margin = 12;
    static constexpr double flashSeconds = 1.5;
    // The virtual key code of Escape.
    static constexpr quint16 escapeKeyCode = 53;

    // Runs fn after the given number of seconds on the GUI thread (the flash restore).
    using Schedule = std::function<void(double seconds, QObject* context, std::function<void()> fn)>;

    // `keys` (optional, not owned) reports the key presses of the whole desktop.
    ScrollCaptureControlWindow(double interval, bool autoMode, std::function<void()> onStart,
        std::function<void()> onStop, std::function<void()> onCancel, std::function<void(bool)> onToggleAuto,
        GlobalInputMonitor* keys = nullptr, QWidget* parent = nullptr);
    ~ScrollCaptureControlWindow() override;

    Schedule schedule;

    // Shows the panel without activating it, on top of its level.
    void orderFrontRegardless();
    void orderOut();
    // Places the panel outside the region (Qt global coordinates) on that display.
    void positionOutside(const QRectF& region, QScreen* screen);
    // Where the panel's top-left corner goes for a region and a display's free area (both Qt
    // coordinates, y down): below, else above, else right of the region, else the bottom right.
    static QPointF placement(const QRectF& region, const QRectF& visible, const QSizeF& size);

    void setStatus(const QString& text);
    QString status() const;
    void setCount(int frames);
    QString countText() const;
    static QString countMessage(int frames);
    void setBusy(bool busy);
    bool isBusy() const;
    // The step the stitching spinner shows (0 to 11); it advances while the panel is busy.
    int spinnerPhase() const;
    void flashMessage(const QString& text);
    void applyAutoMode(bool autoMode);
    QPushButton* doneButton() const { return stopButton_; }
    // The status line (tests read whether it shows its whole text).
    WrappedTextLabel* statusLabel() const { return statusLabel_; }

    // Closes the panel without reporting a cancel.
    void close();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The stitching indicator: an arc that turns while it is shown.
    class Spinner : public QWidget {
    public:
        explicit Spinner(QWidget* parent);
        int phase() const { return phase_; }

    protected:
        void showEvent(QShowEvent* event) override;
        void hideEvent(QHideEvent* event) override;
        void paintEvent(QPaintEvent* event) override;

    private:
        QTimer timer_;
        int phase_ = 0;
    };

    void requestStop(const QString& logLine);
    // Sizes the panel for its status text and lays its parts out in it.
    void fitToStatus();

    std::function<void()> onStart_;
    std::function<void()> onStop_;
    std::function<void()> onCancel_;
    std::function<void(bool)> onToggleAuto_;
    QPointer<GlobalInputMonitor> keys_;
    WrappedTextLabel* statusLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    Spinner* spinner_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QShortcut* escape_ = nullptr;
    bool busy_ = false;
    // Where positionOutside() last placed the panel, to place it again when it grows.
    QRectF placedRegion_;
    QPointer<QScreen> placedScreen_;
    bool suppressDelegateClose_ = false;
};
