#pragma once

#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QByteArray>
#include <QMutex>

#include <memory>

// The EWMH window list of an X server, read on a connection of its own (opened on first use and
// again after it broke), so it answers on any thread and whatever Qt platform plugin runs.
class LinuxWindowListService : public WindowListService {
public:
    // Connects to the named X display, or to $DISPLAY when the name is empty.
    explicit LinuxWindowListService(const QByteArray& displayName = {});
    ~LinuxWindowListService() override;

    QList<DesktopWindowInfo> windowsFrontToBack() override;
    std::optional<DesktopWindowInfo> activeWindow() override;
    std::optional<QList<DesktopWindowInfo>> queryWindowsFrontToBack(QString* failure) override;

private:
    struct Connection;
    Connection* connection();

    QByteArray displayName_;
    QMutex mutex_;
    std::unique_ptr<Connection> connection_;
};
