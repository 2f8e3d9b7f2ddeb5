#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where text and code recognition run: the application's global thread pool. The answer goes to
// the completion on the GUI thread, and always later than the call that asked for it returns.
class RecognitionQueue {
public:
    RecognitionQueue() = delete;

    using Completion = std::function<void(std::optional<QString>)>;

    // Runs the work on the pool and hands its result to the completion on the GUI thread.
    static void run(std::function<std::optional<QString>()> work, Completion completion);
    // Hands the result to the completion on the GUI thread once the event loop gets to it.
    static void deliver(Completion completion, std::optional<QString> result);
};
