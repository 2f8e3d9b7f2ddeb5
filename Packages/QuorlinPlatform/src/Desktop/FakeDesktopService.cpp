#include "Desktop/FakeDesktopService.h"

#include "Desktop/HomeTrash.h"

#include <QTimer>

bool FakeDesktopService::openUrl(const QUrl& url)
{
    openedUrls.append(url);
    return succeeds;
}

void FakeDesktopService::openWebAddress(const QUrl& url, std::function<void(bool opened)> done)
{
    openedUrls.append(url);
    QTimer::singleShot(0, [done = std::move(done), opened = succeeds] {
        if (done)
            done(opened);
    });
}

bool FakeDesktopService::revealInFolder(const QString& filePath)
{
    revealedPaths.append(filePath);
    return succeeds;
}

bool FakeDesktopService::moveToTrash(const QString& filePath)
{
    trashedPaths.append(filePath);
    return succeeds && HomeTrash().moveToTrash(filePath).has_value();
}
