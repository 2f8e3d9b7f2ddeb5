#pragma once

#include "SlidePanel/SlidePanelModels.h"

#include <QPointF>
#include <QWidget>

#include <functional>

class UserDefaults;

// An edge or corner of the slide panel that turns a pointer drag into begin, update and end
// calls: a press alone counts as a drag (begin, an update with no movement, end). With a grip it
// draws the resize symbol, brighter while hovered or dragged; without, it is an invisible area
// that still takes every click on it. Its colours follow the stored chrome theme.
class SlidePanelResizeHandle : public QWidget {
    Q_OBJECT
public:
    SlidePanelResizeHandle(SlidePanelResizeEdges edges, bool showsGrip, std::function<void()> onBegin,
        std::function<void(QSizeF)> onUpdate, std::function<void()> onEnd, UserDefaults& defaults,
        QWidget* parent = nullptr);

    SlidePanelResizeEdges edges() const { return edges_; }
    bool showsGrip() const { return showsGrip_; }
    bool isDragging() const { return isDragging_; }
    bool isHovering() const { return isHovering_; }
    bool isActive() const { return isHovering_ || isDragging_; }
    // The stored "lectureChromeTheme" text names the light theme; anything else is the dark one.
    bool usesLightTheme() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void changed(const QPointF& globalPosition);

    SlidePanelResizeEdges edges_;
    bool showsGrip_;
    std::function<void()> onBegin_;
    std::function<void(QSizeF)> onUpdate_;
    std::function<void()> onEnd_;
    UserDefaults& defaults_;
    bool isDragging_ = false;
    bool isHovering_ = false;
    bool pressed_ = false;
    QPointF pressPosition_;
};
