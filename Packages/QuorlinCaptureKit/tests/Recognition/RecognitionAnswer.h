#pragma once

#include <TestEnvironment.h>

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <functional>
#include <optional>

// Catches the answer of a recognition call: what arrived, on which thread, and whether it came
// only after the call had returned.
struct RecognitionAnswer {
    bool arrived = false;
    int arrivals = 0;
    bool onGuiThread = false;
    bool afterReturn = false;
    std::optional<QString> text;

    // Makes the call with a completion that records into this answer, then runs the event loop
    // until the answer is in (recognition takes well under a second; the limit only guards hangs).
    void await(const std::function<void(std::function<void(std::optional<QString>)>)>& call)
    {
        bool returned = false;
        call([this, &returned](std::optional<QString> result) {
            ++arrivals;
            arrived = true;
            onGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            afterReturn = returned;
            text = std::move(result);
        });
        returned = true;
        if (!QuorlinTest::waitUntil([this] { return arrived; }))
            return;
        // A second answer would be queued behind the first; give it the chance to show.
        QCoreApplication::processEvents();
    }
};
