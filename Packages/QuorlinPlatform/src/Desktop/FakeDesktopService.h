#pragma once

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QList>
#include <QStringList>

// Records what would have been opened.
class FakeDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    // Records the address with the others and answers `succeeds` on the next turn.
    void openWebAddress(const QUrl& url, std::function<void(bool opened)> done) override;
    bool revealInFolder(const QString& filePath) override;
    // Records the path and moves the file into the trash of the data folder as the Linux
    // service does (a desktop run on fakes loses no file).
    bool moveToTrash(const QString& filePath) override;

    QList<QUrl> openedUrls;
    QStringList revealedPaths;
    QStringList trashedPaths;
    bool succeeds = true;
};
