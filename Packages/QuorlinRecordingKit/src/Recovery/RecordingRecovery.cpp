#include "Recovery/RecordingRecovery.h"

#include "Recorder/RecordingJournal.h"
#include "Recorder/RecordingSideFiles.h"
#include "Recorder/ScreenRecordingFinisher.h"

#include <QuorlinCore/Localization/L.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinCore/Storage/CaptureFileNaming.h>
#include <QuorlinPlatform/Media/FragmentedMp4Tail.h>
#include <QuorlinPlatform/Media/MediaContent.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>

#include <map>

// Everything found of one recording that did not finish.
struct RecordingRecovery::Recording {
    QString videoPath;
    std::unique_ptr<RecordingJournal::Entry> note;
    QStringList microphones;
    QStringList backups;
    QStringList mixes;
    QStringList scratch;
};

namespace {

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

void appendOnce(QStringList& list, const QString& path)
{
    if (!list.contains(path))
        list.append(path);
}

// A file as the planner takes it: its torn last fragment cut off first when asked.
RecoveryPlanner::File lookAt(const QString& path, bool cutTornTail)
{
    RecoveryPlanner::File file;
    file.path = path;
    const QFileInfo info(path);
    file.exists = info.exists() || info.isSymLink();
    if (!file.exists)
        return file;
    if (!info.isFile() || info.isSymLink()) {
        // Not a file a recording writes (a link, a folder, a pipe): never taken for an empty one.
        file.bytes = -1;
        return file;
    }
    if (cutTornTail) {
        const FragmentedMp4Tail::Result cut = FragmentedMp4Tail::cutAfterLastWholeFragment(path);
        if (cut.cut)
            quorlinLog(
                QStringLiteral("Quorlin Recording: cut the torn end of %1 at %2 bytes").arg(path).arg(cut.keptBytes));
    }
    file.bytes = QFileInfo(path).size();
    const MediaContent::Found content = MediaContent::look(path);
    file.readable = content.readable;
    file.picture = content.picture;
    file.sound = content.sound;
    return file;
}

// The first free name "<video name> (unmixed).mp4", numbered when taken; never over a file.
std::optional<QString> keepApart(const QString& videoPath, const QString& path)
{
    const QFileInfo video(videoPath);
    const QString name = video.completeBaseName() + QStringLiteral(" (unmixed).mp4");
    for (int n = 1; n <= CaptureFileNaming::maximumAttempts; ++n) {
        const QString target = video.absoluteDir().filePath(CaptureFileNaming::numberedName(name, n));
        const QFileInfo taken(target);
        if (taken.exists() || taken.isSymLink())
            continue;
        return QFile::rename(path, target) ? std::optional<QString>(target) : std::nullopt;
    }
    return std::nullopt;
}

const char* toldName(RecoveryPlanner::Told told)
{
    switch (told) {
    case RecoveryPlanner::Told::nothing:
        return "nothing";
    case RecoveryPlanner::Told::videoKept:
        return "videoKept";
    case RecoveryPlanner::Told::videoWithVoice:
        return "videoWithVoice";
    case RecoveryPlanner::Told::voiceOnly:
        return "voiceOnly";
    case RecoveryPlanner::Told::nothingKept:
        return "nothingKept";
    }
    return "";
}

} // namespace

RecordingRecovery::RecordingRecovery(QString journalFolder, std::function<QStringList()> folders, QObject* parent)
    : QObject(parent)
    , journalFolder_(std::move(journalFolder))
    , folders_(std::move(folders))
{
}

RecordingRecovery::~RecordingRecovery()
{
    cancel_ = true;
    wait();
}

