#pragma once

#include <QuorlinCaptureKit/WindowPicker/WindowCapturePickerItem.h>

#include <QList>
#include <QString>

// The picker's windows on one display (by its name).
struct WindowCapturePickerGroup {
    QString id;
    QString title;
    QList<WindowCapturePickerItem> items;
};
