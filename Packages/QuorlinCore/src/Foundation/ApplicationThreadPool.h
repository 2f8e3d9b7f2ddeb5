#pragma once

#include <QPointer>
#include <QThreadPool>

// Worker threads of one kind, owned by the application and ended with it: `pool` is made on first
// use (and again after a new application object, as in tests) with at most `maxThreads` threads.
// Kept apart from the global pool so that one kind of work never waits behind another. GUI thread.
QThreadPool* applicationThreadPool(QPointer<QThreadPool>& pool, int maxThreads);
