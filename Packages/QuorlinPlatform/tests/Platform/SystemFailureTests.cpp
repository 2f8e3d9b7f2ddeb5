#include <QuorlinPlatform/Platform/SystemFailure.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// libav's own error codes: a four-letter tag, negated.
constexpr int libavTag(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return -int(a | (b << 8) | (c << 16) | (d << 24));
}

TEST(SystemFailure, ErrnoAndLibavCodesMapToWhatTheyMeanToTheUser)
{
    const struct {
        const char* what;
        SystemFailure kind;
        int errnoCode;
    } errnos[] = {
        { "full disk", SystemFailure::diskFull, ENOSPC },
        { "quota", SystemFailure::diskFull, EDQUOT },
        { "read-only disk", SystemFailure::readOnly, EROFS },
        { "permission", SystemFailure::noPermission, EACCES },
        { "missing", SystemFailure::missing, ENOENT },
        { "a folder", SystemFailure::notRegularFile, EISDIR },
        { "too large", SystemFailure::tooLarge, EFBIG },
        { "input/output", SystemFailure::deviceGone, EIO },
        { "memory", SystemFailure::outOfMemory, ENOMEM },
        { "too many open files", SystemFailure::busy, EMFILE },
        { "nothing known", SystemFailure::other, 0 },
    };
    for (const auto& c : errnos) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SystemFailures::ofErrno(c.errnoCode), c.kind);
        // libav passes system errors on negated.
        if (c.errnoCode != 0) {
            EXPECT_EQ(SystemFailures::ofLibav(-c.errnoCode), c.kind);
        }
    }
    EXPECT_EQ(SystemFailures::ofLibav(libavTag('I', 'N', 'D', 'A')), SystemFailure::damaged);
    EXPECT_EQ(SystemFailures::ofLibav(libavTag('E', 'O', 'F', ' ')), SystemFailure::damaged);
    EXPECT_EQ(SystemFailures::ofLibav(libavTag(0xF8, 'D', 'E', 'C')), SystemFailure::unsupported);
    EXPECT_EQ(SystemFailures::ofLibav(libavTag(0xF8, 'E', 'N', 'C')), SystemFailure::unsupported);
    EXPECT_EQ(SystemFailures::ofLibav(0), SystemFailure::other);
}

} // namespace
