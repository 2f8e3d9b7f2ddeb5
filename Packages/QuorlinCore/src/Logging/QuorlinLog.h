#pragma once

#include <QString>

#include <functional>

// Plain log lines ("Quorlin: …", "HotkeyManager: …") on standard error, where the desktop
// session's journal collects them. Tests may divert them.
void quorlinLog(const QString& line);

using QuorlinLogSink = std::function<void(const QString&)>;
// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
QuorlinLogSink setQuorlinLogSink(QuorlinLogSink sink);
