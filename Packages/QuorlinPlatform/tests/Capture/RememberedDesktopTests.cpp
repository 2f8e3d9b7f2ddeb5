#include <QuorlinPlatform/Capture/RememberedDesktop.h>

#include <gtest/gtest.h>

#include <QImage>

namespace {

const QSize screen(200, 100);

QImage filled(const QSize& size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// What was seen bare is painted back where it lay, wherever the later picture starts; what was
// never seen is answered, and a change of the screen's size forgets everything.
TEST(RememberedDesktop, PaintsWhatWasSeenAndAnswersTheRest)
{
    RememberedDesktop desktop;
    // A picture of the right half of the screen, green, of which only a band was bare.
    desktop.remember(filled(QSize(100, 100), Qt::green), QPoint(100, 0), QRegion(120, 10, 40, 30), screen);
    EXPECT_EQ(desktop.known(), QRegion(120, 10, 40, 30));

    QImage later = filled(QSize(80, 60), Qt::black); // the picture of (110, 0, 80, 60)
    const QRegion asked(110, 20, 60, 30);
    const QRegion unknown = desktop.paint(later, QPoint(110, 0), asked, screen);
    EXPECT_EQ(unknown, asked - QRegion(120, 10, 40, 30));
    EXPECT_EQ(later.pixelColor(10 + 5, 20 + 5), QColor(Qt::green)) << "seen: painted at its place";
    EXPECT_EQ(later.pixelColor(5, 25), QColor(Qt::black)) << "never seen: left for the caller";

    QImage other = filled(QSize(80, 60), Qt::black);
    EXPECT_EQ(desktop.paint(other, QPoint(110, 0), asked, QSize(300, 100)), asked) << "another screen size";
    desktop.remember(filled(QSize(10, 10), Qt::red), QPoint(0, 0), QRegion(0, 0, 10, 10), QSize(300, 100));
    EXPECT_EQ(desktop.known(), QRegion(0, 0, 10, 10)) << "a new size starts afresh";
}

// Gaps in a row up to 96 pixels wide are closed from their two sides; wider gaps, and rows known
// on neither side, stay unknown.
TEST(RememberedDesktop, ShortGapsCloseFromTheirSidesAndWideOnesStay)
{
    struct Case {
        const char* label;
        int gapStart;
        int gapWidth;
        bool closed;
    } const cases[] = {
        { "narrow gap", 50, 20, true },
        { "widest closed gap", 50, 96, true },
        { "too wide", 50, 97, false },
        { "at the left edge", 0, 30, true },
    };
    for (const Case& c : cases) {
        RememberedDesktop desktop;
        QImage picture = filled(screen, Qt::white);
        for (int x = 0; x < screen.width(); ++x)
            picture.setPixelColor(x, 5, x < c.gapStart ? QColor(0, 0, 200) : QColor(200, 0, 0));
        const QRect row(0, 5, screen.width(), 1);
        const QRect gap(c.gapStart, 5, c.gapWidth, 1);
        desktop.remember(picture, QPoint(), QRegion(row) - gap, screen);
        desktop.fillShortHoles(row, screen);
        if (!c.closed) {
            EXPECT_TRUE((desktop.known() & gap).isEmpty()) << c.label;
            continue;
        }
        EXPECT_TRUE((QRegion(gap) - desktop.known()).isEmpty()) << c.label;
        QImage painted = filled(screen, Qt::black);
        EXPECT_TRUE(desktop.paint(painted, QPoint(), gap, screen).isEmpty()) << c.label;
        for (int x = gap.left(); x <= gap.right(); ++x)
            EXPECT_NE(painted.pixelColor(x, 5), QColor(Qt::black)) << c.label << " x=" << x;
    }
}
