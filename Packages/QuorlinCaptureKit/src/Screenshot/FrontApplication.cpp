#include <QuorlinCaptureKit/Screenshot/FrontApplication.h>

#include <QuorlinPlatform/Windows/WindowListService.h>

#include <QCoreApplication>

std::optional<QString> FrontApplication::frontmostAppName()
{
    const std::optional<DesktopWindowInfo> active = WindowListService::shared().activeWindow();
    if (!active || active->processId == QCoreApplication::applicationPid())
        return std::nullopt;
    return active->displayName();
}
