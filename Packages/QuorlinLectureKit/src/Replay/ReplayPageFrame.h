#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayIndex.h>

#include <QDeadlineTimer>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

// The picture of a replay's frame, kept from one moment to the next: the page without its ink
// (the ground: background, slide picture or placeholder), then the page's ink in order. A later
// moment that only adds drawings to the page draws those alone over the picture; anything else
// (another page, the page replaced or cleared, another ground, size or session) starts the
// picture over. Drawing stops at a deadline and goes on at the next call, so a page of very many
// drawings never holds the thread: meanwhile the picture shows the page with its first drawings.
// The last few whole pictures are kept: going back to a moment shown before (or to a later one of
// the same page) goes on from the nearest of them instead of starting over. The pixels are those
// of drawing the ground and all the ink in one pass.
//
// One thread at a time (the replay's canvas on the GUI thread, the film's render on its worker).
class ReplayPageFrame {
public:
    struct Ground {
        QSize pixelSize; // of the picture, in device pixels
        qreal devicePixelRatio = 1.0;
        QRectF slideRect; // where the page's ink goes, in device-independent units
        // Anything else that changes the ground (the slide's picture, a placeholder): another
        // value starts the picture over.
        quint64 key = 0;
        // Paints the ground over the whole picture.
        std::function<void(QPainter&)> paint;
    };

    // Brings the picture to `ink` (of `index`) over `ground`, drawing until `deadline` (and at
    // least one drawing a call); true when the picture shows all of the ink.
    bool render(const Ground& ground, const std::shared_ptr<const SessionReplayIndex>& index,
        const SessionReplayIndex::PageInk& ink, QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    const QImage& image() const { return shown_.image; }
    bool isComplete() const { return !shown_.image.isNull() && shown_.drawn >= shown_.target.size(); }
    // Forgets the picture: the next render starts over.
    void clear();

    // What the last render did: whether it started over, and how many drawings it drew.
    bool lastStartedOver() const { return lastStartedOver_; }
    qsizetype lastDrawn() const { return lastDrawn_; }

    // How many whole pictures are kept besides the one shown.
    static constexpr int keptPictures = 3;

private:
    struct Picture {
        QImage image;
        QSize pixelSize;
        qreal devicePixelRatio = 1.0;
        QRectF slideRect;
        quint64 key = 0;
        std::shared_ptr<const SessionReplayIndex> index;
        // The ink being drawn, and how many of its first items the picture shows.
        SessionReplayIndex::PageInk target;
        qsizetype drawn = 0;

        bool sameGround(const Ground& ground) const;
        // Moves a whole picture among the kept ones (the oldest goes); answers pixels no longer
        // in use (a partial picture's, or the oldest's), if any.
        QImage keep(std::vector<Picture>& kept);
    };

    Picture shown_;
    std::vector<Picture> kept_;
    bool lastStartedOver_ = false;
    qsizetype lastDrawn_ = 0;
};
