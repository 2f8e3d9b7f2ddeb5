#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// The capture sources of the PulseAudio (or PipeWire-Pulse) server, read once with a deadline:
// a missing or stuck server costs at most the timeout and never starts one.
class PulseSourceList {
public:
    PulseSourceList() = delete;

    struct Source {
        QString name;
        QString description;
        // The monitor of an output (what a sink plays), not a microphone.
        bool isMonitor = false;
    };

    // Nothing when no server answered in time.
    static std::optional<QList<Source>> read(std::chrono::milliseconds timeout);
};