void RecordingRecovery::start()
{
    if (started_)
        return;
    started_ = true;
    const RecordingJournal journal(journalFolder_);
    RecordingJournal::Scan scan = journal.scan();
    QSet<QString> running;
    for (const RecordingJournal::Record& record : scan.running)
        running.insert(cleanAbsolute(record.videoPath));

    std::map<QString, std::unique_ptr<Recording>> byVideo;
    const auto recordingOf = [&](const QString& videoPath) -> Recording& {
        std::unique_ptr<Recording>& slot = byVideo[videoPath];
        if (!slot) {
            slot = std::make_unique<Recording>();
            slot->videoPath = videoPath;
        }
        return *slot;
    };
    QStringList folders = folders_ ? folders_() : QStringList();
    for (std::unique_ptr<RecordingJournal::Entry>& note : scan.unfinished) {
        const QString video = cleanAbsolute(note->record().videoPath);
        Recording& recording = recordingOf(video);
        if (const std::optional<QString>& microphone = note->record().microphonePath)
            appendOnce(recording.microphones, cleanAbsolute(*microphone));
        appendOnce(folders, QFileInfo(video).absolutePath());
        recording.note = std::move(note);
    }
    QSet<QString> listed;
    for (const QString& folder : std::as_const(folders)) {
        const QString absolute = cleanAbsolute(folder);
        if (folder.isEmpty() || listed.contains(absolute))
            continue;
        listed.insert(absolute);
        const QFileInfoList hidden = QDir(absolute).entryInfoList(
            { QStringLiteral(".*") }, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo& file : hidden) {
            const std::optional<RecordingSideFiles::Parsed> parsed = RecordingSideFiles::parse(file.fileName());
            if (!parsed)
                continue;
            Recording& recording = recordingOf(RecordingSideFiles::videoPathOf(absolute, parsed->stem));
            const QString path = cleanAbsolute(file.absoluteFilePath());
            switch (parsed->kind) {
            case RecordingSideFiles::Kind::microphone:
                appendOnce(recording.microphones, path);
                break;
            case RecordingSideFiles::Kind::unmixed:
                appendOnce(recording.backups, path);
                break;
            case RecordingSideFiles::Kind::mixed:
                appendOnce(recording.mixes, path);
                break;
            case RecordingSideFiles::Kind::mixScratch:
                appendOnce(recording.scratch, path);
                break;
            }
        }
    }
    std::vector<std::unique_ptr<Recording>> found;
    for (auto& [video, recording] : byVideo) {
        // A recording under way (held by a process) is its own process's business.
        if (running.contains(video))
            continue;
        found.push_back(std::move(recording));
    }
    if (found.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        for (const std::unique_ptr<Recording>& recording : found)
            pending_.insert(recording->videoPath);
    }
    quorlinLog(QStringLiteral("Quorlin Recording: unfinished recordings found=%1").arg(found.size()));
    running_ = true;
    worker_ = std::thread([this, found = std::move(found)]() mutable { run(std::move(found)); });
}

bool RecordingRecovery::isRunning() const
{
    return running_.load();
}

bool RecordingRecovery::isPending(const QString& videoPath) const
{
    std::lock_guard lock(mutex_);
    return !pending_.isEmpty() && pending_.contains(cleanAbsolute(videoPath));
}

std::optional<double> RecordingRecovery::progress() const
{
    const double done = progress_.load();
    return done >= 0 ? std::optional<double>(done) : std::nullopt;
}

std::optional<QString> RecordingRecovery::mixing() const
{
    std::lock_guard lock(mutex_);
    return mixing_;
}

void RecordingRecovery::leaveForNextStart()
{
    cancel_ = true;
}

void RecordingRecovery::wait()
{
    if (worker_.joinable())
        worker_.join();
}

void RecordingRecovery::settled(const QString& videoPath)
{
    std::lock_guard lock(mutex_);
    pending_.remove(videoPath);
}

void RecordingRecovery::run(std::vector<std::unique_ptr<Recording>> found)
{
    QList<Report> reports;
    for (std::unique_ptr<Recording>& recording : found) {
        if (cancel_.load())
            break;
        if (const std::optional<Report> report = recover(*recording)) {
            quorlinLog(QStringLiteral("Quorlin Recording: recovered told=%1 file=%2")
                           .arg(QLatin1String(toldName(report->told)), report->video));
            if (report->told != RecoveryPlanner::Told::nothing)
                reports.append(*report);
        }
        settled(recording->videoPath);
    }
    if (cancel_.load())
        quorlinLog(QStringLiteral("Quorlin Recording: recovery left for the next start"));
    // What was not done keeps its note (released as the recordings go) for the next start.
    found.clear();
    running_ = false;
    QPointer<RecordingRecovery> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, reports] {
            if (!self)
                return;
            if (self->onFinished)
                self->onFinished(reports);
        },
        Qt::QueuedConnection);
}

std::optional<RecordingRecovery::Report> RecordingRecovery::recover(Recording& recording)
{
    RecoveryPlanner::Found found;
    found.noted = recording.note != nullptr;
    const bool unfinished = found.noted || !recording.microphones.isEmpty() || !recording.backups.isEmpty();
    // Only the files of a recording known not to have finished are cut; a finished video beside
    // leftovers of its mix is only looked at.
    found.video = lookAt(recording.videoPath, unfinished);
    for (const QString& path : std::as_const(recording.microphones))
        found.microphones.push_back(lookAt(path, true));
    for (const QString& path : std::as_const(recording.backups))
        found.backups.push_back(lookAt(path, true));
    found.mixes = recording.mixes;
    found.scratch = recording.scratch;
    const RecoveryPlanner::Plan plan = RecoveryPlanner::plan(found);

    for (const QString& path : plan.remove) {
        if (QFile::remove(path))
            quorlinLog(QStringLiteral("Quorlin Recording: removed %1").arg(QFileInfo(path).fileName()));
    }
    Report report;
    report.told = plan.told;
    report.video = recording.videoPath;
    if (plan.restoreBackup && !QFile::rename(*plan.restoreBackup, recording.videoPath)) {
        if (const std::optional<QString> apart = keepApart(recording.videoPath, *plan.restoreBackup))
            report.video = *apart;
    }
    if (plan.keepBackupApart) {
        if (const std::optional<QString> apart = keepApart(recording.videoPath, *plan.keepBackupApart))
            report.video = *apart;
    }
    if (plan.mixVoice) {
        AudioMixdown::Options options;
        options.cancel = &cancel_;
        options.progress = [this](double done) { progress_ = done; };
        {
            std::lock_guard lock(mutex_);
            mixing_ = report.video;
        }
        progress_ = 0.0;
        const ScreenRecordingFinisher::VoiceMix voice
            = ScreenRecordingFinisher::mixVoiceInto(report.video, *plan.mixVoice, options);
        progress_ = -1.0;
        {
            std::lock_guard lock(mutex_);
            mixing_.reset();
        }
        if (voice.result == ScreenRecordingFinisher::VoiceMix::Result::leftForNextStart) {
            // Its note (when it has one) stays; the side files are found again in any case.
            recording.note.reset();
            return std::nullopt;
        }
        if (voice.result == ScreenRecordingFinisher::VoiceMix::Result::keptApart) {
            report.voiceApart = true;
            report.voice = voice.voiceFile;
            report.noRoom = voice.failure == MediaWriteFailure::diskFull;
        }
    }
    for (const QString& path : plan.keepVoices) {
        const QString kept = ScreenRecordingFinisher::keepVoiceBeside(recording.videoPath, path);
        quorlinLog(QStringLiteral("Quorlin Recording: voice kept apart file=%1").arg(kept));
        if (!report.voice)
            report.voice = kept;
    }
    if (recording.note)
        recording.note->finished();
    return report;
}

