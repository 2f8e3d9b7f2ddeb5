#include <QuorlinApp/CapturePanel/LogoCursorTracker.h>
#include <QuorlinApp/CapturePanel/LogoTiming.h>
#include <QuorlinApp/CapturePanel/OctopusAnimator.h>
#include <QuorlinApp/CapturePanel/QuorlinHeaderLogo.h>
#include <QuorlinApp/StatusItem/TrayLogoIcon.h>

#include <gtest/gtest.h>

#include <QCursor>
#include <QMap>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Time moves only when the test says; random draws take the lower end of their range, or the
// scripted fractions of it in turn.
class FakeLogoTiming : public LogoTiming {
public:
    double now() override { return frozenAt_ ? *frozenAt_ : now_; }
    // While frozen, tasks still run but the clock reads the same time.
    void freeze(bool frozen) { frozenAt_ = frozen ? std::optional<double>(now_) : std::nullopt; }
    quint64 schedule(double seconds, std::function<void()> fn) override
    {
        const quint64 id = ++lastId_;
        tasks_.insert(id, { now_ + seconds, std::move(fn) });
        return id;
    }
    void cancel(quint64 id) override { tasks_.remove(id); }
    double uniform(double low, double high) override
    {
        if (fractions_.empty())
            return low;
        const double fraction = fractions_[draws_++ % fractions_.size()];
        return low + (high - low) * fraction;
    }
    void setFractions(std::vector<double> fractions) { fractions_ = std::move(fractions); }

    // Runs every task due within the next `seconds`, in time order, each at its own time.
    void advance(double seconds)
    {
        const double end = now_ + seconds;
        for (;;) {
            auto next = tasks_.end();
            for (auto it = tasks_.begin(); it != tasks_.end(); ++it) {
                if (it->due <= end + 1e-9 && (next == tasks_.end() || it->due < next->due))
                    next = it;
            }
            if (next == tasks_.end())
                break;
            now_ = std::max(now_, next->due);
            std::function<void()> fn = std::move(next->fn);
            tasks_.erase(next);
            ++ran_;
            fn();
        }
        now_ = end;
    }
    int pending() const { return int(tasks_.size()); }
    // How many tasks ran: each is a wake of the application.
    int ran() const { return ran_; }

private:
    struct Task {
        double due;
        std::function<void()> fn;
    };
    double now_ = 100;
    std::optional<double> frozenAt_;
    quint64 lastId_ = 0;
    QMap<quint64, Task> tasks_;
    std::vector<double> fractions_;
    size_t draws_ = 0;
    int ran_ = 0;
};

constexpr double probeScale = 20;

// The logo drawn at 20 device pixels a point on a transparent canvas.
QImage renderLogo(const QuorlinHeaderLogo::Appearance& appearance)
{
    const int side = int(appearance.size * probeScale);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, side, side), appearance);
    return image;
}

// The length in points of the run of pixels matching `inside` through (x, y), along the row or
// down the column.
double runLength(const QImage& image, double xPoints, double yPoints, const std::function<bool(QColor)>& inside,
    bool vertical = false)
{
    const QPoint at(int(xPoints * probeScale), int(yPoints * probeScale));
    if (!inside(image.pixelColor(at)))
        return 0;
    const QPoint step = vertical ? QPoint(0, 1) : QPoint(1, 0);
    int count = 1;
    for (QPoint p = at - step; image.rect().contains(p) && inside(image.pixelColor(p)); p -= step)
        ++count;
    for (QPoint p = at + step; image.rect().contains(p) && inside(image.pixelColor(p)); p += step)
        ++count;
    return count / probeScale;
}

double runWidth(const QImage& image, double x, double y, const std::function<bool(QColor)>& inside)
{
    return runLength(image, x, y, inside, false);
}

double runHeight(const QImage& image, double x, double y, const std::function<bool(QColor)>& inside)
{
    return runLength(image, x, y, inside, true);
}

bool clear(QColor c)
{
    return c.alpha() < 128;
}
bool dark(QColor c)
{
    return c.alpha() > 200 && c.red() < 90 && c.green() < 90;
}

