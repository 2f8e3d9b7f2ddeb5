#include "ViewKit/FloatingPanelDragActionGate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <cmath>

FloatingPanelDragActionGate::FloatingPanelDragActionGate(qreal clickDragThreshold, QObject* parent)
    : QObject(parent)
    , clickDragThreshold_(clickDragThreshold)
{
}

bool FloatingPanelDragActionGate::shouldSuppress(Kind kind, const QPointF& globalPosition)
{
    switch (kind) {
    case Kind::leftDown:
        mouseDownScreenLocation_ = globalPosition;
        didDragBeyondClickThreshold_ = false;
        return false;
    case Kind::leftDragged:
        if (mouseDownScreenLocation_) {
            const QPointF delta = globalPosition - *mouseDownScreenLocation_;
            if (std::hypot(delta.x(), delta.y()) > clickDragThreshold_)
                didDragBeyondClickThreshold_ = true;
        }
        return false;
    case Kind::leftUp: {
        const bool suppress = didDragBeyondClickThreshold_;
        reset();
        return suppress;
    }
    case Kind::other:
        return false;
    }
    return false;
}

bool FloatingPanelDragActionGate::shouldSuppress(const QEvent* event)
{
    Kind kind = Kind::other;
    QPointF position;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        position = mouse->globalPosition();
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            kind = Kind::leftDown;
        else if (event->type() == QEvent::MouseMove && mouse->buttons().testFlag(Qt::LeftButton))
            kind = Kind::leftDragged;
        else if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            kind = Kind::leftUp;
        break;
    }
    default:
        break;
    }
    return shouldSuppress(kind, position);
}

void FloatingPanelDragActionGate::reset()
{
    mouseDownScreenLocation_.reset();
    didDragBeyondClickThreshold_ = false;
}

void FloatingPanelDragActionGate::install(QWidget* panel)
{
    panel_ = panel;
    qApp->installEventFilter(this);
}

bool FloatingPanelDragActionGate::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (!panel_ || !watched->isWidgetType()
        || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != panel_)
        return false;
    // Qt hands a mouse event to the widget under the pointer only; one event, one decision.
    if (!shouldSuppress(event))
        return false;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setDown(false);
    return true;
}
