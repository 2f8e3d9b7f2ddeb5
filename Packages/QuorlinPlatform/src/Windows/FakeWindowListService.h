#pragma once

#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QMutex>

// Windows a test scripts: `windows` front-most first, and the active one by id.
class FakeWindowListService : public WindowListService {
public:
    QList<DesktopWindowInfo> windowsFrontToBack() override;
    std::optional<DesktopWindowInfo> activeWindow() override;
    std::optional<QList<DesktopWindowInfo>> queryWindowsFrontToBack(QString* failure) override;

    void setWindows(const QList<DesktopWindowInfo>& windows);
    // 0: no active window. An id that is not in `windows` is still reported, with only its id.
    void setActiveWindowId(quint32 id);
    // Reports this window as the active one whether or not it is listed.
    void setActiveWindow(const DesktopWindowInfo& window);
    // Every query fails with this reason while it is set (an empty text: the queries succeed).
    void setQueryFailure(const QString& reason);

private:
    QMutex mutex_;
    QList<DesktopWindowInfo> windows_;
    std::optional<DesktopWindowInfo> active_;
    QString queryFailure_;
};
