#pragma once

#include <QuorlinLectureKit/Replay/ReplayPageFrame.h>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class SessionReplayModel;

// The replay stage's picture: the slide page shown at the playhead, aspect-fitted on black, with
// that page's ink over it. The picture is kept between paints (ReplayPageFrame): as the clock
// runs only the drawings added since are drawn, and a page of very many drawings fills in over
// several turns of the event loop instead of holding the window.
// A page the deck is still rendering shows black until its image arrives; a page the deck cannot
// give shows the "source missing" placeholder. Each page comes from the deck of its part of the
// session (SessionReplayModel::deckForPage).
class ReplayCanvas : public QWidget {
    Q_OBJECT
public:
    explicit ReplayCanvas(SessionReplayModel& model, QWidget* parent = nullptr);

    // "Slide N (source missing)" in the interface language, N counted from 1.
    static QString placeholderText(qint64 pageIndex);
    // What the stage says while a session file is being read.
    static QString loadingText();
    // The longest a paint draws ink before it lets the window handle its events.
    static constexpr int drawingSliceMs = 30;

    // The kept picture (tests and the benchmark).
    const ReplayPageFrame& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void watchDeck();

    SessionReplayModel& model_;
    QList<QMetaObject::Connection> deckConnections_;
    bool updateQueued_ = false;
    ReplayPageFrame frame_;
};
