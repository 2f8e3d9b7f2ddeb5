#pragma once

#include <QuorlinApp/Drawing/DrawingView.h>
#include <QuorlinApp/Drawing/StandaloneDrawingCanvasSettings.h>

#include <QuorlinCore/Drawing/BlackboardPagesStore.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <FakeOverlaySettings.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace DrawingTest {

// Overlay settings with a yellow halo of the given radius, click rings blue and red, no key captions.
inline FakeOverlaySettings haloSettingsOf(qreal radius)
{
    FakeOverlaySettings settings;
    settings.halo = true;
    settings.haloSize = radius;
    settings.dim = 0.5;
    settings.keysOn = false;
    settings.leftColor = Qt::blue;
    settings.rightColor = Qt::red;
    return settings;
}

// A canvas of 400 x 300 points over settings of its own, shown on the test platform, active and
// taking input. The content rectangle is the whole canvas, so a logical length is a length in
// points divided by 300.
struct Canvas {
    explicit Canvas(StandaloneDrawingCanvasSettings* sharedSettings = nullptr, QSize size = QSize(400, 300))
        : ownSettings(sharedSettings ? nullptr : new StandaloneDrawingCanvasSettings)
        , settings(sharedSettings ? sharedSettings : ownSettings.get())
        , view(std::make_unique<DrawingView>(nullptr, settings))
    {
        view->resize(size);
        view->show();
        view->setActive(true, true);
    }

    BlackboardPagesStore& store() const { return *settings->blackboardPagesStore(); }
    QList<DrawnItem> storedItems(int page = 0) const { return store().snapshot(page).items; }

    std::unique_ptr<StandaloneDrawingCanvasSettings> ownSettings;
    StandaloneDrawingCanvasSettings* settings;
    std::unique_ptr<DrawingView> view;
};

// Sends a mouse event at a fractional position (QTest only takes whole points).
inline void send(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void press(QWidget* w, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, m);
}
inline void drag(QWidget* w, QPointF p)
{
    send(w, QEvent::MouseMove, p, Qt::LeftButton);
}
inline void release(QWidget* w, QPointF p, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    send(w, QEvent::MouseButtonRelease, p, Qt::NoButton, m);
}
inline void hover(QWidget* w, QPointF p)
{
    send(w, QEvent::MouseMove, p, Qt::NoButton);
}
// A second press of a double-click.
inline void doublePress(QWidget* w, QPointF p)
{
    send(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton);
}

// A drag through the points with QTest's mouse events.
inline void strokeThrough(QWidget* w, const QList<QPoint>& points, Qt::KeyboardModifiers releaseModifiers = {})
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, points.first());
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(w, points.at(i));
    QTest::mouseRelease(w, Qt::LeftButton, releaseModifiers, points.last());
}

inline void click(QWidget* w, QPoint p)
{
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, p);
}

// The canvas drawn into a transparent image of its size.
inline QImage render(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Replaces the media clock for one test.
class ManualClock {
public:
    explicit ManualClock(double start = 100)
        : now_(std::make_shared<double>(start))
    {
        auto now = now_;
        MediaClock::setSource([now] { return *now; });
    }
    ~ManualClock() { MediaClock::setSource({}); }
    void set(double seconds) { *now_ = seconds; }
    double now() const { return *now_; }

private:
    std::shared_ptr<double> now_;
};

} // namespace DrawingTest
