#include <QuorlinRecordingKit/Border/RecordingRegionBorderWindow.h>

#include <QuorlinCore/Windows/ClickThroughWindow.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>

#include <QPainter>
#include <QRegion>
#include <QScreen>

#include <algorithm>

RecordingRegionBorderWindow::RecordingRegionBorderWindow(const QRect& screenFrame, const QRect& region, QScreen* screen)
    : QWidget(nullptr, clickThroughWindowFlags)
{
    setWindowTitle(QStringLiteral("Quorlin Recording Border"));
    makeClickThrough(this, WindowLevel::recordingRegionBorder, false);
    if (screen)
        setScreen(screen);
    const QRect frame = windowFrame(screenFrame, region);
    regionRect_ = region.translated(-frame.topLeft());
    bars_ = barRects(regionRect_, borderWidth, QRect(QPoint(), frame.size()));
    setGeometry(frame);
    // Only the bars belong to the window: the rectangle itself stays untouched and clickable.
    QRegion shape;
    for (const QRect& bar : std::as_const(bars_))
        shape += bar;
    setMask(shape.isEmpty() ? QRegion(-1, -1, 1, 1) : shape);
}

QRect RecordingRegionBorderWindow::windowFrame(const QRect& screenFrame, const QRect& region)
{
    return region.adjusted(-borderWidth, -borderWidth, borderWidth, borderWidth) & screenFrame;
}

QList<QRect> RecordingRegionBorderWindow::barRects(const QRect& r, int b, const QRect& bounds)
{
    // Half-open edges: right = x + width, bottom = y + height.
    const int left = r.x();
    const int top = r.y();
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    const int boundsRight = bounds.x() + bounds.width();
    const int boundsBottom = bounds.y() + bounds.height();
    const int x0 = std::max(left - b, bounds.x());
    const int x1 = std::min(right + b, boundsRight);
    const QRect topBar(x0, top - b >= bounds.y() ? top - b : top, x1 - x0, b);
    const QRect bottomBar(x0, bottom + b <= boundsBottom ? bottom : bottom - b, x1 - x0, b);
    const QRect leftBar(left - b >= bounds.x() ? left - b : left, top, b, r.height());
    const QRect rightBar(right + b <= boundsRight ? right : right - b, top, b, r.height());
    QList<QRect> bars;
    for (const QRect& bar : { topBar, bottomBar, leftBar, rightBar }) {
        const QRect clipped = bar & bounds;
        if (!clipped.isEmpty() && clipped.width() > 0 && clipped.height() > 0)
            bars.append(clipped);
    }
    return bars;
}

void RecordingRegionBorderWindow::show()
{
    WindowStacker::shared().orderFront(this);
    QWidget::show();
    repaint();
}

QList<quint32> RecordingRegionBorderWindow::excludedWindowNumbers() const
{
    const WId id = internalWinId();
    if (id == 0)
        return {};
    return { quint32(id) };
}

void RecordingRegionBorderWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (const QRect& bar : std::as_const(bars_))
        painter.fillRect(bar, QColor(255, 59, 48));
}
