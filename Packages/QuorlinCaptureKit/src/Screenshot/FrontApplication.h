#pragma once

#include <QString>

#include <optional>

// The application the user works in: the one whose window is active. Screenshots carry its name
// in their file names.
class FrontApplication {
public:
    FrontApplication() = delete;

    // The name of the active window's application (its class name, else the window's title);
    // nothing when no window is active or the active window is one of this process's own.
    static std::optional<QString> frontmostAppName();
};