QuorlinHeaderLogo::Appearance look(double size, bool tinted, double blink = 0)
{
    QuorlinHeaderLogo::Appearance appearance;
    appearance.size = size;
    if (tinted)
        appearance.tint = QColor(Qt::white);
    appearance.frame.blink = blink;
    return appearance;
}

// How the tray's logo looks now: white, still, with the animator's pose and the tracker's aim.
QuorlinHeaderLogo::Appearance trayLook(const TrayLogoIcon& tray)
{
    QuorlinHeaderLogo::Appearance look;
    look.size = TrayLogoIcon::logoSize;
    look.tint = QColor(Qt::white);
    look.staticBody = true;
    look.frame = tray.animator().frame();
    look.pointerPupil = tray.cursorTracker().pupilOffset();
    return look;
}

} // namespace

TEST(MascotLogo, HolesAndPaintedEyesHaveTheSizesOfTheSizeTable)
{
    const struct {
        double size;
        double holeRadius;
        double eyeRadius;
        double pupilRadius;
    } cases[] = {
        { 22, 1.125, 2.4, 1.3 },
        { 28, 1.5, 2.4, 1.3 },
        { 40, 2.2, 3.4, 1.8 },
    };
    for (const auto& c : cases) {
        const double cx = 0.4375 * c.size;
        const double cy = 0.422 * c.size;
        const QImage holes = renderLogo(look(c.size, true));
        EXPECT_NEAR(runWidth(holes, cx, cy, clear), 2 * c.holeRadius, 0.11) << c.size;
        EXPECT_NEAR(runWidth(holes, 0.5625 * c.size, cy, clear), 2 * c.holeRadius, 0.11) << c.size;
        // Opaque artwork between and around the eyes.
        EXPECT_FALSE(clear(holes.pixelColor(int(0.5 * c.size * probeScale), int(cy * probeScale))));

        // Small painted eyes overlap side by side: measured top to bottom.
        const QImage eyes = renderLogo(look(c.size, false));
        // White, pupil and their blend are grey; the body around them is orange.
        const auto whiteOrPupil = [](QColor p) { return p.alpha() > 200 && std::abs(p.red() - p.blue()) < 40; };
        EXPECT_NEAR(runHeight(eyes, cx, cy, whiteOrPupil), 2 * c.eyeRadius, 0.11) << c.size;
        EXPECT_NEAR(runHeight(eyes, cx, cy, dark), 2 * c.pupilRadius, 0.11) << c.size;
    }

    // Far-off offsets are clamped per axis: at 40 the holes move at most 2.4 across and 1.8 down,
    // the painted pupils 1.6.
    QuorlinHeaderLogo::Appearance far = look(40, true);
    far.pointerPupil = QSizeF(50, 50);
    const QImage farHoles = renderLogo(far);
    EXPECT_NEAR(runWidth(farHoles, 0.4375 * 40 + 2.4, 0.422 * 40 + 1.8, clear), 4.4, 0.11);
    EXPECT_NEAR(runHeight(farHoles, 0.4375 * 40 + 2.4, 0.422 * 40 + 1.8, clear), 4.4, 0.11);
    far.tint.reset();
    far.pointerPupil = QSizeF(0, 50);
    EXPECT_NEAR(runWidth(renderLogo(far), 0.4375 * 40, 0.422 * 40 + 1.6, dark), 3.6, 0.11);
}

