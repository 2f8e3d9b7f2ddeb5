#pragma once

#include "Recording/RecordingCommands.h"

#include <QString>

#include <optional>

// The alert a quit shows while a recording is still being finished (its voice mixed into the
// video, which takes about a second a minute of recording): how far it is, and two buttons, to
// quit now and leave the rest for the next start, or not to quit. Escape does not quit. It closes
// by itself, and the quit goes on, once the finishing is over. GUI thread.
class RecordingQuitWait {
public:
    RecordingQuitWait() = delete;

    // How often the progress is looked at.
    static constexpr int refreshMilliseconds = 200;

    static QuitWaitChoice run(const QuitWaitSource& source);

    // The alert's texts: the progress as a whole percentage, once the mix-down has begun.
    static QString title();
    static QString text(std::optional<double> progress, const std::optional<QString>& file);
    static QString leaveButtonTitle();
    static QString stayButtonTitle();
};
