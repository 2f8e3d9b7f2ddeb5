#include "Sessions/SessionRecovery.h"

#include "Sessions/LectureSessionFileNames.h"
#include "Sessions/SessionJournal.h"
#include "Sessions/SessionSaving.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Media/MediaFileLength.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

QStringList SessionRecovery::unfinishedJournals(const QString& cacheFolder, int limit)
{
    QStringList journals;
    const QDir folder(cacheFolder);
    if (cacheFolder.isEmpty() || !folder.exists())
        return journals;
    // Only plain files of our own naming; the listing itself is bounded by the folder being ours.
    QFileInfoList entries = folder.entryInfoList({ QStringLiteral("quorlin-session-*") + SessionJournal::fileSuffix() },
        QDir::Files | QDir::NoSymLinks | QDir::Hidden, QDir::Time | QDir::Reversed);
    for (const QFileInfo& entry : std::as_const(entries)) {
        if (journals.size() >= limit)
            break;
        if (!SessionJournal::isInUse(entry.absoluteFilePath()))
            journals.append(entry.absoluteFilePath());
    }
    return journals;
}

namespace {

// Where the recorded sound ends on the session's clock; nothing without sound.
std::optional<double> soundEnd(const LectureSession& session, std::optional<double> audioSeconds)
{
    if (!audioSeconds || !std::isfinite(*audioSeconds) || *audioSeconds <= 0)
        return std::nullopt;
    const double offset = session.audioStartOffset.value_or(0);
    return (std::isfinite(offset) && offset > 0 ? offset : 0) + *audioSeconds;
}

} // namespace

double SessionRecovery::recordedDuration(const LectureSession& session, std::optional<double> audioSeconds)
{
    double end = session.duration();
    if (const std::optional<double> sound = soundEnd(session, audioSeconds))
        end = std::max(end, *sound);
    return std::min(end, LectureSession::longestSeconds);
}

QString SessionRecovery::pastLongestMessage(const PastLongest& dropped)
{
    const int hours = int(LectureSession::longestSeconds / 3600);
    const int minutes = int(std::ceil(dropped.soundSeconds / 60.0));
    if (dropped.events > 0 && dropped.soundSeconds > 0) {
        return L::t(QStringLiteral("복구한 세션은 세션의 최대 길이인 %1시간에서 끝나며, 그 뒤의 이벤트 %2개와 "
                                   "소리 약 %3분은 빠졌습니다."),
            QStringLiteral("The recovered session ends at %1 hours, the longest a session may run; %2 events and "
                           "about %3 min of sound after that were left out."),
            QStringLiteral("វគ្គដែលបានស្ដារបញ្ចប់ត្រឹម %1 ម៉ោង ដែលជារយៈពេលវែងបំផុតនៃវគ្គមួយ ព្រឹត្តិការណ៍ %2 "
                           "និងសំឡេងប្រហែល %3 នាទីបន្ទាប់ពីនោះត្រូវបានទុកចោល។"))
            .arg(hours)
            .arg(dropped.events)
            .arg(minutes);
    }
    if (dropped.events > 0) {
        return L::t(QStringLiteral("복구한 세션은 세션의 최대 길이인 %1시간에서 끝나며, 그 뒤의 이벤트 %2개는 "
                                   "빠졌습니다."),
            QStringLiteral("The recovered session ends at %1 hours, the longest a session may run; %2 events after "
                           "that were left out."),
            QStringLiteral("វគ្គដែលបានស្ដារបញ្ចប់ត្រឹម %1 ម៉ោង ដែលជារយៈពេលវែងបំផុតនៃវគ្គមួយ ព្រឹត្តិការណ៍ %2 "
                           "បន្ទាប់ពីនោះត្រូវបានទុកចោល។"))
            .arg(hours)
            .arg(dropped.events);
    }
    return L::t(QStringLiteral("복구한 세션은 세션의 최대 길이인 %1시간에서 끝나며, 그 뒤의 소리 약 %2분은 "
                               "빠졌습니다."),
        QStringLiteral("The recovered session ends at %1 hours, the longest a session may run; about %2 min of "
                       "sound after that were left out."),
        QStringLiteral("វគ្គដែលបានស្ដារបញ្ចប់ត្រឹម %1 ម៉ោង ដែលជារយៈពេលវែងបំផុតនៃវគ្គមួយ សំឡេងប្រហែល %2 នាទី"
                       "បន្ទាប់ពីនោះត្រូវបានទុកចោល។"))
        .arg(hours)
        .arg(minutes);
}

