#pragma once

#include <QuorlinPlatform/Platform/PlatformMode.h>

#include <QMutex>

#include <memory>
#include <vector>

// The process-wide instance of one platform facility, behind its interface: made on first use
// (the fake when Platform::useFakes(), the Linux implementation otherwise) and replaceable, so that
// a test can install its own; nullptr restores the factory's choice. Thread-safe.
//
// When a test changes the choice between fakes and the Linux implementation, the instance the
// factory made under the other choice is made anew at the next use. The old one stays alive until
// exit, since references to it may still be held.
template <typename Interface, typename Fake, typename Linux> class SharedService {
public:
    SharedService() = delete;

    static Interface& get()
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        const bool fakes = Platform::useFakes();
        if (s.instance && s.madeByFactory && s.madeFake != fakes)
            s.retired.push_back(std::move(s.instance));
        if (!s.instance) {
            if (fakes)
                s.instance = std::make_unique<Fake>();
            else
                s.instance = std::make_unique<Linux>();
            s.madeByFactory = true;
            s.madeFake = fakes;
        }
        return *s.instance;
    }

    static void set(std::unique_ptr<Interface> instance)
    {
        State& s = state();
        QMutexLocker lock(&s.mutex);
        s.instance = std::move(instance);
        s.madeByFactory = false;
    }

private:
    struct State {
        QMutex mutex;
        std::unique_ptr<Interface> instance;
        bool madeByFactory = false;
        bool madeFake = false;
        std::vector<std::unique_ptr<Interface>> retired;
    };

    static State& state()
    {
        static State s;
        return s;
    }
};