QString RecordingRecovery::message(const Report& report)
{
    const QString video = report.video;
    const QString voice = report.voice.value_or(QString());
    switch (report.told) {
    case RecoveryPlanner::Told::nothing:
        return {};
    case RecoveryPlanner::Told::videoWithVoice:
        if (report.voiceApart && report.noRoom)
            return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화가 “%1”에 저장되었으며, 디스크에 "
                                       "합칠 공간이 없어 음성은 그 옆 “%2”에 저장되었습니다."),
                QStringLiteral("The recording that did not finish when Quorlin last ended is saved in “%1”, and its "
                               "voice beside it in “%2”, as the disk had no room to mix it in."),
                QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន ត្រូវបានរក្សាទុកក្នុង “%1” "
                               "ហើយសំឡេងរបស់វានៅក្បែរវា ក្នុង “%2” ព្រោះថាសគ្មានទំហំដើម្បីបញ្ចូលវាទេ។"))
                .arg(video, voice);
        if (report.voiceApart)
            return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화가 “%1”에 저장되었으며, 녹화에 "
                                       "합치지 못한 음성은 그 옆 “%2”에 저장되었습니다."),
                QStringLiteral("The recording that did not finish when Quorlin last ended is saved in “%1”, and its "
                               "voice, which could not be mixed into it, beside it in “%2”."),
                QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន ត្រូវបានរក្សាទុកក្នុង “%1” "
                               "ហើយសំឡេងរបស់វា ដែលមិនអាចបញ្ចូលទៅក្នុងវាបាន នៅក្បែរវា ក្នុង “%2”។"))
                .arg(video, voice);
        return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화가 음성과 함께 “%1”에 "
                                   "저장되었습니다."),
            QStringLiteral("The recording that did not finish when Quorlin last ended is saved with its voice in "
                           "“%1”."),
            QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន ត្រូវបានរក្សាទុកជាមួយសំឡេងរបស់វា "
                           "ក្នុង “%1”។"))
            .arg(video);
    case RecoveryPlanner::Told::videoKept:
        return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화가 “%1”에 저장되었습니다."),
            QStringLiteral("The recording that did not finish when Quorlin last ended is saved in “%1”."),
            QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន ត្រូវបានរក្សាទុកក្នុង “%1”។"))
            .arg(video);
    case RecoveryPlanner::Told::voiceOnly:
        return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화에는 화면이 담기지 않아, 음성만 "
                                   "“%1”에 저장되었습니다."),
            QStringLiteral("The recording that did not finish when Quorlin last ended held no picture, so only its "
                           "voice is saved, in “%1”."),
            QStringLiteral("ការថតដែលមិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន គ្មានរូបភាពទេ ដូច្នេះមានតែសំឡេងរបស់វា "
                           "ដែលត្រូវបានរក្សាទុក ក្នុង “%1”។"))
            .arg(voice);
    case RecoveryPlanner::Told::nothingKept:
        return L::t(QStringLiteral("Quorlin이 지난번 종료될 때 끝나지 않은 녹화 “%1”에는 화면도 소리도 담기지 않아, "
                                   "아무것도 저장되지 않았습니다."),
            QStringLiteral("The recording “%1” did not finish when Quorlin last ended and held neither picture nor "
                           "sound, so nothing of it was saved."),
            QStringLiteral("ការថត “%1” មិនទាន់បញ្ចប់ នៅពេល Quorlin បានបិទលើកមុន ហើយគ្មានរូបភាព ឬសំឡេងទេ "
                           "ដូច្នេះគ្មានអ្វីពីវាត្រូវបានរក្សាទុកទេ។"))
            .arg(video);
    }
    return {};
}
