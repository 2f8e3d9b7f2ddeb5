#pragma once
// What the frame source's X11 tests share: our windows in one colour or as a dot, and the
// colours a picture shows where.
#include <QuorlinPlatform/Capture/DisplayFrameSource.h>

#include <TestEnvironment.h>

#include <QColor>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QTest>
#include <QWidget>

#include <cstdlib>
#include <utility>

namespace {

const QColor ownColor(0xff, 0x00, 0xff);

inline bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8
        && std::abs(a.blue() - b.blue()) <= 8;
}

// One of our windows, painted in one colour.
class SolidWidget : public QWidget {
public:
    explicit SolidWidget(Qt::WindowFlags flags)
        : QWidget(nullptr, flags)
    {
    }
    void setColour(const QColor& colour) { colour_ = colour; }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_ = ownColor;
};

// Shows a window of ours at `place` and waits until the server has it on the screen; false if it
// never came.
inline bool showAt(QWidget& window, const QRect& place)
{
    window.setGeometry(place);
    window.show();
    return QTest::qWaitForWindowExposed(&window, QuorlinTest::loadedMachineCeilingMs);
}

// Our window glides across `area` a step every `pauseMs`, repainting in turn in `colours` at
// each step, and goes and comes back on the way.
inline void glideAcross(SolidWidget& ours, const QRect& area, const QList<QColor>& colours, int pauseMs)
{
    for (int step = 0; step < 12; ++step) {
        ours.move(area.topLeft() + QPoint(10 + step * 8, 20 + step * 5));
        ours.setColour(colours.at(step % colours.size()));
        ours.update();
        if (step == 6)
            ours.hide();
        if (step == 8)
            ours.show();
        QTest::qWait(pauseMs);
    }
}

// Waits until the frames `frames` counts stop coming (none for 0.7 s).
template <typename Frames> void settle(const Frames& frames)
{
    int last = -1;
    QuorlinTest::waitUntil([&] {
        QTest::qWait(700);
        return std::exchange(last, int(frames.count())) == frames.count();
    });
}

// One of our clear windows painting a single dot (as a pointer halo does).
class DotWidget : public QWidget {
public:
    static constexpr int radius = 6;
    explicit DotWidget(const QPoint& centre)
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
        , centre_(centre)
    {
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.fillRect(QRect(centre_ - QPoint(radius, radius), QSize(2 * radius + 1, 2 * radius + 1)), ownColor);
    }

private:
    QPoint centre_;
};

inline QColor colorAt(const QImage& image, const QRect& area, const QPoint& rootPoint)
{
    return image.pixelColor(rootPoint - area.topLeft());
}

inline bool showsEverywhere(const QImage& image, const QRect& area, const QList<QPoint>& points, const QColor& color)
{
    if (image.isNull())
        return false;
    for (const QPoint& p : points) {
        if (!near(colorAt(image, area, p), color))
            return false;
    }
    return true;
}

inline DisplayFrameSource::Filter plainGrab()
{
    DisplayFrameSource::Filter filter;
    filter.leaveOutOwnWindows = false;
    return filter;
}

} // namespace
