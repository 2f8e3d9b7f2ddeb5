#pragma once

#include <QuorlinPlatform/Desktop/DesktopService.h>

// Opens through the desktop's URL handlers (xdg-open and friends, via Qt); reveals a file
// through the freedesktop FileManager1 D-Bus service where one runs, else opens its folder.
class LinuxDesktopService : public DesktopService {
public:
    bool openUrl(const QUrl& url) override;
    // Through `WebAddressOpener`: xdg-open, then the system's web browser alternatives.
    void openWebAddress(const QUrl& url, std::function<void(bool opened)> done) override;
    bool revealInFolder(const QString& filePath) override;
    // Into the trash of the user's data folder (HomeTrash).
    bool moveToTrash(const QString& filePath) override;
};