// A look drawn again gives the same picture, whatever was drawn in between: other sizes, tints,
// blinks and aims, in the widget's pixels and the tray's.
TEST(MascotLogo, ALookDrawnAgainAfterOthersIsTheSamePicture)
{
    const auto at = [](double size, bool tinted, double blink, QSizeF pupil, bool still, int pixels) {
        QuorlinHeaderLogo::Appearance a = look(size, tinted, blink);
        a.frame.idlePupil = pupil;
        a.staticBody = still;
        return std::pair { a, pixels };
    };
    const std::pair<QuorlinHeaderLogo::Appearance, int> looks[] = {
        at(22, true, 0, QSizeF(0.8, -0.4), true, 22),
        at(22, true, 1, QSizeF(), true, 22),
        at(22, true, 0.4, QSizeF(-1, 0.5), true, 44),
        at(40, true, 0, QSizeF(0.3, 0.2), false, 80),
        at(40, false, 0.5, QSizeF(-0.5, 0), false, 40),
        at(22, true, 0, QSizeF(-0.9, 0.6), true, 22),
    };
    const auto draw = [](const std::pair<QuorlinHeaderLogo::Appearance, int>& entry) {
        QImage image(entry.second, entry.second, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, entry.second, entry.second), entry.first);
        return image;
    };
    QList<QImage> first;
    for (const auto& entry : looks)
        first << draw(entry);
    for (int i = int(std::size(looks)) - 1; i >= 0; --i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draw(looks[i]), first[i]);
    }
}

TEST(MascotLogo, BlinksCloseHolesPupilsWhitesAndFadeTheLidAtTheirThresholds)
{
    const double size = 40;
    const double cx = 0.4375 * size;
    const double cy = 0.422 * size;
    EXPECT_GT(runWidth(renderLogo(look(size, true, 0.81)), cx, cy, clear), 0);
    EXPECT_EQ(runWidth(renderLogo(look(size, true, 0.83)), cx, cy, clear), 0);

    // Painted eyes: the whites go at 0.95 (the lid bar hides the pupils before they go at 0.82).
    // Past 0.95 only the lid bar is left, the same at every closure.
    EXPECT_NE(renderLogo(look(size, false, 0.94)), renderLogo(look(size, false, 0.96)));
    EXPECT_EQ(renderLogo(look(size, false, 0.96)), renderLogo(look(size, false, 0.99)));

    // The lid bar, probed beside the pupil: none up to 0.35, half at 0.55, full from 0.75.
    const auto lidDarkness = [&](double blink) {
        const QColor c
            = renderLogo(look(size, false, blink)).pixelColor(int((cx - 2.6) * probeScale), int(cy * probeScale));
        return 1.0 - c.redF();
    };
    EXPECT_NEAR(lidDarkness(0.3), 0.0, 0.02);
    EXPECT_NEAR(lidDarkness(0.55), 0.9 * 0.5, 0.06);
    EXPECT_NEAR(lidDarkness(0.75), 0.9, 0.03);
    EXPECT_NEAR(lidDarkness(0.9), 0.9, 0.03);
}

TEST(OctopusAnimator, StartsOneTimerOnceAndRestartsFresh)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    OctopusAnimator animator(timing);
    animator.start(true);
    const int scheduled = timing->pending();
    EXPECT_EQ(scheduled, 3) << "body motion, the step of the first glance and blink, twitch";
    animator.start(true);
    EXPECT_EQ(timing->pending(), scheduled);
    EXPECT_TRUE(animator.hasBodyMotionTimer());

    animator.stop();
    EXPECT_EQ(timing->pending(), 0);
    EXPECT_FALSE(animator.hasBodyMotionTimer());
    animator.start(true);
    EXPECT_EQ(timing->pending(), scheduled);
    animator.stop();

    // A still body has no timer, but still blinks, glances and twitches.
    OctopusAnimator still(timing);
    still.start(false);
    EXPECT_FALSE(still.hasBodyMotionTimer());
    EXPECT_EQ(timing->pending(), scheduled - 1);
    timing->advance(2.9);
    EXPECT_EQ(still.frame().swayDegrees, 0);
    EXPECT_EQ(still.frame().bodyBob, 0);
    EXPECT_NE(still.frame().idlePupil, QSizeF(0, 0)) << "the glance wandered";
    EXPECT_GT(still.frame().blink, 0) << "a blink started at 2.8 s";
}

