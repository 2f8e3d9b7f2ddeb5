#pragma once

#include <QString>

#include <functional>

// Plain log lines ("Quorlin: …", "HotkeyManager: …") on standard error, where the desktop
// session's journal collects them. Tests may divert them. A line stays one line: control
// characters inside it are written escaped, so outside text cannot forge a line of its own.
void quorlinLog(const QString& line);

// Outside text (a path, a window title) for a log line: in double quotes, with backslashes,
// quotes, control characters and bidirectional controls escaped ("\n", "\u{202e}").
QString quorlinQuoted(const QString& text);

using QuorlinLogSink = std::function<void(const QString&)>;
// Replaces where lines go; an empty sink restores standard error. Returns the previous sink.
QuorlinLogSink setQuorlinLogSink(QuorlinLogSink sink);
