#pragma once

#include <QList>
#include <QRect>
#include <QWidget>

class QScreen;

// The red frame around the rectangle being recorded: four bars 4 points thick just outside the
// rectangle, moved inside on a side where the display's edge leaves no room. The window is shaped
// to the bars (no compositing manager needed), lets every click through, never takes focus, and
// its X id is handed to the recorder so the video leaves it out.
class RecordingRegionBorderWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int borderWidth = 4;

    // `region` and `screenFrame` in global points.
    RecordingRegionBorderWindow(const QRect& screenFrame, const QRect& region, QScreen* screen = nullptr);

    // The window's frame: the region grown by the border, within the display.
    static QRect windowFrame(const QRect& screenFrame, const QRect& region);
    // The bars (top, bottom, left, right) in the window's own coordinates; empty ones left out.
    static QList<QRect> barRects(const QRect& regionInWindow, int border, const QRect& bounds);

    void show();
    // The window's X id as a one-element list, or nothing before it has one.
    QList<quint32> excludedWindowNumbers() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect regionRect_;
    QList<QRect> bars_;
};