// On a surface that shows a few frames a second a blink wakes the application twice: once with the
// eyes closed, once with them open again; nothing wakes to start it or to end it.
TEST(OctopusAnimator, ABlinkWakesOnlyForItsPictures)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    OctopusAnimator animator(timing);
    animator.setStepInterval(TrayLogoIcon::animationStepInterval);
    animator.setShowsTwitch(false);
    animator.start(false);
    // The first glance (1.5 s to 2.2 s) is over; the blink comes at 2.8 s, the next glance at 3.0 s
    // (its one step at 3.7 s).
    timing->advance(2.3);
    std::vector<double> blinks;
    QObject::connect(&animator, &OctopusAnimator::frameChanged, &animator,
        [&] { blinks.push_back(animator.frame().blink); });
    const int before = timing->ran();
    timing->advance(0.8);
    EXPECT_EQ(timing->ran() - before, 2) << "wakes";
    EXPECT_EQ(blinks, (std::vector<double> { 1, 0 }));

    // Stopped, the glance under way ends and nothing more comes.
    animator.stop();
    timing->advance(1);
    EXPECT_EQ(timing->pending(), 0);
    const OctopusFrame still = animator.frame();
    timing->advance(10);
    EXPECT_EQ(animator.frame(), still);
}

TEST(OctopusAnimator, TicksPublishOnlyRoundedChanges)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    OctopusAnimator animator(timing);
    QSignalSpy published(&animator, &OctopusAnimator::frameChanged);
    animator.start(true);
    timing->advance(0.125);
    ASSERT_EQ(published.size(), 1);
    EXPECT_DOUBLE_EQ(animator.frame().swayDegrees, std::round(std::sin(1.7 * 0.125) * 14) / 10);
    EXPECT_DOUBLE_EQ(animator.frame().bodyBob, std::round(std::sin(2.3 * 0.125 + 0.7) * 10) / 20);
    // Eight ticks over one second: the sway changes on every one of them here.
    timing->advance(1.0);
    EXPECT_EQ(published.size(), 9);

    // Ticks whose rounded sway and bob equal the current ones publish nothing.
    timing->freeze(true);
    published.clear();
    timing->advance(0.25);
    EXPECT_EQ(published.size(), 0);
    timing->freeze(false);
}

namespace {

// A 42-point logo in a shown window whose eyes follow the pointer from the view (margin 80).
struct TrackedMascotLogo {
    std::shared_ptr<FakeLogoTiming> timing = std::make_shared<FakeLogoTiming>();
    QWidget window;
    QWidget view { &window };
    LogoCursorTracker tracker { 80, CursorReferenceMode::fixedToView, timing };
    QRectF viewFrame;

    TrackedMascotLogo()
    {
        window.setGeometry(300, 200, 400, 200);
        view.setGeometry(20, 20, 42, 42);
        window.show();
        tracker.attach(&view);
        viewFrame = QRectF(QPointF(view.mapToGlobal(QPoint(0, 0))), QSizeF(42, 42));
    }
};

} // namespace

