#pragma once

#include <QStringList>

// The key caps the panel's tiles show for their global shortcuts, one cap per key, with the
// modifier words of the Linux desktop ("Ctrl", "Alt", "Shift", "Super").
class CapturePanelKeyCaps {
public:
    CapturePanelKeyCaps() = delete;

    static QStringList spotlight();
    static QStringList zoom();
    static QStringList draw();
    static QStringList lecturePresentation();
    static QStringList regionCapture();
    static QStringList windowCapture();
    static QStringList fullScreenCapture();
    static QStringList scrollCapture();
};
