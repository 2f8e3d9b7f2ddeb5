#include "CapturePanel/CapturePanelActions.h"

#include <QuorlinPlatform/Desktop/DesktopService.h>

void CapturePanelActions::moveToTrash(const QString& path)
{
    DesktopService::shared().moveToTrash(path);
}
