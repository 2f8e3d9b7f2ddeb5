#include <QuorlinPlatform/Platform/LazyLibraries.h>

#include <LazyLibraryRuntime.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

extern "C" {
#include <libavutil/avstring.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

// The first call of each function goes through the binding path; arguments in integer, vector and
// stack slots, variadic calls and returns of each kind must come out as a direct call gives them.
// These functions are used nowhere else in the program, so here they are bound for the first time.
TEST(LazyLibraries, CallsReachTheLibraryWithTheirArgumentsIntact)
{
    // Variadic, with a double: the count of vector registers in %al must survive the binding.
    char* text = av_asprintf("%d %.2f %s %lld", 7, 2.5, "seven", static_cast<long long>(1) << 40);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "7 2.50 seven 1099511627776");
    av_free(text);

    // A double in, a structure back in registers.
    const AVRational third = av_d2q(1.0 / 3.0, 1000);
    EXPECT_EQ(third.num, 1);
    EXPECT_EQ(third.den, 3);

    // 64-bit integers and an enumeration.
    EXPECT_EQ(av_rescale_rnd(10, 3, 4, AV_ROUND_UP), 8);
    EXPECT_EQ(av_rescale_rnd(10, 3, 4, AV_ROUND_DOWN), 7);

    // Ten arguments, four of them on the stack.
    const double parameters[2] = { 0, 0 };
    SwsContext* scaler = sws_getContext(
        64, 48, AV_PIX_FMT_RGB32, 32, 24, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, parameters);
    ASSERT_NE(scaler, nullptr);
    uint8_t source[64 * 48 * 4];
    std::memset(source, 0x80, sizeof source);
    uint8_t target[32 * 24 * 4] = {};
    const uint8_t* sourcePlanes[1] = { source };
    const int sourceStrides[1] = { 64 * 4 };
    uint8_t* targetPlanes[1] = { target };
    const int targetStrides[1] = { 32 * 4 };
    EXPECT_EQ(sws_scale(scaler, sourcePlanes, sourceStrides, 0, 48, targetPlanes, targetStrides), 24);
    // Grey stays grey (the colour bytes of the first and the last pixel; the fourth byte is unused).
    for (const size_t at : { size_t(0), size_t(1), size_t(2), sizeof target - 4, sizeof target - 2 })
        EXPECT_NEAR(target[at], 0x80, 1) << at;
    sws_freeContext(scaler);

    EXPECT_TRUE(LazyLibraries::available(LazyLibraries::media));
}

// A library that is not installed: the feature is told so, and nothing is bound.
TEST(LazyLibraries, ALibraryThatCannotBeLoadedIsReportedNotFatal)
{
    static const char* const sonames[] = { "libquorlin-not-installed.so.0" };
    static void* handles[1] = {};
    static const unsigned char libraryOf[] = { 0 };
    static const char names[] = "quorlin_not_installed\0";
    static const unsigned offsets[] = { 0 };
    static void* table[1] = {};
    static const QuorlinLazyGroup group { "not-installed-for-test", sonames, handles, 1, libraryOf, names, offsets,
        table, 1 };
    static const bool registered = (quorlin_lazy_register(&group), true);
    ASSERT_TRUE(registered);
    EXPECT_FALSE(LazyLibraries::available("not-installed-for-test"));
    // Asked again (logged once), still unavailable; a group that is not lazily bound is there.
    EXPECT_FALSE(LazyLibraries::available("not-installed-for-test"));
    EXPECT_EQ(handles[0], nullptr);
    EXPECT_EQ(table[0], nullptr);
    EXPECT_TRUE(LazyLibraries::available("linked-directly"));
}