TEST(LogoCursorTracker, PupilsFollowThePointerWithinTheirLimits)
{
    TrackedMascotLogo logo;
    const std::shared_ptr<FakeLogoTiming>& timing = logo.timing;
    QWidget& window = logo.window;
    LogoCursorTracker& tracker = logo.tracker;
    const QRectF r = logo.viewFrame;

    const struct {
        QPointF pointer;
        QSizeF expected;
    } cases[] = {
        { r.center(), { 0, 0 } },
        { { r.right(), r.center().y() }, { 1.7, 0 } },
        { { r.left() - 30, r.center().y() }, { -1.7, 0 } },
        { { r.center().x(), r.top() - 5 }, { 0, -1.45 } },
        { { r.center().x(), r.bottom() + 60 }, { 0, 1.45 } },
        { { r.center().x() + 10.5, r.center().y() - 10.5 }, { 0.85, -0.725 } },
    };
    for (const auto& c : cases) {
        tracker.update(c.pointer);
        EXPECT_NEAR(tracker.pupilOffset().width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(tracker.pupilOffset().height(), c.expected.height(), 1e-9);
    }

    // Small moves publish nothing.
    QSignalSpy published(&tracker, &LogoCursorTracker::pupilOffsetChanged);
    tracker.update({ r.center().x() + 10.5 + 0.6, r.center().y() - 10.5 });
    EXPECT_EQ(published.size(), 0);

    // 81 points outside the window (margin 80): the pupils glide back over 0.18 s.
    const QRect frame = window.frameGeometry();
    tracker.update({ frame.right() + 1.0 + 81, double(frame.center().y()) });
    EXPECT_GT(tracker.pupilOffset().width(), 0.5);
    timing->advance(0.09);
    EXPECT_GT(tracker.pupilOffset().width(), 0.0);
    EXPECT_LT(tracker.pupilOffset().width(), 0.85);
    timing->advance(0.1);
    EXPECT_EQ(tracker.pupilOffset(), QSizeF(0, 0));

    // Stopped: nothing more.
    tracker.update(r.center() + QPointF(21, 0));
    EXPECT_NEAR(tracker.pupilOffset().width(), 1.7, 1e-9);
    tracker.stop();
    published.clear();
    tracker.update(r.center());
    EXPECT_EQ(published.size(), 0);
    EXPECT_NEAR(tracker.pupilOffset().width(), 1.7, 1e-9);
}

TEST(LogoCursorTracker, EyesOfAHiddenWindowLookAtThePointerWhenItShows)
{
    TrackedMascotLogo logo;
    QWidget& window = logo.window;
    LogoCursorTracker& tracker = logo.tracker;
    const QRectF r = logo.viewFrame;
    const QPointF right(r.right(), r.center().y());
    const QPointF farAway(window.frameGeometry().right() + 1.0 + 200, r.center().y());

    const struct {
        const char* what;
        QPointF pointerAtShow;
        QSizeF expected;
    } cases[] = {
        { "beside the logo", right, { 1.7, 0 } },
        // Outside the surroundings: in the middle at once, not gliding there after the showing.
        { "far away", farAway, { 0, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tracker.update(QPointF(r.left() - 30, r.center().y()));
        ASSERT_NEAR(tracker.pupilOffset().width(), -1.7, 1e-9);
        window.hide();
        QSignalSpy published(&tracker, &LogoCursorTracker::pupilOffsetChanged);
        // Moves while hidden change nothing.
        tracker.update(right);
        tracker.update(r.center());
        EXPECT_EQ(published.size(), 0);
        EXPECT_NEAR(tracker.pupilOffset().width(), -1.7, 1e-9);
        QCursor::setPos(c.pointerAtShow.toPoint());
        window.show();
        EXPECT_NEAR(tracker.pupilOffset().width(), c.expected.width(), 1e-9);
        EXPECT_NEAR(tracker.pupilOffset().height(), c.expected.height(), 1e-9);
        // Shown, it follows every move again.
        tracker.update(QPointF(r.center().x(), r.top() - 5));
        EXPECT_NEAR(tracker.pupilOffset().height(), -1.45, 1e-9);
    }
}

TEST(LogoCursorTracker, TheStatusHandleAimsFromTheTopOfThePointersScreen)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    LogoCursorTracker tracker(4000, CursorReferenceMode::cursorScreenMenuBar, timing);
    tracker.setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 720) }; });
    tracker.attachWithoutView();
    const struct {
        QPointF pointer;
        double dx;
        double dy;
    } cases[] = {
        { { 960, 11 }, 0, 0 },
        { { 1919, 11 }, 1.7 * 959 / 960, 0 },
        { { 0, 11 }, -1.7, 0 },
        { { 960, 1079 }, 0, 1.45 * 1068 / 1080 },
        { { 960, 0 }, 0, -1.45 * 11 / 1080 },
        { { 2560, 11 }, 0, 0 },
        // Below the smaller screen: on no screen, the pupils centre.
        { { 2560, 900 }, 0, 0 },
    };
    tracker.update({ 100, 500 });
    for (const auto& c : cases) {
        tracker.update(c.pointer);
        // Changes of 0.05 or less are kept back.
        EXPECT_NEAR(tracker.pupilOffset().width(), c.dx, 0.05);
        EXPECT_NEAR(tracker.pupilOffset().height(), c.dy, 0.05);
    }
}

