#pragma once

#include <QString>

enum class DrawingTool;

// One key that selects a drawing tool.
struct DrawingToolShortcutItem {
    int keyCode = 0; // virtual key code of the ANSI key position
    QString keyLabel; // the letter shown to the user
    DrawingTool tool;
    bool isLegacy = false; // an older alternative kept beside the primary binding

    // The decimal key code, "-" and the tool's raw value, e.g. "9-select".
    QString id() const;

    bool operator==(const DrawingToolShortcutItem&) const = default;
};
