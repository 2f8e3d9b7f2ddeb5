#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// Tells the recent-captures list about a capture that just ended: a new file goes first at once,
// then the capture folder is rescanned now and again 0.35 s later (a file may still be landing).
// Without a store behind the hooks, each request is only logged. GUI thread only.
class RecentCapturesRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr double secondRefreshDelay = 0.35;

    struct Hooks {
        // The store behind the list (set by the capture start-up): puts the file first in the
        // list, and rescans the capture folder. With `refresh` unset each request is only logged;
        // with `noteSavedCapture` unset the rescan alone lists the file.
        std::function<void(const QUrl&)> noteSavedCapture;
        std::function<void()> refresh;
        // Test seam: runs fn after the given number of seconds on the GUI thread; a single-shot
        // timer when unset.
        std::function<void(double seconds, std::function<void()> fn)> schedule;
    };

    explicit RecentCapturesRefresh(QObject* parent = nullptr);

    Hooks hooks;

    void refreshRecentCapturesNowAndSoon(const std::optional<QUrl>& saved);
};