std::optional<QString> SessionRecovery::recover(const QString& journalPath, const QString& sessionFolder,
    const DeckThumbnailMaker& makeThumbnail, PastLongest* pastLongest)
{
    QString error;
    std::optional<SessionJournal::Contents> contents = SessionJournal::read(journalPath, &error);
    const QString audioPath = SessionJournal::audioPathFor(journalPath);
    const QFileInfo audio(audioPath);
    const bool hasAudio = audio.isFile() && !audio.isSymLink() && audio.size() > 0;
    if (!contents) {
        quorlinLog(QStringLiteral("Quorlin: session recovery skipped %1 — %2").arg(journalPath, error));
        // Not a session: nothing to save. The audio, if any, stays where it is.
        QFile::remove(journalPath);
        return std::nullopt;
    }
    LectureSession session = std::move(contents->session);
    if (contents->skippedLines > 0)
        quorlinLog(QStringLiteral("Quorlin: session recovery left out %1 line(s) of %2")
                       .arg(contents->skippedLines)
                       .arg(journalPath));
    // It runs as long as what was recorded: past its last event while the microphone went on, up
    // to the longest length a session may run. What lies past that is left out, and said.
    const std::optional<double> audioSeconds = hasAudio ? MediaFileLength::read(audioPath) : std::nullopt;
    PastLongest dropped;
    dropped.events = contents->eventsPastLongest;
    if (const std::optional<double> sound = soundEnd(session, audioSeconds))
        dropped.soundSeconds = std::max(0.0, *sound - LectureSession::longestSeconds);
    session.setDuration(recordedDuration(session, audioSeconds));
    if (dropped.any()) {
        quorlinLog(QStringLiteral("Quorlin: session recovery left out past %1 s: events=%2 sound=%3 s file=%4")
                       .arg(LectureSession::longestSeconds)
                       .arg(dropped.events)
                       .arg(dropped.soundSeconds, 0, 'f', 1)
                       .arg(journalPath));
    }
    // Ended at the last moment anything was written: that end, or the files' last writes.
    QDateTime ended = session.startedAt.addMSecs(qint64(session.duration() * 1000.0));
    for (const QFileInfo& written : { QFileInfo(journalPath), audio }) {
        if (written.exists()) {
            const QDateTime modified = written.lastModified().toUTC();
            if (modified > ended)
                ended = modified;
        }
    }
    session.endedAt = std::min(ended, session.startedAt.addMSecs(qint64(LectureSession::longestSeconds * 1000.0)));
    // The thumbnail a stop makes: the deck's first page.
    const std::optional<QString> deck = session.sourceURL;
    const SessionSaving::ThumbnailMaker thumbnail
        = [&makeThumbnail, &deck](const QString& folder, const QString& stem) -> std::optional<QString> {
        if (!makeThumbnail || !deck)
            return std::nullopt;
        const QString output = LectureSessionFileNames::thumbnailPath(folder, stem);
        const std::optional<QString> name = makeThumbnail(deck, output);
        if (!name || *name != QFileInfo(output).fileName() || !QFileInfo(output).isFile())
            return std::nullopt;
        return output;
    };
    const std::optional<QString> saved = SessionSaving::save(
        std::move(session), sessionFolder, hasAudio ? std::optional(audioPath) : std::nullopt, thumbnail);
    if (!saved)
        return std::nullopt;
    if (pastLongest)
        *pastLongest = dropped;
    QFile::remove(journalPath);
    if (!hasAudio)
        QFile::remove(audioPath);
    quorlinLog(QStringLiteral("Quorlin: session recovered path=%1").arg(*saved));
    return saved;
}
