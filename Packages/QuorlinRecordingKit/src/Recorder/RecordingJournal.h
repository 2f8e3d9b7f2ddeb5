#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <vector>

// Notes of the screen recordings under way, one small file each in a folder of the application's
// data, so that a recording the process could not finish (a crash, a kill, the power gone, a quit
// that could not wait for its mix-down) is found at the next start. A note is held by the process
// that writes it with an advisory lock (flock), which the kernel lets go of when that process
// ends however it ends: a note that no process holds belongs to a recording that did not finish,
// and one that is held to a recording under way (in this process or another) that nobody else
// may touch. A note names only the video and its microphone side file; the recovery takes a file
// it names only when it lies where a recording's files lie (RecordingSideFiles). Any thread.
class RecordingJournal {
public:
    // A note larger than this is not read (it is not one of ours).
    static constexpr qint64 maximumNoteBytes = 64 * 1024;

    struct Record {
        QString videoPath;
        // The microphone's side file, when the recording records a microphone.
        std::optional<QString> microphonePath;
    };

    // One recording's note, held by this process while the object lives.
    class Entry {
    public:
        Entry(int descriptor, QString path, Record record);
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        const Record& record() const { return record_; }
        // The recording's files are as the user keeps them: the note goes. Without this the note
        // stays when the entry goes, for the next start.
        void finished();

    private:
        int descriptor_ = -1;
        QString path_;
        Record record_;
    };

    // "unfinished-recordings" in the application's data folder.
    static QString defaultFolder();

    explicit RecordingJournal(QString folder);
    const QString& folder() const { return folder_; }

    // Notes a recording that starts, held from now on; nothing (the reason in `error`) when the
    // note cannot be written, and the recording goes on without one.
    std::unique_ptr<Entry> begin(const Record& record, QString* error = nullptr) const;

    struct Scan {
        // Notes no process held: recordings that did not finish, held by the caller from now on.
        std::vector<std::unique_ptr<Entry>> unfinished;
        // Notes of recordings under way (held by a process): their files are left alone.
        std::vector<Record> running;
    };
    // Reads the folder. A note that cannot be read, or names files no recording makes, goes.
    Scan scan() const;

    // The note's text, and the record it holds (nothing when it is not a note of ours).
    static QByteArray encode(const Record& record);
    static std::optional<Record> decode(const QByteArray& bytes);

private:
    QString folder_;
};
