#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class QWindow;

// Reports whether the window that hosts a view can be seen: true when the window is shown and
// exposed, false when it is hidden, unexposed (minimised, unmapped), closed, or when the view
// leaves its window. Follows the view into another window. Owned by the view.
class WindowVisibilityObserver : public QObject {
    Q_OBJECT
public:
    WindowVisibilityObserver(QWidget* view, std::function<void(bool)> onChange);

    // The top-level window now observed (nullptr when the view is a window of its own that is
    // not shown).
    QWidget* observedWindow() const { return observedWindow_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attach();
    void detach();
    void report(bool visible);

    QPointer<QWidget> view_;
    QPointer<QWidget> observedWindow_;
    QPointer<QWindow> observedHandle_;
    std::function<void(bool)> onChange_;
};
