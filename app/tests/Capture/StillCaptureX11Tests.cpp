// Window and full-display capture of the built application, as a user runs them: Alt+Shift+W, a
// search and a click in the window picker save one window of another program alone (though
// another window covers half of it) and pin it; Escape closes the picker, and a pin at the first
// press, a click on it or not; Alt+Shift+3 saves the display under the pointer.
#include "App/DesktopProbe.h"
#include "ForeignPictureWindow.h"
#include "SplitMonitors.h"
#include "X11Keycodes.h"

#include <TestEnvironment.h>
#include <X11TestInput.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

using namespace X11Test::Keycodes;

QImage stillPicture(const QColor& base)
{
    QImage picture(400, 300, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), base);
    painter.fillRect(0, 0, 200, 150, QColor(220, 20, 60));
    painter.fillRect(200, 150, 200, 150, QColor(240, 200, 10));
    for (int x = 0; x < 400; ++x)
        painter.fillRect(x, 280, 1, 20, QColor(x % 256, (3 * x) % 256, 255 - x % 256));
    return picture;
}

// Where `picture` lies whole inside `image`, if it does.
std::optional<QPoint> findPicture(const QImage& image, const QImage& picture)
{
    const QRgb first = picture.pixel(0, 0);
    const QPoint last(picture.width() - 1, picture.height() - 1);
    const QRgb lastPixel = picture.pixel(last);
    for (int y = 0; y + picture.height() <= image.height(); ++y) {
        for (int x = 0; x + picture.width() <= image.width(); ++x) {
            if (image.pixel(x, y) != first || image.pixel(QPoint(x, y) + last) != lastPixel)
                continue;
            if (image.copy(QRect(QPoint(x, y), picture.size())) == picture)
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

QStringList pngs(const QString& folder)
{
    return QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files, QDir::Name);
}

// Whether a picture not in `before` is in `folder` and reads whole; `saved` is its path.
bool newPicture(const QString& folder, const QStringList& before, QString& saved)
{
    for (const QString& name : pngs(folder)) {
        if (!before.contains(name))
            saved = QDir(folder).filePath(name);
    }
    return !saved.isEmpty() && !QImage(saved).isNull();
}

} // namespace

TEST(StillCaptureX11, WindowPickerSavesOneWindowAloneAndPinsItAndAltShift3SavesTheDisplayUnderThePointer)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString captures = home.captures();
    X11Test::SplitMonitors displays(QStringLiteral("Q"));
    ASSERT_TRUE(displays.isSet());

    // Two windows of other programs; the later one covers half of the first.
    const QImage covered = stillPicture(QColor(20, 160, 60));
    const QImage cover = stillPicture(QColor(30, 60, 220));
    ForeignPictureWindow back(
        QPoint(120, 140), covered, ForeignPictureWindow::Kind::managed, QStringLiteral("Covered Picture"));
    ASSERT_TRUE(back.isReady());
    ForeignPictureWindow front(
        QPoint(320, 240), cover, ForeignPictureWindow::Kind::managed, QStringLiteral("Cover Picture"));
    ASSERT_TRUE(front.isReady());

    // One launch of the application with the given follow-up of every screenshot.
    const auto launch = [&](const char* postAction) {
        home.writeSettings(QByteArray(R"({"screenshotPostAction": ")") + postAction + R"("})");
        return std::make_unique<RunningApp>(home.environment());
    };
    const auto waitReady = [&](RunningApp& app) {
        const QString& log = app.log();
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.contains(QLatin1String("Quorlin: status item installed tray=yes")); }))
            << qPrintable(log);
        // The hot keys are ours once their grabs are applied, and the first launch presents the
        // capture panel a moment after the tray icon: both are waited for (a busy machine takes
        // seconds for either), so that a key press is not lost and the panel does not come in the
        // middle of a capture.
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] { return log.contains(QLatin1String("HotkeyManager: key grabs applied")); }))
            << qPrintable(log);
        ASSERT_TRUE(waitUntilLaunchSettled(log)) << qPrintable(log);
    };

    // Every screenshot is pinned: a window titled with the file's name, which has the keyboard, so
    // Escape closes it; after a click on the pin too, the first Escape does.
    const auto closePin = [&](RunningApp& app, const QString& saved, bool clickFirst) {
        const QString& log = app.log();
        QStringList pins;
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [&] {
                pins = probe.visibleWindows({ QStringLiteral("--name"),
                    QStringLiteral("^") + QRegularExpression::escape(QFileInfo(saved).fileName()) + "$" });
                return !pins.isEmpty();
            }))
            << qPrintable(log);
        QTest::qWait(300);
        if (clickFirst) {
            const QRect pin = probe.windowRect(pins.first());
            ASSERT_TRUE(probe.click(pin.center() + QPoint(0, pin.height() / 4), 1));
            QTest::qWait(300);
        }
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] {
                return probe
                    .visibleWindows({ QStringLiteral("--name"),
                        QStringLiteral("^") + QRegularExpression::escape(QFileInfo(saved).fileName()) + "$" })
                    .isEmpty();
            }));
    };

    const auto openPicker = [&](RunningApp& app, QStringList& pickers) {
        const QString& log = app.log();
        ASSERT_TRUE(X11Test::movePointerTo(700, 800));
        ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, wKey));
        const bool opened = QuorlinTest::waitUntil(
            [&] {
                pickers = probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") });
                return !pickers.isEmpty();
            });
        if (!opened)
            QProcess::execute(QStringLiteral("import"),
                { QStringLiteral("-window"), QStringLiteral("root"),
                    QStringLiteral(QUORLIN_BINARY_DIR "/still-capture-x11-no-picker.png") });
        ASSERT_TRUE(opened) << qPrintable(log);
    };

    const auto captureWindow = [&](RunningApp& app) {
        const QString& log = app.log();
        const QStringList before = pngs(captures);
        QStringList pickers;
        // Escape closes the picker and takes nothing. It is typed once the picker has the keyboard,
        // and Alt+Shift+W comes again as soon as the picker is gone, as a quick user's would: a
        // fresh press opens it again even right after the first opening's work ended.
        ASSERT_NO_FATAL_FAILURE(openPicker(app, pickers));
        ASSERT_TRUE(QuorlinTest::waitUntil(
            [] { return X11Test::focusedWindowTitleContains(QStringLiteral("Window Capture")); }));
        ASSERT_TRUE(X11Test::typeKeyCombination({}, escapeKey));
        EXPECT_TRUE(QuorlinTest::waitUntil(
            [&] {
                return probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") }).isEmpty();
            }))
            << "Escape left the picker open";
        EXPECT_EQ(pngs(captures), before);
        const QLatin1String listed("Quorlin WindowPicker: ");
        const qsizetype listsBefore = log.count(listed);
        ASSERT_NO_FATAL_FAILURE(openPicker(app, pickers));
        // On the display under the pointer (the left one).
        EXPECT_LT(probe.windowRect(pickers.first()).center().x(), 960);

        // The cards sort by name: "Cover Picture", then "Covered Picture" in the second column. The
        // window list comes from a background query, and the picker is shown before it has painted
        // its cards (a busy machine takes over a second for both): the card is clicked once it shows
        // the covered window's green, as a user clicks what they see.
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return log.count(listed) > listsBefore; })) << qPrintable(log);
        // Where the picker is when the card shows: a window manager may still be placing it when
        // it first maps.
        QRect cardArea;
        const QTemporaryDir scratch;
        const bool cardShown = QuorlinTest::waitUntil([&] {
            const QRect picker = probe.windowRect(pickers.first());
            cardArea = QRect(picker.left() + 22 + 220 + 14, picker.top() + 78 + 22 + 30, 220, 168);
            const QImage screen = probe.screenshot(scratch).copy(cardArea);
            int green = 0;
            for (int y = 0; y < screen.height(); ++y) {
                for (int x = 0; x < screen.width(); ++x)
                    green += colourDistance(screen.pixelColor(x, y), QColor(20, 160, 60)) < 60;
            }
            return green > 400;
        });
        if (!cardShown)
            probe.screenshot(scratch).save(QStringLiteral(QUORLIN_BINARY_DIR "/still-capture-x11-no-card.png"));
        ASSERT_TRUE(cardShown) << "no card of the covered window where the second column begins";
        const QPoint card = cardArea.center();
        ASSERT_TRUE(probe.click(card, 1));

        QString saved;
        ASSERT_TRUE(QuorlinTest::waitUntil([&] { return newPicture(captures, before, saved); })) << qPrintable(log);
        EXPECT_TRUE(probe.visibleWindows({ QStringLiteral("--name"), QStringLiteral("^Window Capture$") }).isEmpty());
        EXPECT_TRUE(QFileInfo(saved).fileName().startsWith(QLatin1String("Quorlin Shot - "))) << qPrintable(saved);
        // Named after the other program (its window class), not after us.
        EXPECT_TRUE(
            QFileInfo(saved).fileName().startsWith(QLatin1String("Quorlin Shot - QuorlinCaptureKitFixtureWindow - ")))
            << qPrintable(saved);
        const QImage shot = QImage(saved).convertToFormat(QImage::Format_RGB32);
        shot.save(QStringLiteral(QUORLIN_BINARY_DIR "/window-capture-x11.png"));
        // The whole covered window, frame included, and none of the window over it.
        EXPECT_TRUE(findPicture(shot, covered).has_value()) << "the covered window's own pixels";
        EXPECT_GE(shot.width(), covered.width());
        EXPECT_LT(shot.width(), covered.width() + 40);

        closePin(app, saved, true);
    };

    // Alt+Shift+3 with the pointer on the right display saves that display (960 × 1080), then on the left one.
    const auto captureDisplay = [&](RunningApp& app, const QPoint& pointer) {
        const QString& log = app.log();
        {
            const QStringList before = pngs(captures);
            ASSERT_TRUE(X11Test::movePointerTo(pointer.x(), pointer.y()));
            ASSERT_TRUE(X11Test::sendKeyCombination({ altKey, shiftKey }, threeKey));
            QString saved;
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return newPicture(captures, before, saved); }))
                << qPrintable(log);
            const QImage shot = QImage(saved).convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(shot.size(), QSize(960, 1080));
            // The left display shows the covered window's uncovered corner; the right one does not.
            const bool showsFixture = findPicture(shot, covered.copy(0, 0, 120, 80)).has_value();
            EXPECT_EQ(showsFixture, pointer.x() < 960) << pointer.x();
            closePin(app, saved, pointer.x() < 960);
        }
    };

    // One launch, each capture used more than once, as a user would.
    auto app = launch("pin");
    ASSERT_TRUE(app->started());
    ASSERT_NO_FATAL_FAILURE(waitReady(*app));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        captureWindow(*app);
        for (const QPoint pointer : { QPoint(1500, 500), QPoint(300, 500) })
            captureDisplay(*app, pointer);
        EXPECT_EQ(app->process().state(), QProcess::Running) << qPrintable(app->log());
    }
}
