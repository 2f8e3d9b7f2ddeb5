#pragma once

#include <QuorlinPlatform/Desktop/DesktopService.h>

#include <QList>
#include <QStringList>

// Records what would have been opened.
class FakeDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    bool revealInFolder(const QString& filePath) override;

    QList<QUrl> openedUrls;
    QStringList revealedPaths;
    bool succeeds = true;
};
