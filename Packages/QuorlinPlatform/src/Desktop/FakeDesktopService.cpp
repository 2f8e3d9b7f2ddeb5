#include "Desktop/FakeDesktopService.h"

#include "Desktop/HomeTrash.h"

bool FakeDesktopService::openUrl(const QUrl& url)
{
    openedUrls.append(url);
    return succeeds;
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
