#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayStorageProviding.h>

#include <QUrl>

// The replay window's storage in a folder of the test's choosing; none while the folder is unset.
class FolderStorage : public SessionReplayStorageProviding {
public:
    QString folder;
    QString sessionReplayStoragePath() const override { return folder; }
    std::optional<QUrl> sessionReplayStorageURL() override
    {
        return folder.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl::fromLocalFile(folder));
    }
};