TEST(MascotLogo, InsetMarginFollowsTheLogoSize)
{
    EXPECT_EQ(QuorlinHeaderLogo::insetMarginForSize(40), 80);
    EXPECT_EQ(QuorlinHeaderLogo::insetMarginForSize(34), 80);
    for (const double size : { 22.0, 26.0, 28.0 })
        EXPECT_EQ(QuorlinHeaderLogo::insetMarginForSize(size), 4000);
}

TEST(TrayLogoIcon, RepaintsTheIconAtMostEightTimesASecond)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    TrayLogoIcon tray(timing);
    tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
    QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
    tray.start();
    EXPECT_EQ(icons.size(), 1);
    // A burst of pointer moves within one eighth of a second: one more picture, at its end.
    for (int x = 0; x < 1920; x += 64)
        tray.cursorTracker().update({ double(x), 500 });
    EXPECT_EQ(icons.size(), 1);
    timing->advance(0.125);
    EXPECT_EQ(icons.size(), 2);
    // Over a second of constant motion: at most 8 more.
    for (int step = 0; step < 100; ++step) {
        tray.cursorTracker().update({ double((step * 97) % 1920), 500 });
        timing->advance(0.01);
    }
    EXPECT_LE(icons.size(), 2 + 9);
    EXPECT_GE(icons.size(), 2 + 6);
    tray.stop();
    const qsizetype stopped = icons.size();
    tray.cursorTracker().update({ 10, 10 });
    timing->advance(1);
    EXPECT_EQ(icons.size(), stopped);
}

// A pointer moving about the middle of the screen turns the tray's pupils by fractions of a pixel:
// the eyes keep their aim until it is a visible step off, so circling there sends a few pictures
// a second, not one every eighth of a second. A pointer crossing the screen is still followed
// all the way, and the eyes end looking where it stopped. Three rounds in one tray.
TEST(TrayLogoIcon, TheEyesFollowThePointerInVisibleSteps)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    TrayLogoIcon tray(timing);
    tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
    tray.start();
    // Without the mascot's own moments: only the pointer turns the eyes here.
    tray.animator().stop();
    QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // Circling 150 pixels around the middle of the screen, 100 moves a second for a second.
        tray.cursorTracker().update({ 960 + 150, 540 });
        timing->advance(0.2);
        const qsizetype beforeCircle = icons.size();
        for (int i = 1; i <= 100; ++i) {
            const double angle = 2 * M_PI * i / 100;
            tray.cursorTracker().update({ 960 + 150 * std::cos(angle), 540 + 150 * std::sin(angle) });
            timing->advance(0.01);
        }
        EXPECT_LE(icons.size() - beforeCircle, 4) << "pictures while circling";
        // Across the screen in a second: the eyes follow.
        const qsizetype beforeSweep = icons.size();
        for (int i = 0; i <= 100; ++i) {
            tray.cursorTracker().update({ 19.2 * i, 300 });
            timing->advance(0.01);
        }
        timing->advance(0.2);
        EXPECT_GE(icons.size() - beforeSweep, 6) << "pictures while crossing the screen";
        // They end looking where the pointer stopped: at the right edge, as far right as they go.
        const QuorlinHeaderLogo::Appearance aimed = trayLook(tray);
        QImage expected(44, 44, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, 44, 44), aimed);
        }
        const QImage sent = icons.last().at(0).value<QIcon>().pixmap(QSize(44, 44)).toImage();
        EXPECT_EQ(sent.convertToFormat(QImage::Format_ARGB32_Premultiplied), expected);
    }
    tray.stop();
}

// Left alone, the mascot keeps blinking, glancing and twitching. The tray's still body does not show
// the twitches, so those steps send no new icon; every step that shows is sent.
TEST(TrayLogoIcon, SendsAnIconOnlyWhenTheTrayPictureChanges)
{
    const auto picture = [](const QIcon& icon) { return icon.pixmap(QSize(44, 44)).toImage(); };
    // Stopped in the middle of blinks, glances and twitches: once the animation holds still, the
    // last icon sent shows the mascot as it is.
    for (const double stopAt : { 0.6, 1.3, 2.2, 3.1, 4.4, 5.7, 7.0, 9.5, 11.9, 16.3 }) {
        auto timing = std::make_shared<FakeLogoTiming>();
        TrayLogoIcon tray(timing);
        tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
        QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
        tray.start();
        timing->advance(stopAt);
        tray.animator().stop();
        timing->advance(2 * TrayLogoIcon::minimumRepaintInterval);
        ASSERT_FALSE(icons.isEmpty());
        EXPECT_EQ(picture(icons.last().at(0).value<QIcon>()), picture(tray.icon())) << stopAt;
        tray.stop();
    }
}

