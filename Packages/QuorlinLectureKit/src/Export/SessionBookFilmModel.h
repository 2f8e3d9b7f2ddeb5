#pragma once

#include <QuorlinLectureKit/Export/SessionVideoExportModelProviding.h>

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The sessions of a book laid one after another as one film, each on its own deck with its own
// ink: what the video exporter reads for a combined film. Nothing is merged into a session file.
//
// Every part's pages get numbers of their own on the film's page line (part × `pagesPerPart` +
// page), so the ink of one session can never land on another's slides, and each page's picture
// is asked of the deck of the session it belongs to. Each part starts on its first page with the
// timer stopped, as its recording did. GUI thread only, like the models it reads.
class SessionBookFilmModel : public SessionVideoExportModelProviding {
public:
    static constexpr qint64 pagesPerPart = qint64(1) << 20;
    // A book of more parts does not fit the page line of a film.
    static constexpr qsizetype maximumParts = 2000;

    struct Part {
        std::shared_ptr<SessionVideoExportModelProviding> model;
        double offset = 0; // where the part starts on the film's time line
    };

    // Lays the models end to end in list order, each starting where the one before ends.
    explicit SessionBookFilmModel(QList<std::shared_ptr<SessionVideoExportModelProviding>> models);

    const QList<Part>& parts() const { return parts_; }
    // The audio under the film: one file made of the parts' audio at their places (see
    // `audioRuns`); none gives a silent film.
    void setJoinedAudio(std::optional<QString> path) { joinedAudio_ = std::move(path); }

    // Where each part's audio goes on the film's time line: the part's audio file and its start
    // (the part's place plus the part's own audio offset). Parts without audio are left out.
    struct AudioPlacement {
        QString path;
        double at = 0;
    };
    QList<AudioPlacement> audioPlacements() const;

    bool hasExportableEvents() const override;
    std::optional<QUrl> exportAudioURL() const override;
    double duration() const override;
    double audioStartOffset() const override { return 0; }
    SessionReplayDrawingSnapshot compose(double atTime) const override;
    QRectF slideContentRect(int forPage, const QRectF& in) const override;
    std::optional<QImage> slideImage(int forPage, const QSizeF& targetSize) override;
    QList<SessionTimedEvent> exportEvents() const override { return events_; }
    bool isSlideImagePending(int forPage) const override;

private:
    // The part and its own page number of a page of the film; none outside every part.
    std::optional<std::pair<qsizetype, int>> locate(int forPage) const;

    QList<Part> parts_;
    QList<SessionTimedEvent> events_;
    double duration_ = 0;
    std::optional<QString> joinedAudio_;
};
