#pragma once

#include <QuorlinLectureKit/Sessions/SessionRecovery.h>

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// At launch: the lecture sessions a killed or crashed process left unfinished are saved into the
// session folder as normal sessions, on a worker thread, and each one saved is announced with a
// toast. GUI thread, apart from the work it hands to the thread pool.
class UnfinishedSessionRecovery : public QObject {
    Q_OBJECT
public:
    // `sessionFolder`: where sessions are saved (nothing: none is recovered now, the journals
    // wait for a later launch). `showToast`: how the saved sessions are announced.
    UnfinishedSessionRecovery(
        std::optional<QString> sessionFolder, std::function<void(const QString&)> showToast, QObject* parent = nullptr);

    // Lists the unfinished sessions now (a quick look at the cache folder, before any new session
    // starts) and saves them in the background. Once only.
    void start();

    // The toast's text for a recovered session, with what was left out past a session's longest
    // length, if anything.
    static QString recoveredMessage(const SessionRecovery::PastLongest& dropped = {});

signals:
    // After each session saved, on the GUI thread.
    void sessionRecovered(const QString& jsonPath);
    // After the last one was handled.
    void finished();

private:
    std::optional<QString> sessionFolder_;
    std::function<void(const QString&)> showToast_;
    bool started_ = false;
};