// A tray at rest all day: between blinks and glances nothing wakes, each moment sends only the
// few pictures that show it, and a blink is always sent closed, however short it is. Nothing
// wakes that sends no picture.
TEST(TrayLogoIcon, AtRestWakesOnlyForTheMascotsMoments)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    // Draws spread over their ranges: blinks 2.8–5.5 s apart, some of them double, glances
    // 1.5–3 s apart to changing places.
    timing->setFractions({ 0.5, 0.1, 0.9, 0.3, 0.7, 0.2, 0.8, 0.05, 0.6, 0.4, 0.95 });
    TrayLogoIcon tray(timing);
    tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
    tray.start();
    QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
    int closures = 0;
    int closedIcons = 0;
    double lastBlink = 0;
    QObject::connect(&tray.animator(), &OctopusAnimator::frameChanged, &tray, [&] {
        const double blink = tray.animator().frame().blink;
        closures += blink >= 1 && lastBlink < 1;
        lastBlink = blink;
    });
    QObject::connect(&tray, &TrayLogoIcon::iconChanged, &tray, [&] { closedIcons += tray.animator().frame().blink >= 1; });

    const int wakesBefore = timing->ran();
    constexpr double minute = 60;
    timing->advance(minute);
    const int wakes = timing->ran() - wakesBefore;

    ASSERT_GE(closures, 10) << "the mascot blinked all along";
    EXPECT_EQ(closedIcons, closures) << "every blink shows the eyes closed";
    // About one blink every 4 s and one glance every 2.3 s: a timer ticking between them (a
    // display link, steps of a twitch the tray cannot show) would wake many times a second, and a
    // glance sent frame by frame would send several pictures a second.
    EXPECT_LE(wakes, 1.5 * minute) << "wakes";
    EXPECT_LE(icons.size(), 1.5 * minute) << "icons";
    EXPECT_GE(icons.size(), 2 * closures) << "each blink closes and opens again";
    // Every wake sends a picture: a glance too small to move a pixel wakes nothing, and a step due
    // while the tray waits for its next picture runs when the wait is over, in the same wake.
    EXPECT_EQ(wakes, icons.size()) << "wakes that send nothing";
    tray.stop();
}

