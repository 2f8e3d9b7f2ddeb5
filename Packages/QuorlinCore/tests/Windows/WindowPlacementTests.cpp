#include <QuorlinCore/Windows/WindowPlacement.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <ostream>

namespace {

std::string text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
        + std::to_string(r.height());
}

// A window manager's frame as openbox draws it: a thin border and a title bar.
const QMargins openboxFrame(1, 20, 1, 5);

struct CentredCase {
    const char* name;
    QRect available;
    QSize wanted;
    QSize minimum;
    QMargins decorations;
    QPoint framePosition;
    QSize size;
};

const CentredCase centredCases[] = {
    // The trim editor on half of a split 1920-wide screen: narrower, the full height it wants.
    { "narrow display", QRect(0, 0, 960, 1080), QSize(1040, 720), QSize(640, 390), openboxFrame, QPoint(0, 167),
        QSize(958, 720) },
    { "narrow display on the right", QRect(960, 0, 960, 1080), QSize(1040, 720), QSize(640, 390), openboxFrame,
        QPoint(960, 167), QSize(958, 720) },
    { "1024x768", QRect(0, 0, 1024, 768), QSize(1040, 720), QSize(), openboxFrame, QPoint(0, 11), QSize(1022, 720) },
    { "1024x768, taller than it", QRect(0, 0, 1024, 768), QSize(900, 900), QSize(), openboxFrame, QPoint(61, 0),
        QSize(900, 743) },
    { "1920x1080, fits", QRect(0, 0, 1920, 1080), QSize(1040, 720), QSize(), openboxFrame, QPoint(439, 167),
        QSize(1040, 720) },
    { "second display, offset, a panel on top", QRect(1920, 24, 1280, 1000), QSize(1040, 720), QSize(), openboxFrame,
        QPoint(2039, 151), QSize(1040, 720) },
    { "no decorations", QRect(0, 0, 960, 1080), QSize(1040, 720), QSize(), QMargins(), QPoint(0, 180),
        QSize(960, 720) },
    // A minimum larger than the display gives way to the display.
    { "minimum larger than the display", QRect(0, 0, 1024, 768), QSize(1200, 900), QSize(1100, 800), openboxFrame,
        QPoint(0, 0), QSize(1022, 743) },
    { "minimum kept where it fits", QRect(0, 0, 1024, 768), QSize(400, 300), QSize(500, 200), openboxFrame,
        QPoint(261, 221), QSize(500, 300) },
};

} // namespace

TEST(WindowPlacement, CentredWindowsLieWhollyOnTheDisplayAndShrinkOnlyWhereTheyMust)
{
    for (const CentredCase& c : centredCases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement::Placement placement
            = WindowPlacement::centred(c.available, c.wanted, c.minimum, c.decorations);
        EXPECT_EQ(placement.framePosition, c.framePosition);
        EXPECT_EQ(placement.size, c.size);
        EXPECT_EQ(placement.frameSize, c.size.grownBy(c.decorations));
        EXPECT_TRUE(c.available.contains(placement.frame()))
            << text(placement.frame()) << " is not inside " << text(c.available);
    }
}

TEST(WindowPlacement, AWindowPartlyOffItsDisplayIsMovedBackOntoIt)
{
    struct Case {
        const char* name;
        QRect available;
        QPoint at;
        QSize size;
        QPoint framePosition;
        QSize fitted;
    };
    const Case cases[] = {
        { "left edge beyond the display", QRect(0, 0, 960, 1080), QPoint(-40, 180), QSize(1040, 720), QPoint(0, 180),
            QSize(958, 720) },
        { "already inside stays", QRect(0, 0, 1920, 1080), QPoint(100, 100), QSize(800, 600), QPoint(100, 100),
            QSize(800, 600) },
        { "past the right and bottom of an offset display", QRect(1920, 0, 1280, 1024), QPoint(3000, 900),
            QSize(400, 300), QPoint(2798, 699), QSize(400, 300) },
        { "above and left of an offset display", QRect(1920, 0, 1280, 1024), QPoint(1500, -50), QSize(400, 300),
            QPoint(1920, 0), QSize(400, 300) },
        { "1024x768, too large both ways", QRect(0, 0, 1024, 768), QPoint(300, 300), QSize(1200, 900), QPoint(0, 0),
            QSize(1022, 743) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlacement::Placement placement
            = WindowPlacement::keptInside(c.available, c.at, c.size, QSize(), openboxFrame);
        EXPECT_EQ(placement.framePosition, c.framePosition);
        EXPECT_EQ(placement.size, c.fitted);
        EXPECT_TRUE(c.available.contains(placement.frame()))
            << text(placement.frame()) << " is not inside " << text(c.available);
    }
}

// A window whose layout asks for more than the display holds is given the display's room: its
// minimum gives way rather than holding the window partly off the display.
TEST(WindowPlacement, AWindowWithALargeLayoutMinimumFitsTheDisplay)
{
    QWidget window(nullptr, Qt::Window);
    auto* layout = new QVBoxLayout(&window);
    auto* content = new QLabel(QStringLiteral("content"), &window);
    content->setMinimumSize(5000, 4000);
    layout->addWidget(content);
    WindowPlacement::centre(&window, nullptr, QSize(6000, 5000));
    const QRect available = WindowPlacement::availableArea(nullptr);
    ASSERT_FALSE(available.isEmpty());
    const QRect frame(window.pos(), window.size().grownBy(WindowPlacement::assumedDecorations()));
    EXPECT_TRUE(available.contains(frame)) << text(frame) << " is not inside " << text(available);
    EXPECT_LE(window.minimumWidth(), available.width());
    EXPECT_LE(window.minimumHeight(), available.height());
}
