#include <QuorlinPlatform/Capture/DesktopReconstruction.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// A desktop in a diagonal gradient with no dark pixel.
QImage gradientDesktop(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(QPointF(0, 0), QPointF(size.width(), size.height()));
    gradient.setColorAt(0, QColor(60, 120, 200));
    gradient.setColorAt(1, QColor(220, 170, 70));
    painter.fillRect(image.rect(), gradient);
    return image;
}

int largestChannelError(const QImage& a, const QImage& b, const QRegion& within)
{
    int worst = 0;
    for (const QRect& r : within) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)) });
            }
        }
    }
    return worst;
}

} // namespace

TEST(DesktopReconstruction, HolesTakeTheDesktopAroundThemAndNeverBlack)
{
    // Where our windows lay over a desktop never seen bare: the HUD's box, a halo's disc, the
    // border along the picture's edges, a window's corner; each made up again from around it.
    const QSize size(640, 360);
    const QImage desktop = gradientDesktop(size);
    struct Case {
        const char* name;
        QRegion holes;
        int tolerance;
    };
    QRegion border = QRegion(0, 0, 640, 360) - QRegion(4, 4, 632, 352);
    const Case cases[] = {
        { "a HUD's box", QRegion(400, 20, 180, 40), 8 },
        { "a halo's disc", QRegion(300, 150, 61, 61, QRegion::Ellipse), 6 },
        { "the border along the edges", border, 6 },
        { "a corner window", QRegion(0, 0, 200, 120), 40 },
        { "two holes side by side", QRegion(100, 100, 50, 50) + QRegion(160, 100, 50, 50), 8 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = desktop.copy();
        QPainter(&picture).fillRect(c.holes.boundingRect(), Qt::black);
        // What lies outside the holes in their box is the desktop again.
        for (const QRect& r : QRegion(c.holes.boundingRect()) - c.holes)
            QPainter(&picture).drawImage(r.topLeft(), desktop.copy(r));
        DesktopReconstruction::fillFromSurroundings(picture, c.holes);
        EXPECT_LE(largestChannelError(picture, desktop, c.holes), c.tolerance);
        EXPECT_EQ(largestChannelError(picture, desktop, QRegion(picture.rect()) - c.holes), 0);
    }
}

TEST(DesktopReconstruction, APictureWithNothingKnownIsGreyAndHolesOutsideAreIgnored)
{
    // Small enough for a second round over the pixels left, and far too large for one.
    for (const QSize size : { QSize(64, 48), QSize(320, 200) }) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::black);
        DesktopReconstruction::fillFromSurroundings(picture, QRegion(-10, -10, 400, 400));
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ASSERT_EQ(picture.pixel(x, y), DesktopReconstruction::unknownGrey) << x << "," << y << " of " << size.width();
    }
    QImage untouched(64, 48, QImage::Format_RGB32);
    untouched.fill(Qt::red);
    DesktopReconstruction::fillFromSurroundings(untouched, QRegion(100, 100, 10, 10));
    EXPECT_EQ(untouched.pixel(10, 10), QColor(Qt::red).rgb());
}

TEST(DesktopReconstruction, HolesTakeTheDesktopBesideThemNotAFarPixelNorAnotherWindow)
{
    // A light tray sits in the top-right corner over a gradient desktop; our border runs along the
    // top edge under it, our HUD lies just below it. The tray is another program's window: with it
    // given as a barrier nothing of its colour runs into our places; without (a pixel of the desktop
    // that merely differs) it tints only the few pixels nearest to it, never the whole strip.
    const QSize size(640, 360);
    const QImage desktop = gradientDesktop(size);
    const QRect tray(600, 0, 40, 24);
    const QColor trayColour(220, 218, 213);
    struct Case {
        const char* name;
        QRegion holes;
        bool trayIsBarrier;
        // Where the hole must show the desktop, within the tolerance.
        QRegion checked;
        int tolerance;
    };
    const QRegion topBorder = QRegion(0, 0, 640, 4) - QRegion(tray);
    const QRegion hud = QRegion(420, 20, 200, 40) - QRegion(tray);
    const Case cases[] = {
        { "the top border beside the tray", topBorder, true, topBorder, 6 },
        { "the HUD beside the tray", hud, true, hud, 6 },
        { "the top border beside a light pixel", topBorder, false, topBorder - QRegion(520, 0, 80, 4), 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage picture = desktop.copy();
        QPainter(&picture).fillRect(tray, trayColour);
        for (const QRect& r : c.holes)
            QPainter(&picture).fillRect(r, Qt::black);
        const QImage before = picture.copy();
        DesktopReconstruction::fillFromSurroundings(picture, c.holes, c.trayIsBarrier ? QRegion(tray) : QRegion());
        EXPECT_LE(largestChannelError(picture, desktop, c.checked), c.tolerance);
        EXPECT_EQ(largestChannelError(picture, before, QRegion(picture.rect()) - c.holes), 0);
    }
}
