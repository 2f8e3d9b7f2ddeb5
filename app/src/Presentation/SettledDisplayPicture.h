#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <QObject>

class QScreen;

// One picture of a display taken once what it shows has settled, for a window that has just
// stopped showing itself and wants a picture of what lies below it (no compositing manager to
// make it see-through, and no way to read the other windows apart from ours). Our own windows
// stop showing through requests on the toolkit's connection, which the server carries out before
// it answers a read of the screen on that same connection; the other programs repaint what came
// to light in their own time, so the picture waits until the display looks the same over a few
// looks in a row. A display that keeps changing (a video) gets its picture at the ceiling. A new
// start() begins the wait again. GUI thread only.
class SettledDisplayPicture : public QObject {
    Q_OBJECT
public:
    // Milliseconds between looks at the display.
    static constexpr int lookIntervalMs = 25;
    // Looks in a row that must find the display unchanged.
    static constexpr int unchangedLooksNeeded = 3;
    // Milliseconds after which the picture is taken whatever the display shows.
    static constexpr int ceilingMs = 1000;

    explicit SettledDisplayPicture(QObject* parent = nullptr);

    void start(QScreen* screen);
    void cancel();
    bool isWaiting() const { return timer_.isActive(); }

signals:
    // The picture, at the display's device pixel ratio.
    void taken(const QPixmap& picture);

private:
    void look();
    void finish(const QPixmap& picture);

    QPointer<QScreen> screen_;
    QTimer timer_;
    QElapsedTimer waited_;
    QImage lastLook_;
    int unchangedLooks_ = 0;
};
