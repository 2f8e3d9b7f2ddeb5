#include "ViewKit/WindowVisibilityObserver.h"

#include <QEvent>
#include <QWindow>

WindowVisibilityObserver::WindowVisibilityObserver(QWidget* view, std::function<void(bool)> onChange)
    : QObject(view)
    , view_(view)
    , onChange_(std::move(onChange))
{
    view->installEventFilter(this);
    attach();
}

void WindowVisibilityObserver::detach()
{
    if (observedWindow_ && observedWindow_ != view_)
        observedWindow_->removeEventFilter(this);
    if (observedHandle_)
        observedHandle_->removeEventFilter(this);
    observedWindow_ = nullptr;
    observedHandle_ = nullptr;
}

void WindowVisibilityObserver::attach()
{
    detach();
    if (!view_)
        return;
    QWidget* window = view_->window();
    observedWindow_ = window;
    if (window != view_)
        window->installEventFilter(this);
    observedHandle_ = window->windowHandle();
    if (observedHandle_)
        observedHandle_->installEventFilter(this);
    // The first report looks only at whether the window is shown.
    report(window->isVisible());
}

void WindowVisibilityObserver::report(bool visible)
{
    if (onChange_)
        onChange_(visible);
}

bool WindowVisibilityObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::ParentChange) {
        attach();
        return false;
    }
    if (watched == observedWindow_) {
        switch (event->type()) {
        case QEvent::Show:
            // The native window exists from now on; follow its exposure too.
            if (!observedHandle_ && observedWindow_->windowHandle()) {
                observedHandle_ = observedWindow_->windowHandle();
                observedHandle_->installEventFilter(this);
            }
            report(true);
            break;
        case QEvent::Hide:
        case QEvent::Close:
            report(false);
            break;
        case QEvent::WinIdChange:
            if (observedHandle_)
                observedHandle_->removeEventFilter(this);
            observedHandle_ = observedWindow_->windowHandle();
            if (observedHandle_)
                observedHandle_->installEventFilter(this);
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == observedHandle_ && event->type() == QEvent::Expose && observedWindow_)
        report(observedWindow_->isVisible() && observedHandle_->isExposed());
    return false;
}
