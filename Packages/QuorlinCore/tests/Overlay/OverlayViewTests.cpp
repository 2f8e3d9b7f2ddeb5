#include <QuorlinCore/Overlay/OverlayPainter.h>
#include <QuorlinCore/Overlay/OverlayView.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <FakeOverlaySettings.h>

#include <QuorlinPlatform/Windows/FakeWindowSurface.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <memory>

namespace {
class OverlayViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaClock::setSource([this] { return now; });
        view.resize(400, 300);
    }
    void TearDown() override { MediaClock::setSource({}); }

    QImage render() const
    {
        QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        view.paint(painter);
        return image;
    }

    static HotkeyKeyPress press(QStringList keys, bool hasModifier = false)
    {
        return HotkeyKeyPress { keys, hasModifier };
    }

    double now = 100.0;
    FakeOverlaySettings settings;
    OverlayView view { &settings };
};

bool near(const QColor& color, int red, int green, int blue, int alpha, int tolerance = 3)
{
    return std::abs(color.red() - red) <= tolerance && std::abs(color.green() - green) <= tolerance
        && std::abs(color.blue() - blue) <= tolerance && std::abs(color.alpha() - alpha) <= tolerance;
}

::testing::AssertionResult isNear(const QColor& color, int red, int green, int blue, int alpha)
{
    if (near(color, red, green, blue, alpha))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got rgba(" << color.red() << ", " << color.green() << ", " << color.blue()
                                         << ", " << color.alpha() << ")";
}

bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}
} // namespace

TEST_F(OverlayViewTest, SpotlightDimsAllButTheCircleAroundThePointer)
{
    settings.dim = 0.6;
    settings.spotlight = 50;
    view.setSpotlightActive(true);
    view.updateCursor(QPointF(200, 100), true); // y up: 200 px from the top of a 300 px view
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(200, 200).alpha(), 0); // the pointer
    EXPECT_EQ(image.pixelColor(200 + 40, 200).alpha(), 0); // inside the hole
    EXPECT_TRUE(isNear(image.pixelColor(5, 5), 0, 0, 0, 153));
    EXPECT_TRUE(isNear(image.pixelColor(200, 200 - 70), 0, 0, 0, 153));

    // The halo hides behind the spotlight.
    settings.halo = true;
    EXPECT_EQ(render().pixelColor(200, 200).alpha(), 0);
}

TEST_F(OverlayViewTest, PointerOnAnotherDisplayDrawsNoPointerEffect)
{
    settings.halo = true;
    settings.laser = true;
    view.setSpotlightActive(true);
    view.updateCursor(QPointF(200, 100), false);
    EXPECT_TRUE(view.laserTrail().isEmpty());
    EXPECT_TRUE(isBlank(render()));
}

TEST_F(OverlayViewTest, HaloDrawsThreeDiscs)
{
    settings.halo = true;
    settings.haloSize = 40;
    settings.haloTint = QColor(255, 0, 0);
    settings.haloAlpha = 1;
    view.updateCursor(QPointF(200, 150), true);
    const QImage image = render();
    // Each disc adds its alpha over the larger ones: 0.15, then 0.3, then 0.55.
    const int outer = image.pixelColor(200 + 35, 150).alpha();
    const int middle = image.pixelColor(200 + 25, 150).alpha();
    const int inner = image.pixelColor(200, 150).alpha();
    EXPECT_NEAR(outer, 38, 2);
    EXPECT_NEAR(middle, 105, 3);
    EXPECT_NEAR(inner, 188, 3);
    EXPECT_EQ(image.pixelColor(200 + 45, 150).alpha(), 0);
}

