#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayComposer.h>
#include <QuorlinLectureKit/Sessions/SessionEvent.h>

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QUrl>

#include <optional>

// What the session video exporter reads of a loaded session: the replay model answers it with its
// own members of the same names. Called on the GUI thread only.
class SessionVideoExportModelProviding {
public:
    virtual ~SessionVideoExportModelProviding() = default;

    // False ends an export at once (noSession).
    virtual bool hasExportableEvents() const = 0;
    // The session audio to put under the film; none, or a path without a file, gives a silent film.
    virtual std::optional<QUrl> exportAudioURL() const = 0;
    // Seconds; sets the number of frames.
    virtual double duration() const = 0;
    // Where the audio starts on the film's time line, in seconds.
    virtual double audioStartOffset() const = 0;
    // The slide index and the ink of every page at a moment.
    virtual SessionReplayDrawingSnapshot compose(double atTime) const = 0;
    // Where the slide sits inside the frame; the ink goes into the same rectangle.
    virtual QRectF slideContentRect(int forPage, const QRectF& in) const = 0;
    // The page's picture at that size; none for a page the deck cannot give (or not yet: see
    // isSlideImagePending).
    virtual std::optional<QImage> slideImage(int forPage, const QSizeF& targetSize) = 0;

    // The session's events as they stand: the render composes its frames from this copy on a
    // worker, so the model may load another session while a film is made.
    virtual QList<SessionTimedEvent> exportEvents() const = 0;
    // Whether the deck is still drawing the page (slideImage then answers later): the exporter
    // waits for it instead of showing the grey placeholder. A model whose pictures never come late
    // keeps the default.
    virtual bool isSlideImagePending(int forPage) const
    {
        (void)forPage;
        return false;
    }
};
