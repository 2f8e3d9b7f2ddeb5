// Slide decks end to end, as a user opens them: a deck named on the command line, another handed
// over by a second launch (a PowerPoint deck that LibreOffice converts), a broken one after it.
#include "../App/DesktopProbe.h"

#include "DeckFixtures.h"
#include "TestEnvironment.h"
#include "X11Keycodes.h"
#include <X11TestInput.h>

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

namespace {

using namespace X11Test::Keycodes;

QImage screenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The colour most of the pixels that changed from `before` to `after` have (the ink).
QRgb dominantChange(const QImage& before, const QImage& after)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if ((after.pixel(x, y) & 0xFFFFFF) != (before.pixel(x, y) & 0xFFFFFF))
                ++counts[after.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

int pixelsOfColour(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return count;
}

// Waits for the alert with this message and answers it with Return (its default button).
bool answerAlert(const RunningApp& app, const QString& message, int seen)
{
    const QString line = QStringLiteral("Quorlin: runFrontmostAlert presenting modal message=") + message;
    if (!QuorlinTest::waitUntil([&] { return app.log().count(line) > seen; }, 120000))
        return false;
    // The alert takes the keyboard once it is up and active.
    QuorlinTest::waitUntil([] { return false; }, 700);
    return X11Test::sendKeyCombination({}, returnKey);
}

} // namespace

TEST(SlideDecksX11, DecksOpenFromLaunchAndSecondLaunchAndABrokenOneKeepsTheDeck)
{
    QUORLIN_REQUIRE_X11();
    ASSERT_TRUE(QFileInfo(RunningApp::binaryPath()).isExecutable()) << qPrintable(RunningApp::binaryPath());
    ASSERT_TRUE(runningInstances(RunningApp::binaryPath()).isEmpty()) << "an earlier instance still runs";
    const DesktopProbe probe;

    const AppHome home;
    ASSERT_TRUE(home.isValid());
    const QString pdf = home.path(QStringLiteral("Week 1.pdf"));
    const QString pptx = home.path(QStringLiteral("Week 2.pptx"));
    const QString broken = home.path(QStringLiteral("broken.pdf"));
    QList<DeckFixtures::Page> pages;
    for (int i = 0; i < 3; ++i)
        pages.append({ QSizeF(1024, 768), 0, QColor(250, 240, 200), {} });
    ASSERT_TRUE(DeckFixtures::writeFile(pdf, DeckFixtures::pdf(pages)));
    ASSERT_TRUE(DeckFixtures::writeFile(broken, "%PDF-1.4\nnot a document"));
    ASSERT_TRUE(DeckFixtures::makePptxWithNotes(pptx, 2, DeckFixtures::officeProfile()));

    const QProcessEnvironment environment = home.environment();

    // A deck named at launch opens into drawing mode.
    RunningApp app(environment, { pdf });
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil([&] {
        return app.log().contains(
            QStringLiteral("Quorlin: loadSlideDeck applied url=%1 pageCount=3 mode=draw").arg(quorlinQuoted(pdf)));
    })) << qPrintable(app.log());

    // The teacher writes on the first slide.
    const QRect area(600, 380, 560, 260);
    // The pointer (and the halo that follows it in drawing mode) stays outside the area compared.
    const auto parkPointer = [&] {
        probe.xdotool({ QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300") });
        X11Test::movePointerBy(1, 1);
        QuorlinTest::waitUntil([] { return false; }, 500);
    };
    parkPointer();
    // The deck's page fills the display behind the canvas (a 4:3 page in the middle), under the
    // canvas's light tint.
    const auto showsPage = [&] {
        const QColor shown = screenArea(area).pixelColor(10, 10);
        return std::abs(shown.red() - 250) < 24 && std::abs(shown.green() - 240) < 24
            && std::abs(shown.blue() - 200) < 24;
    };
    ASSERT_TRUE(QuorlinTest::waitUntil(showsPage))
        << "the slide is not behind the ink: " << qPrintable(screenArea(area).pixelColor(10, 10).name());
    const QImage clean = screenArea(area);
    ASSERT_TRUE(probe.drag(QPoint(650, 420), QPoint(1100, 600), 16));
    parkPointer();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return differingPixels(screenArea(area), clean) > 200; }))
        << "no ink showed up";
    const QImage inked = screenArea(area);
    const QRgb ink = dominantChange(clean, inked);
    ASSERT_GT(pixelsOfColour(inked, ink), 200);

    // A PowerPoint deck handed over by a second launch: asked first, converted, the ink is gone.
    RunningApp second(environment, { pptx });
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(second.log());
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Replace the current slide deck?"), 0)) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            return app.log().contains(
                QStringLiteral("Quorlin: loadSlideDeck applied url=%1 pageCount=2 mode=draw").arg(quorlinQuoted(pptx)));
        },
        150000))
        << qPrintable(app.log());
    parkPointer();
    // The new deck's page shows, without the first deck's ink.
    EXPECT_TRUE(QuorlinTest::waitUntil([&] {
        const QImage now = screenArea(area);
        return differingPixels(now, clean) > 1000 && pixelsOfColour(now, ink) < 50;
    })) << "the first deck's ink is still on the screen: "
        << pixelsOfColour(screenArea(area), ink) << " ink pixels";
    if (qEnvironmentVariableIsSet("QUORLIN_TEST_SAVE_SCREENS")) {
        clean.save(QStringLiteral("/tmp/i26-clean.png"));
        screenArea(area).save(QStringLiteral("/tmp/i26-after.png"));
    }

    // A broken file: an alert, and the converted deck comes back.
    RunningApp third(environment, { broken });
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(third.process().waitForFinished(applicationExitCeilingMs)) << qPrintable(third.log());
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Replace the current slide deck?"), 1)) << qPrintable(app.log());
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Couldn't open slide deck"), 0)) << qPrintable(app.log());
    ASSERT_TRUE(
        QuorlinTest::waitUntil([&] {
            return app.log().contains(
                QStringLiteral("Quorlin: loadSlideDeck restored previous deck after failure current=%1")
                    .arg(quorlinQuoted(pptx)));
        }))
        << qPrintable(app.log());
    EXPECT_EQ(app.process().state(), QProcess::Running);
}