// The halo and the spotlight's disc are drawn once and reused: every later change of size, colour,
// dimming or place within a pixel must show at once.
TEST_F(OverlayViewTest, PointerPicturesFollowEveryChangeOfSizeColourAndPlace)
{
    settings.halo = true;
    settings.haloSize = 40;
    settings.haloTint = QColor(255, 0, 0);
    settings.haloAlpha = 1;
    view.updateCursor(QPointF(200, 150), true);
    EXPECT_NEAR(render().pixelColor(200 + 35, 150).alpha(), 38, 2);

    settings.haloSize = 20;
    EXPECT_EQ(render().pixelColor(200 + 35, 150).alpha(), 0) << "the old, larger halo stayed";
    settings.haloTint = QColor(0, 0, 255);
    EXPECT_TRUE(isNear(render().pixelColor(200, 150), 0, 0, 255, 188)) << "the old colour stayed";
    settings.haloAlpha = 0.5;
    EXPECT_NEAR(render().pixelColor(200, 150).alpha(), 109, 3) << "the old opacity stayed";

    // Half a pixel to the right: the picture is symmetric about the new centre, not the old one.
    view.updateCursor(QPointF(200.5, 150), true);
    const QImage shifted = render();
    for (const int reach : { 12, 19, 20 })
        EXPECT_EQ(shifted.pixel(200 + reach, 150), shifted.pixel(200 - reach, 150)) << reach;

    settings.dim = 0.6;
    settings.spotlight = 50;
    view.setSpotlightActive(true);
    view.updateCursor(QPointF(200, 100), true);
    EXPECT_TRUE(isNear(render().pixelColor(200 + 70, 200), 0, 0, 0, 153));
    settings.spotlight = 80;
    EXPECT_EQ(render().pixelColor(200 + 70, 200).alpha(), 0) << "the old, smaller hole stayed";
    settings.dim = 0.2;
    EXPECT_TRUE(isNear(render().pixelColor(200 + 85, 200), 0, 0, 0, 51)) << "the old dimming stayed";
}

TEST_F(OverlayViewTest, UnchangedPointerNeitherRedrawsNorAddsATrailPoint)
{
    settings.laser = true;
    view.updateCursor(QPointF(10, 10), true);
    const int redraws = view.redrawRequestCount();
    const auto points = view.laserTrail().size();
    view.updateCursor(QPointF(10, 10), true);
    EXPECT_EQ(view.redrawRequestCount(), redraws);
    EXPECT_EQ(view.laserTrail().size(), points);

    // With no effect following the pointer a move does not redraw either.
    settings.laser = false;
    view.updateCursor(QPointF(20, 20), true);
    EXPECT_EQ(view.redrawRequestCount(), redraws);
}

