// The plain-value side of the RandR display configuration: sizes, the screen that holds the
// CRTCs, where an extended display goes, and which displays count as repeating another.
#include <QuorlinPlatform/Display/RandrDisplayConfigurator.h>
#include <QuorlinPlatform/Display/RandrLayout.h>

#include <gtest/gtest.h>

namespace {

RandrCrtcState crtc(quint32 id, QRect rect, quint32 mode = 1)
{
    RandrCrtcState state;
    state.crtc = id;
    state.position = rect.topLeft();
    state.size = rect.size();
    state.mode = mode;
    state.outputs = { id + 100 };
    return state;
}

OnlineDisplay display(quint32 id, QRect rect, bool primary = false)
{
    OnlineDisplay d;
    d.id = id;
    d.rect = rect;
    d.primary = primary;
    return d;
}

} // namespace

TEST(RandrLayout, ModesTurnWithTheRotationAndTheScreenHoldsEveryLitCrtc)
{
    const QList<RandrMode> modes = { { 1, QSize(1920, 1080) }, { 2, QSize(1280, 720) }, { 3, QSize(1080, 1920) } };
    EXPECT_EQ(RandrLayout::modeShowing(modes, 1, QSize(1280, 720))->id, 2u);
    EXPECT_EQ(RandrLayout::modeShowing(modes, 2, QSize(1080, 1920))->id, 1u) << "turned left, 1920×1080 stands up";
    EXPECT_EQ(RandrLayout::modeShowing(modes, 4, QSize(1080, 1920))->id, 3u) << "upside down keeps the size";
    EXPECT_FALSE(RandrLayout::modeShowing(modes, 1, QSize(1024, 768)));

    RandrLayout layout;
    layout.screenSize = QSize(3840, 1080);
    layout.screenMillimeters = QSize(1016, 286);
    layout.crtcs = { crtc(1, QRect(0, 0, 1920, 1080)), crtc(2, QRect(1920, 0, 1280, 720)),
        crtc(3, QRect(5000, 5000, 100, 100), 0) };
    EXPECT_EQ(layout.fittingScreenSize(), QSize(3200, 1080)) << "an off CRTC takes no room";
    EXPECT_EQ(layout.fittingScreenSize(QSize(4000, 320)), QSize(4000, 1080));
    EXPECT_EQ(layout.besideOthers(1), QPoint(3200, 0));
    EXPECT_EQ(layout.besideOthers(2), QPoint(1920, 0));
    EXPECT_EQ(layout.millimetersFor(QSize(1920, 1080)), QSize(508, 286)) << "the same pixel density";

    RandrLayout moved = layout;
    moved.crtc(2)->position = QPoint(0, 0);
    EXPECT_EQ(moved.changedFrom(layout), QList<quint32>({ 2 }));
    EXPECT_TRUE(layout.changedFrom(layout).isEmpty());
}

TEST(RandrDisplayConfigurator, DisplaysShowingOneAreaRepeatTheMainOne)
{
    struct Case {
        const char* name;
        QList<OnlineDisplay> displays;
        QList<quint32> mirrorOf;
    };
    const QRect left(0, 0, 1920, 1080);
    const QRect right(1920, 0, 1920, 1080);
    const Case cases[] = {
        { "side by side", { display(1, left, true), display(2, right) }, { 0, 0 } },
        { "same area", { display(1, left, true), display(2, left) }, { 0, 1 } },
        { "the main display listed second is the master", { display(1, left), display(2, left, true) }, { 2, 0 } },
        { "three on one area", { display(1, left), display(2, left), display(3, left) }, { 0, 1, 1 } },
        { "a pair and a third apart", { display(1, right), display(2, left, true), display(3, right) }, { 0, 0, 1 } },
        { "empty areas repeat nothing", { display(1, QRect()), display(2, QRect()) }, { 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QList<OnlineDisplay> displays = c.displays;
        displays[0].mirrorOf = 99; // stale marks are replaced
        RandrDisplayConfigurator::markMirrors(displays);
        QList<quint32> marks;
        for (const OnlineDisplay& d : displays)
            marks.append(d.mirrorOf);
        EXPECT_EQ(marks, c.mirrorOf);
    }
}
