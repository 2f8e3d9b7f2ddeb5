#pragma once

#include <QString>

// The four commands of a pinned image's menu.
struct PinnedImageWindowLabels {
    QString copyImage;
    QString save;
    QString extractText;
    QString close;

    // "Copy Image", "Save...", "Extract Text (OCR)", "Close".
    static PinnedImageWindowLabels english();
};
