#pragma once

#include <QtGlobal>

#include <sys/resource.h>

#include <csignal>

namespace QuorlinTest {

// While it lives, no file of this process grows past `bytes`: a write beyond fails (EFBIG) as on
// a disk that takes no more, and the signal such a write sends is ignored meanwhile. For the
// moment of one call under test: it binds every thread of the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        getrlimit(RLIMIT_FSIZE, &before_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before_;
        limit.rlim_cur = rlim_t(bytes);
        applied_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool applied() const { return applied_; }

private:
    rlimit before_ {};
    void (*previousHandler_)(int) = SIG_DFL;
    bool applied_ = false;
};

} // namespace QuorlinTest