// A glance the tray cannot show (the pupils held at their limit by a pointer in a corner) wakes
// nothing, but it keeps its moment: when the pointer then turns the eyes, the tray shows the glance
// neither before it comes nor after, but when it comes.
TEST(TrayLogoIcon, AGlanceUnseenAtFirstShowsAtItsMomentOnceThePointerMakesItVisible)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    // A blink from 2.8 s to 3.03 s (single), then a glance from 3.0 s to 3.7 s, to (0.2, 0.39)
    // points; the next blink at 5.8 s.
    timing->setFractions({ 0, 1, 0.5, 0.6, 0.8, 0.9 });
    TrayLogoIcon tray(timing);
    tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
    QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
    const double started = timing->now();
    tray.start();
    tray.cursorTracker().update({ 0, 1079 });
    const auto at = [&](double seconds) { timing->advance(started + seconds - timing->now()); };
    // The tray shows how the mascot looks: the icon sent last is its picture now.
    const auto sentShowsTheMascot = [&] {
        QImage expected(44, 44, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, 44, 44), trayLook(tray));
        }
        const QImage sent = icons.last().at(0).value<QIcon>().pixmap(QSize(44, 44)).toImage();
        return sent.convertToFormat(QImage::Format_ARGB32_Premultiplied) == expected;
    };
    at(3.1);
    ASSERT_EQ(tray.animator().frame().blink, 0) << "the blink is over";
    // The glance has just begun (the blink's last step came 0.03 s into it).
    const QSizeF begun = tray.animator().frame().idlePupil;
    ASSERT_LT(begun.width(), 0.01);
    // The pointer to the top of the screen: the eyes turn up, where the glance shows.
    tray.cursorTracker().update({ 960, 40 });
    at(3.3);
    EXPECT_EQ(tray.animator().frame().idlePupil, begun) << "the glance showed before its time";
    EXPECT_TRUE(sentShowsTheMascot());
    // The glance shows where it ends, when it ends (3.7 s): a picture half way would move the
    // pupils by a fraction of a pixel.
    const qsizetype sentBefore = icons.size();
    at(3.6);
    EXPECT_EQ(tray.animator().frame().idlePupil, begun) << "the glance showed before its end";
    EXPECT_EQ(icons.size(), sentBefore);
    at(3.8);
    EXPECT_EQ(icons.size(), sentBefore + 1) << "one picture for the glance";
    EXPECT_NEAR(tray.animator().frame().idlePupil.width(), 0.2, 1e-9);
    EXPECT_NEAR(tray.animator().frame().idlePupil.height(), 0.39, 1e-9);
    EXPECT_TRUE(sentShowsTheMascot()) << "the glance did not show at its time";
    tray.stop();
}

// The tray asks for the size it shows; the logo is drawn at that size, not scaled from another.
TEST(TrayLogoIcon, DrawsTheLogoAtTheSizeTheTrayAsksFor)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    TrayLogoIcon tray(timing);
    const QIcon icon = tray.icon();
    for (const int side : { 16, 22, 24, 44 }) {
        const QImage image = icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(side, side)) << side;
        int opaque = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                opaque += qAlpha(image.pixel(x, y)) > 200;
        // The white body covers a good part of the square at every size, and not all of it.
        EXPECT_GT(opaque, side * side / 8) << side;
        EXPECT_LT(opaque, side * side) << side;
    }
}

// The tray draws the icon it was sent through QIcon::paint, into its window at its own size (or
// through a scaled painter): what it draws is the logo as it looks at that moment, pixel for pixel,
// whether the picture was already drawn for the comparison before sending or not. Moments through
// a glance and a blink, in one tray.
TEST(TrayLogoIcon, TheTrayDrawsTheLogoAsItLooks)
{
    auto timing = std::make_shared<FakeLogoTiming>();
    timing->setFractions({ 0.5 });
    TrayLogoIcon tray(timing);
    tray.cursorTracker().setScreens([] { return QList<QRect> { QRect(0, 0, 1920, 1080) }; });
    QSignalSpy icons(&tray, &TrayLogoIcon::iconChanged);
    tray.start();
    const auto drawnBy = [](const QIcon& icon, int side, qreal scale) {
        QImage image(QSize(side, side) * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(scale, scale);
        icon.paint(&painter, QRect(0, 0, side, side));
        return image;
    };
    const struct {
        double at;
        qreal scale;
    } cases[] = { { 0, 1 }, { 2.7, 1 }, { 2.7, 2 }, { 4.6, 1 }, { 4.6, 2 }, { 9, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.at << " s, scale " << c.scale);
        timing->advance(c.at - timing->now());
        ASSERT_FALSE(icons.isEmpty());
        const QuorlinHeaderLogo::Appearance look = trayLook(tray);
        const int side = 22;
        QImage expected(QSize(side, side) * c.scale, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            QuorlinHeaderLogo::paintLogo(painter, QRectF(0, 0, expected.width(), expected.height()), look);
        }
        // Drawn twice: the second time from the picture kept by the first.
        const QIcon sent = icons.last().at(0).value<QIcon>();
        EXPECT_EQ(drawnBy(sent, side, c.scale), expected);
        EXPECT_EQ(drawnBy(sent, side, c.scale), expected);
        EXPECT_EQ(drawnBy(tray.icon(), side, c.scale), expected);
    }
    tray.stop();
}