TEST_F(OverlayViewTest, LaserTrailIsThinnedAndCapped)
{
    settings.laser = true;
    view.updateCursor(QPointF(100, 100), true);
    now += 0.01;
    view.updateCursor(QPointF(101, 100), true); // close and soon: dropped
    EXPECT_EQ(view.laserTrail().size(), 1);
    now += 0.03;
    view.updateCursor(QPointF(102, 100), true); // close but later: kept
    EXPECT_EQ(view.laserTrail().size(), 2);
    for (int i = 1; i <= 20; ++i)
        view.updateCursor(QPointF(102 + 5 * i, 100), true);
    EXPECT_EQ(view.laserTrail().size(), 16);
    EXPECT_EQ(view.laserTrail().constLast().position, QPointF(202, 100));
    EXPECT_TRUE(view.isAnimating());

    // The head is drawn at the pointer; the trail ages out after 0.34 s.
    EXPECT_GT(render().pixelColor(202, 200).alpha(), 200);
    now += 0.35;
    view.tickAnimations();
    EXPECT_TRUE(view.laserTrail().isEmpty());
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(OverlayViewTest, FifthCaptionDropsTheOldestAndTheNewestIsLeftmost)
{
    for (const char* key : { "A", "B", "C", "D", "E" })
        view.displayKeyPress(press({ QString::fromLatin1(key) }));
    ASSERT_EQ(view.keyEntries().size(), 4);
    EXPECT_EQ(view.keyEntries().first().text, QStringLiteral("B"));

    const auto row = OverlayPainter::layoutKeyPresses(
        view.keyEntries(), KeyDisplayPosition::bottomCenter, QSizeF(view.size()), now);
    ASSERT_EQ(row.size(), 4);
    EXPECT_EQ(row[0].text, QStringLiteral("E"));
    EXPECT_LT(row[0].rect.left(), row[1].rect.left());
    EXPECT_DOUBLE_EQ(row[0].rect.y(), 60.0); // y up: the row's bottom edge
    const qreal rowWidth = row.last().rect.right() - row.first().rect.left();
    EXPECT_NEAR(row.first().rect.left(), (400 - rowWidth) / 2, 0.01);

    // A plain capsule: (0.2, 0.2, 0.22) at 0.85, probed beside its text.
    const QImage image = render();
    const QPointF probe(row[0].rect.left() + 6, 300 - row[0].rect.center().y());
    EXPECT_TRUE(isNear(image.pixelColor(probe.toPoint()), 51, 51, 56, 217));
}

TEST_F(OverlayViewTest, OnlyModifierCaptionsWhenAskedAndTheyAreDarker)
{
    settings.onlyModifiers = true;
    view.displayKeyPress(press({ "S" }));
    EXPECT_TRUE(view.keyEntries().isEmpty());
    view.displayKeyPress(press({ "Ctrl", "S" }, true));
    ASSERT_EQ(view.keyEntries().size(), 1);
    EXPECT_EQ(view.keyEntries().first().text, QStringLiteral("Ctrl+S"));

    settings.position = KeyDisplayPosition::topCenter;
    const auto row = OverlayPainter::layoutKeyPresses(view.keyEntries(), settings.position, QSizeF(view.size()), now);
    EXPECT_DOUBLE_EQ(row[0].rect.y(), 300.0 - 120.0); // y up: the row's bottom edge
    const QImage image = render();
    const QPointF probe(row[0].rect.left() + 6, 300 - row[0].rect.center().y());
    EXPECT_TRUE(isNear(image.pixelColor(probe.toPoint()), 38, 38, 46, 235));

    settings.keysOn = false;
    view.displayKeyPress(press({ "Ctrl", "T" }, true));
    EXPECT_EQ(view.keyEntries().size(), 1);
}

TEST_F(OverlayViewTest, CaptionsFadeAndVanishAfterTheirTime)
{
    const double start = now;
    view.displayKeyPress(press({ "Alt", "X" }, true));
    ASSERT_TRUE(view.isAnimating());
    const auto alphaAt = [&](double age) {
        return OverlayPainter::layoutKeyPresses(
            view.keyEntries(), settings.position, QSizeF(view.size()), start + age)[0]
            .alpha;
    };
    EXPECT_DOUBLE_EQ(alphaAt(1.44), 1.0);
    EXPECT_NEAR(alphaAt(1.625), 0.5, 1e-9);

    now = start + 1.79;
    view.tickAnimations();
    EXPECT_EQ(view.keyEntries().size(), 1);
    const int redraws = view.redrawRequestCount();
    now = start + 1.81;
    view.tickAnimations();
    EXPECT_TRUE(view.keyEntries().isEmpty());
    EXPECT_EQ(view.redrawRequestCount(), redraws + 1); // one last redraw clears the screen
    EXPECT_FALSE(view.isAnimating());
    EXPECT_TRUE(isBlank(render()));
}

// Without a compositing manager nothing blends a window with the desktop: a fading capsule would
// show darker and darker, down to black, until it went. It stays whole until its time is up; over
// the spotlight's picture of the screen it fades into that picture.
TEST_F(OverlayViewTest, WithoutCompositingCaptionsStayWholeUntilTheyGo)
{
    const double start = now;
    view.displayKeyPress(press({ "Alt", "Shift", "R" }, true));
    const auto row = OverlayPainter::layoutKeyPresses(view.keyEntries(), settings.position, QSizeF(view.size()), now);
    ASSERT_EQ(row.size(), 1);
    const QPoint probe = QPointF(row[0].rect.left() + 6, 300 - row[0].rect.center().y()).toPoint();
    QPixmap screen(view.size());
    screen.fill(QColor(90, 138, 106));

    const struct Case {
        const char* name;
        bool compositing;
        double age;
        int red, green, blue, alpha;
    } cases[] = {
        { "whole, with compositing", true, 0.5, 38, 38, 46, 235 },
        { "half faded, with compositing", true, 1.625, 38, 38, 46, 117 },
        { "whole, without compositing", false, 0.5, 38, 38, 46, 235 },
        { "half faded, without compositing: still whole", false, 1.625, 38, 38, 46, 235 },
        { "at its end, without compositing: still whole", false, 1.79, 38, 38, 46, 235 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.setCompositing(c.compositing);
        now = start + c.age;
        ASSERT_EQ(view.keyEntries().size(), 1);
        EXPECT_TRUE(isNear(render().pixelColor(probe), c.red, c.green, c.blue, c.alpha));
    }

    // Over the dimmed picture of the screen: half faded, halfway between the whole capsule and
    // the dimmed picture beside it.
    view.setCompositing(false);
    view.setUnderlay(screen, false);
    view.updateCursor({ 20, 20 }, true);
    view.setSpotlightActive(true);
    now = start + 0.5;
    const QImage whole = render();
    now = start + 1.625;
    const QImage faded = render();
    const QColor dimmed = faded.pixelColor(probe + QPoint(0, -80));
    const QColor capsule = whole.pixelColor(probe);
    const QColor half = faded.pixelColor(probe);
    EXPECT_EQ(half.alpha(), 255);
    EXPECT_NEAR(half.green(), (capsule.green() + dimmed.green()) / 2, 8)
        << "capsule " << qPrintable(capsule.name()) << ", dimmed " << qPrintable(dimmed.name()) << ", half faded "
        << qPrintable(half.name());
}

TEST_F(OverlayViewTest, ClickRingsGrowAndFade)
{
    settings.clickDuration = 0.5;
    view.addClick(QPointF(100, 100), true);
    const QImage fresh = render();
    EXPECT_TRUE(isNear(fresh.pixelColor(100 + 14, 200), 0, 120, 255, 255));
    now += 0.25; // halfway: radius 44, alpha 0.5, width 3
    const QImage halfway = render();
    EXPECT_TRUE(isNear(halfway.pixelColor(100 + 44, 200), 0, 120, 255, 128));
    EXPECT_EQ(halfway.pixelColor(100 + 14, 200).alpha(), 0);

    settings.clicksOn = false;
    view.addClick(QPointF(10, 10), false);
    EXPECT_EQ(view.clicks().size(), 1);
}

TEST_F(OverlayViewTest, ZeroDurationClickIsDrawnFinishedAndGoesAtTheNextTick)
{
    settings.clickDuration = 0;
    view.addClick(QPointF(100, 100), false);
    EXPECT_TRUE(isBlank(render())); // a ring of radius 74 at alpha 0
    now += 0.001;
    view.tickAnimations();
    EXPECT_TRUE(view.clicks().isEmpty());
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(OverlayViewTest, PawsLeanOppositeWaysForLeftAndRightClicks)
{
    settings.style = ClickEffectStyle::pobblePaw;
    settings.leftColor = settings.rightColor = QColor(40, 40, 220);
    // The x centre of what is drawn above the click point.
    const auto upperCentroid = [&](bool isLeft) {
        view.clearVisuals();
        view.addClick(QPointF(200, 150), isLeft);
        now += 0.2; // popped in, not yet fading
        const QImage image = render();
        double sum = 0;
        double weight = 0;
        for (int y = 100; y < 150; ++y) {
            for (int x = 150; x < 250; ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                sum += alpha * x;
                weight += alpha;
            }
        }
        return weight > 0 ? sum / weight : 0.0;
    };
    const double left = upperCentroid(true);
    const double right = upperCentroid(false);
    EXPECT_GT(left, 200.0);
    EXPECT_LT(right, left - 2);
}

TEST_F(OverlayViewTest, ClearVisualsForgetsEverything)
{
    settings.laser = true;
    view.setSpotlightActive(true);
    view.updateCursor(QPointF(50, 50), true);
    view.addClick(QPointF(50, 50), true);
    view.displayKeyPress(press({ "A" }));
    view.clearVisuals();
    EXPECT_FALSE(view.spotlightActive());
    EXPECT_FALSE(view.cursorOnScreen());
    EXPECT_TRUE(view.clicks().isEmpty());
    EXPECT_TRUE(view.keyEntries().isEmpty());
    EXPECT_TRUE(view.laserTrail().isEmpty());
    EXPECT_FALSE(view.isAnimating());
    EXPECT_TRUE(isBlank(render()));
}

namespace {
// A picture kept up to date the way the window's backing store is: only the region the view asks
// to repaint is painted again, by the view's paint event.
class IncrementalPicture {
public:
    explicit IncrementalPicture(OverlayView& view)
        : view_(view)
        , image_(view.size(), QImage::Format_ARGB32_Premultiplied)
    {
        image_.fill(Qt::transparent);
        view.requestRedraw();
        repaint();
    }

    // Repaints what the view asks for; returns that region.
    QRegion repaint()
    {
        const QRegion region = view_.takePendingRepaintRegion();
        if (region.isEmpty())
            return region;
        {
            // What the window held there is of no account: the view's paint writes every pixel.
            QPainter stale(&image_);
            stale.setCompositionMode(QPainter::CompositionMode_Source);
            for (const QRect& part : region)
                stale.fillRect(part, QColor(255, 0, 255, 200));
        }
        // Through the view's own paint event, as the window's backing store has it painted.
        view_.render(&image_, region.boundingRect().topLeft(), region, {});
        return region;
    }
    const QImage& image() const { return image_; }

private:
    OverlayView& view_;
    QImage image_;
};
} // namespace

TEST_F(OverlayViewTest, RepaintingOnlyTheChangedPartShowsWhatAFullRepaintShows)
{
    using Step = std::function<void()>;
    const auto move = [this](qreal x, qreal y) { return [this, x, y] { view.updateCursor({ x, y }, true); }; };
    const auto wait = [this](double seconds) {
        return [this, seconds] {
            now += seconds;
            view.tickAnimations();
        };
    };
    const struct Case {
        const char* name;
        Step setUp;
        QList<Step> steps;
    } cases[] = {
        { "halo follows the pointer", [this] { settings.halo = true; },
            { move(100, 100), move(104, 101), move(300, 200), move(301, 200) } },
        { "halo ring follows the pointer without compositing",
            [this] {
                settings.halo = true;
                view.setCompositing(false);
            },
            { move(100, 100), move(104, 101), move(300, 200), move(301, 200) } },
        { "spotlight hole follows the pointer",
            [this] {
                view.setSpotlightActive(true);
                view.requestRedraw();
            },
            { move(100, 100), move(110, 95), move(350, 250),
                [this] {
                    view.updateCursor({ 0, 0 }, false);
                },
                move(200, 150) } },
        { "spotlight hole follows small moves between pixels, and a new size",
            [this] {
                settings.spotlight = 90;
                view.setSpotlightActive(true);
                view.requestRedraw();
            },
            { move(150.25, 140.5), move(153.75, 138.25), move(154, 138), move(162.5, 131.75), move(230, 60),
                [this] {
                    settings.spotlight = 60;
                    view.updateCursor({ 231, 61 }, true);
                },
                move(20, 280) } },
        { "spotlight over a picture of the screen without compositing",
            [this] {
                QPixmap screen(view.size());
                screen.fill(QColor(90, 122, 154));
                view.setCompositing(false);
                view.setUnderlay(screen, false);
                view.setSpotlightActive(true);
                view.requestRedraw();
            },
            { move(100, 100), move(105, 105), move(350, 250), move(352, 251), move(352.5, 248.25),
                move(340, 240) } },
        { "laser and its fading trail", [this] { settings.laser = true; },
            { move(50, 50), wait(0.03), move(80, 60), wait(0.03), move(120, 90), wait(0.2), wait(0.2), wait(0.2) } },
        { "click rings and paws grow and go", [this] { settings.halo = true; },
            { move(200, 150),
                [this] {
                    view.addClick({ 200, 150 }, true);
                },
                wait(0.1),
                [this] {
                    settings.style = ClickEffectStyle::pobblePaw;
                    view.addClick({ 60, 250 }, false);
                },
                wait(0.2), wait(0.3), wait(0.3) } },
        { "captions come, shift and fade", [this] { settings.halo = true; },
            { [this] {
                 view.displayKeyPress(press({ "Ctrl", "C" }, true));
             },
                wait(0.5),
                [this] {
                    view.displayKeyPress(press({ "Ctrl", "Shift", "Z" }, true));
                },
                move(200, 60), wait(1.4), wait(0.3), wait(0.4) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = 100.0;
        settings = FakeOverlaySettings();
        view.clearVisuals();
        view.setCompositing(true);
        c.setUp();
        IncrementalPicture picture(view);
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            c.steps[i]();
            picture.repaint();
            ASSERT_EQ(picture.image(), render());
        }
    }
}

TEST_F(OverlayViewTest, PointerMovesRepaintOnlyAroundTheEffectAndNothingWithoutOne)
{
    view.resize(1920, 1080);
    settings.haloSize = 40;
    settings.halo = true;
    IncrementalPicture picture(view);
    view.updateCursor(QPointF(500, 500), true);
    picture.repaint();
    view.updateCursor(QPointF(503, 502), true);
    const QRect repainted = picture.repaint().boundingRect();
    EXPECT_TRUE(repainted.contains(QRect(503 - 40, 1080 - 502 - 40, 80, 80)));
    EXPECT_LT(repainted.width() * repainted.height(), 100 * 100);

    // The halo switched off: its place is cleared once, and later moves repaint nothing.
    settings.halo = false;
    settings.laser = true;
    view.updateCursor(QPointF(600, 500), true);
    settings.laser = false;
    picture.repaint();
    view.updateCursor(QPointF(700, 500), true);
    EXPECT_TRUE(view.takePendingRepaintRegion().isEmpty());
}

// The spotlight's opening moved: what is repainted holds both rims whole and nothing beyond the
// two openings' squares, however far it went (the server and the compositing manager redraw all
// that is repainted); after a frame's move, neither the middle both openings keep clear nor the
// dimming beyond both: well under half of the two squares, in a few dozen rectangles.
TEST_F(OverlayViewTest, SpotlightMovesRepaintOnlyWhereTheOpeningChanged)
{
    view.resize(1920, 1080);
    settings.spotlight = 130;
    view.setSpotlightActive(true);
    const auto area = [](const QRegion& region) {
        qint64 pixels = 0;
        for (const QRect& part : region)
            pixels += qint64(part.width()) * part.height();
        return pixels;
    };
    const struct Case {
        const char* name;
        QPointF from;
        QPointF to;
        bool short_;
    } cases[] = {
        { "sideways", { 900, 500 }, { 909, 500 }, true },
        { "on a slant", { 900, 500 }, { 906.5, 493.25 }, true },
        { "upward", { 900, 500 }, { 900, 512 }, true },
        { "a pixel", { 900, 500 }, { 901, 500 }, true },
        { "a long frame's way", { 900, 500 }, { 930, 520 }, true },
        { "across the display", { 300, 300 }, { 1600, 800 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.updateCursor(c.from, true);
        view.requestRedraw();
        view.takePendingRepaintRegion();
        view.updateCursor(c.to, true);
        const QRegion region = view.takePendingRepaintRegion();
        QRegion squares;
        for (const QPointF& centre : { c.from, c.to }) {
            const QPointF device(centre.x(), 1080 - centre.y());
            // The whole rim, on every side and a little either side of it, lies in it...
            for (int degrees = 0; degrees < 360; degrees += 5) {
                const qreal angle = degrees * M_PI / 180;
                for (const qreal distance : { 128.0, 130.0, 132.0 }) {
                    const QPoint rim = (device + distance * QPointF(std::cos(angle), std::sin(angle))).toPoint();
                    EXPECT_TRUE(region.contains(rim)) << degrees << " degrees, " << distance << " out";
                }
            }
            squares += QRectF(device - QPointF(140, 140), QSizeF(280, 280)).toAlignedRect();
        }
        // ... and nothing beyond the two openings' squares.
        EXPECT_TRUE((region - squares).isEmpty());
        EXPECT_LE(region.rectCount(), 48);
        if (c.short_) {
            // The middle both openings keep clear is left alone, and the dimming beyond them.
            const QPointF middle((c.from.x() + c.to.x()) / 2, 1080 - (c.from.y() + c.to.y()) / 2);
            const QRect clear = QRectF(middle - QPointF(50, 50), QSizeF(100, 100)).toAlignedRect();
            EXPECT_TRUE(region.intersected(clear).isEmpty());
            for (const QPointF& corner :
                { QPointF(-135, -135), QPointF(135, -135), QPointF(-135, 135), QPointF(135, 135) })
                EXPECT_FALSE(region.contains((QPointF(c.to.x(), 1080 - c.to.y()) + corner).toPoint()));
            EXPECT_LT(area(region), area(squares) / 2);
        }
    }
}

// A click's ring is worked out pixel by pixel rather than stroked by the painter (which would hand
// it to worker threads): it must look as the painter's antialiased stroke of the same circle, at
// every size the animation takes, wherever its centre lies within a pixel, at one and two device
// pixels per point.
TEST(OverlayPainterRing, LooksAsThePaintersStrokeOfTheCircle)
{
    const struct Case {
        qreal radius;
        qreal width;
        qreal alpha;
        QPointF centre;
        qreal ratio;
    } cases[] = {
        { 14, 4, 1.0, QPointF(60, 60), 1 },
        { 14.6, 3.9, 0.97, QPointF(60.5, 60.25), 1 },
        { 44, 3, 0.5, QPointF(80.3, 79.8), 1 },
        { 74, 2, 0.05, QPointF(90, 90), 1 },
        { 30, 3.2, 0.8, QPointF(60.5, 60.5), 2 },
    };
    FakeOverlaySettings settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.radius << " width " << c.width << " ratio " << c.ratio);
        const QSize size(180, 180);
        const auto canvas = [&] {
            QImage image(size * c.ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(c.ratio);
            image.fill(Qt::transparent);
            return image;
        };
        QColor color(Qt::red);
        color.setAlphaF(float(c.alpha));
        QImage ours = canvas();
        {
            QPainter painter(&ours);
            painter.setRenderHint(QPainter::Antialiasing);
            OverlayPainter(painter, settings, QSizeF(size), 0).drawRing(c.centre, c.radius, c.width, color);
        }
        QImage stroked = canvas();
        {
            QPainter painter(&stroked);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(color, c.width));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(c.centre, c.radius, c.radius);
        }
        int worst = 0;
        qint64 oursTotal = 0;
        qint64 strokedTotal = 0;
        for (int y = 0; y < ours.height(); ++y) {
            for (int x = 0; x < ours.width(); ++x) {
                const QRgb a = ours.pixel(x, y);
                const QRgb b = stroked.pixel(x, y);
                worst = std::max({ worst, std::abs(qRed(a) - qRed(b)), std::abs(qAlpha(a) - qAlpha(b)),
                    std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
                oursTotal += qAlpha(a);
                strokedTotal += qAlpha(b);
            }
        }
        // The painter's flattened, rasterised stroke and the exact band differ at the edges by
        // less than a third of a pixel (a ring a pixel wider, narrower or off would differ by a
        // whole step), and carry the same ink within a few hundredths.
        EXPECT_LE(worst, 80);
        EXPECT_NEAR(double(oursTotal), double(strokedTotal), 0.06 * double(strokedTotal) + 64);
    }
}

// The surfaces the spotlight's pixels go through: one that hands the picture put last out again at
// once, as the view asks (it draws while the server reads), and one that ignores that and holds
// each picture until the server read it.
struct SpotlightSurfaceCase {
    const char* name;
    bool holdsPictures;
};

class OverlayViewSurfaceTest : public OverlayViewTest, public ::testing::WithParamInterface<SpotlightSurfaceCase> { };

// Under a compositing manager the spotlight's pixels go into the window through a surface of two
// pictures, each painted only where the view changed since that picture was last painted: after
// every move, click and caption the window shows what a full paint shows, whichever picture each
// put came from, while the server keeps a picture for a while and when it keeps both. The surface
// takes over as the spotlight comes on and hands the painting back to Qt as it goes.
TEST_P(OverlayViewSurfaceTest, SpotlightPicturesPutThroughTheWindowSurfaceShowWhatAFullPaintShows)
{
    const bool holds = GetParam().holdsPictures;
    view.show();
    auto owned = std::make_unique<FakeWindowSurface>();
    FakeWindowSurface* surface = owned.get();
    surface->available = true;
    surface->holdsPresented = true;
    surface->ignoresDrawsWhileServerReads = holds;
    QList<bool> changes;
    view.onPresentingChanged = [&](bool own) { changes.append(own); };
    view.presentThrough(std::move(owned));
    EXPECT_FALSE(view.presentsOwnPictures());
    EXPECT_TRUE(surface->drawsWhileServerReads) << "each put is painted whole: no word from the server is needed";

    view.setSpotlightActive(true);
    view.updateCursor({ 200, 150 }, true);
    view.requestRedraw();
    ASSERT_TRUE(view.presentsOwnPictures());
    EXPECT_EQ(changes, QList<bool> { true });

    QImage window(view.size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(QColor(255, 0, 255));
    // What reached the window so far, put after put.
    const auto shown = [&] {
        QPainter painter(&window);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const FakeWindowSurface::Presented& put : std::as_const(surface->presented))
            painter.drawImage(put.to, put.picture);
        surface->presented.clear();
        return window;
    };
    const auto move = [this](qreal x, qreal y) { return [this, x, y] { view.updateCursor({ x, y }, true); }; };
    const QList<std::function<void()>> steps = { move(210, 150), move(215, 148), move(330, 240), move(331, 240),
        [this] { view.addClick({ 331, 240 }, true); }, move(300, 200),
        [this] {
            now += 0.1;
            view.tickAnimations();
        },
        [this] { view.displayKeyPress(press({ "Ctrl", "C" }, true)); }, move(40, 30), move(45, 33),
        [this] {
            now += 0.3;
            view.tickAnimations();
        },
        [this] { settings.spotlight = 60; view.updateCursor({ 120, 200 }, true); }, move(390, 290), move(10, 10) };
    view.presentPending();
    ASSERT_EQ(shown(), render());
    int waits = 0;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "step " << i);
        steps[i]();
        view.presentPending();
        // The server hands the pictures back every third change only.
        if (view.waitsForSurface()) {
            ++waits;
            surface->giveBack();
            ASSERT_FALSE(view.waitsForSurface());
        } else if (i % 3 == 2) {
            surface->giveBack();
        }
        ASSERT_EQ(shown(), render());
    }
    if (holds)
        EXPECT_GT(waits, 0);
    else
        EXPECT_EQ(waits, 0) << "the view waited for a picture while it may draw into the one put last";

    // The spotlight goes: Qt paints the window again.
    view.setSpotlightActive(false);
    view.requestRedraw();
    EXPECT_FALSE(view.presentsOwnPictures());
    EXPECT_EQ(changes, (QList<bool> { true, false }));
    view.onPresentingChanged = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Surfaces, OverlayViewSurfaceTest,
    ::testing::Values(SpotlightSurfaceCase { "drawnWhileRead", false }, SpotlightSurfaceCase { "heldUntilRead", true }),
    [](const ::testing::TestParamInfo<SpotlightSurfaceCase>& info) { return std::string(info.param.name); });
