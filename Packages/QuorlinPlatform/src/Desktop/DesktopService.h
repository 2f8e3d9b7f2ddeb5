#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

// Hands addresses and files to the desktop: the web browser for links, the file manager for
// folders ("Show in Folder").
class DesktopService {
public:
    virtual ~DesktopService() = default;

    // Opens a web address, or a file or folder with its default application.
    virtual bool openUrl(const QUrl& url) = 0;
    // Opens an http or https address in a web browser without waiting: the desktop's opener, then
    // the system's browsers in turn while each fails. `done` hears once, on the GUI thread and
    // never before this returns, whether a program took the address.
    virtual void openWebAddress(const QUrl& url, std::function<void(bool opened)> done) = 0;
    // Shows the folder that holds the file in the file manager (with the file selected where the
    // file manager can do that).
    virtual bool revealInFolder(const QString& filePath) = 0;
    // Moves a file to the desktop's trash (made when missing); false when it stays where it was.
    virtual bool moveToTrash(const QString& filePath) = 0;

    // The implementation in use: the Linux one, or the fake when the platform runs on fakes.
    static DesktopService& shared();
    // Tests: replace the shared instance (nullptr restores the factory's choice).
    static void setShared(std::unique_ptr<DesktopService> service);
};
