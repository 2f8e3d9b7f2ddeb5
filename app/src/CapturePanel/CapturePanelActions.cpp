#include "CapturePanel/CapturePanelActions.h"

#include <QFile>

void CapturePanelActions::moveToTrash(const QString& path)
{
    QFile::moveToTrash(path);
}
