#pragma once

#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QMutex>

#include <memory>

// The process-wide instance of one platform facility, behind its interface: made on first use
// (the fake when Platform::useFakes(), the Linux implementation otherwise) and replaceable, so that
// a test can install its own; nullptr restores the factory's choice. Thread-safe.
template <typename Interface, typename Fake, typename Linux> class SharedService {
public:
    SharedService() = delete;

    static Interface& get()
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        if (!s.instance) {
            if (Platform::useFakes())
                s.instance = std::make_unique<Fake>();
            else
                s.instance = std::make_unique<Linux>();
        }
        return *s.instance;
    }

    static void set(std::unique_ptr<Interface> instance)
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.instance = std::move(instance);
    }

private:
    struct State {
        QMutex mutex;
        std::unique_ptr<Interface> instance;
    };

    static State& state()
    {
        static State s;
        return s;
    }
};
