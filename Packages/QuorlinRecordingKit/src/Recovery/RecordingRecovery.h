#pragma once

#include <QuorlinRecordingKit/Recovery/RecoveryPlanner.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Finds, at a start, the screen recordings that did not finish (the process crashed, was killed
// or lost its power while recording, or quit without waiting for the mix-down) and finishes them
// as a stop would have: the torn last fragment of each file is cut off, the microphone's side file
// is mixed into the video with the stop's own mix (ScreenRecordingFinisher::mixVoiceInto), a
// video without a picture is not kept while its voice is, under a name the user sees, and every
// hidden file the recording left goes. What to do with each is RecoveryPlanner's decision.
//
// It looks at the recordings' notes (RecordingJournal), leaving alone those a running process
// holds (a recording under way, here or in another instance), and at the hidden side files in the
// capture folder and the folders the notes name. The notes and folders are read by `start` (a
// moment's work, so that `isPending` answers at once); the files are probed and mixed on a thread
// the object owns. `leaveForNextStart` calls the work off: a mix under way stops, and what is not
// done stays, noted, for the next start. The object joins its thread when it goes. GUI thread.
class RecordingRecovery : public QObject {
    Q_OBJECT
public:
    // What became of one recording, for the user.
    struct Report {
        RecoveryPlanner::Told told = RecoveryPlanner::Told::nothing;
        // The video kept, or the name the recording had when nothing is.
        QString video;
        // Its voice, kept apart.
        std::optional<QString> voice;
        // The voice was meant to be mixed in and could not be (with `noRoom`: the disk had no room).
        bool voiceApart = false;
        bool noRoom = false;
    };

    // `folders`: the folders to look in besides those the notes name (the capture folder).
    RecordingRecovery(QString journalFolder, std::function<QStringList()> folders, QObject* parent = nullptr);
    ~RecordingRecovery() override;

    // Told on the GUI thread once the work is over, with what is to be told (possibly nothing).
    // Unset, the reports are only logged.
    std::function<void(const QList<Report>&)> onFinished;

    // Reads the notes and the folders, then finishes what it found on its thread. Once per object.
    void start();
    bool isRunning() const;
    // The video is one this recovery has not settled yet (it is not the user's yet).
    bool isPending(const QString& videoPath) const;
    // How much of the mix under way is done (0 to 1); none while none runs.
    std::optional<double> progress() const;
    // The video being mixed, while a mix runs.
    std::optional<QString> mixing() const;
    // Calls the work off (a mix under way stops); what is not done stays for the next start.
    void leaveForNextStart();
    // Waits for the thread to end.
    void wait();

    // The one sentence the user is told of the report; empty for `nothing`.
    static QString message(const Report& report);

private:
    struct Recording;
    void run(std::vector<std::unique_ptr<Recording>> found);
    std::optional<Report> recover(Recording& recording);
    void settled(const QString& videoPath);

    QString journalFolder_;
    std::function<QStringList()> folders_;
    std::thread worker_;
    std::atomic<bool> cancel_ { false };
    std::atomic<bool> running_ { false };
    std::atomic<double> progress_ { -1.0 };
    bool started_ = false;
    mutable std::mutex mutex_;
    QSet<QString> pending_;
    std::optional<QString> mixing_;
};
