#include "Desktop/FakeDesktopService.h"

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
