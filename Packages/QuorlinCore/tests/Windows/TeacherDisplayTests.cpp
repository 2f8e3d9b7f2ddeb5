#include <QuorlinCore/Windows/TeacherDisplay.h>

#include <gtest/gtest.h>

namespace {

DisplayInfo display(quint32 id, const QRect& geometry, bool primary = false)
{
    DisplayInfo info;
    info.id = id;
    info.name = QStringLiteral("D%1").arg(id);
    info.geometry = geometry;
    info.primary = primary;
    return info;
}

// A laptop on the left (the main display) and a projector on the right, and a third display
// above the laptop.
const DisplayInfo laptop = display(1, QRect(0, 0, 1920, 1080), true);
const DisplayInfo projector = display(2, QRect(1920, 0, 1280, 720));
const DisplayInfo above = display(3, QRect(0, -900, 1600, 900));

} // namespace

TEST(TeacherDisplay, ThePointersDisplayUnlessItFacesTheAudience)
{
    struct Case {
        const char* name;
        QList<DisplayInfo> displays;
        QPoint pointer;
        quint32 audience;
        quint32 control;
        quint32 expected;
    };
    const Case cases[] = {
        { "one display, pointer on it", { laptop }, QPoint(10, 10), 0, 0, 1 },
        { "one display faces the audience and is the teacher's too", { laptop }, QPoint(10, 10), 1, 1, 1 },
        { "one display, pointer off every display", { laptop }, QPoint(-5000, 0), 0, 0, 1 },
        { "not presenting, pointer on the projector", { laptop, projector }, QPoint(2000, 100), 0, 1, 2 },
        { "not presenting, pointer on the laptop", { laptop, projector }, QPoint(100, 100), 0, 2, 1 },
        { "presenting, pointer on the control display", { laptop, projector }, QPoint(100, 100), 2, 1, 1 },
        { "presenting, pointer on the audience display", { laptop, projector }, QPoint(2000, 100), 2, 1, 1 },
        { "presenting from the projector, pointer on the audience laptop", { laptop, projector }, QPoint(100, 100),
            1, 2, 2 },
        { "presenting, pointer on a third display", { laptop, projector, above }, QPoint(100, -100), 2, 1, 3 },
        { "presenting, pointer in no display: the control display", { laptop, projector }, QPoint(2500, 900), 2, 1,
            1 },
        { "presenting, no control display known: the main display", { laptop, projector }, QPoint(2000, 100), 2, 0,
            1 },
        { "presenting, the main display faces the audience: another one", { laptop, projector }, QPoint(100, 100), 1,
            0, 2 },
        { "the control display gone: the pointer's", { laptop, projector }, QPoint(2000, 100), 0, 9, 2 },
        { "pointer in no display and no roles: the main display", { projector, laptop }, QPoint(2500, 900), 0, 0,
            1 },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto chosen = TeacherDisplay::choose(test.displays, test.pointer, test.audience, test.control);
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(chosen->id, test.expected);
    }
    EXPECT_FALSE(TeacherDisplay::choose({}, QPoint(0, 0), 0, 0).has_value());
}
