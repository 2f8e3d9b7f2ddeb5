// Slide decks end to end, as a user opens them: a deck named on the command line, another handed
// over by a second launch (a PowerPoint deck that LibreOffice converts), a broken one after it.
#include "../App/DesktopProbe.h"

#include "DeckFixtures.h"
#include "TestEnvironment.h"
#include <X11TestInput.h>

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>

namespace {

const QString binaryPath = RunningApp::binaryPath();
constexpr int returnKey = 36;

QImage screenArea(const QRect& area)
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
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
    ASSERT_TRUE(QFileInfo(binaryPath).isExecutable()) << qPrintable(binaryPath);
    ASSERT_TRUE(runningInstances(binaryPath).isEmpty()) << "an earlier instance still runs";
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
    ASSERT_TRUE(
        DeckFixtures::makePptxWithNotes(pptx, 2, QDir::temp().filePath(QStringLiteral("quorlin-test-office-profile"))));

    const QProcessEnvironment environment = home.environment();

    // A deck named at launch opens into drawing mode.
    RunningApp app(environment, { pdf });
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            return app.log().contains(
                QStringLiteral("Quorlin: loadSlideDeck applied url=%1 pageCount=3 mode=draw").arg(quorlinQuoted(pdf)));
        },
        30000))
        << qPrintable(app.log());

    // The teacher writes on the first slide.
    const QRect area(600, 380, 560, 260);
    // The pointer (and the halo that follows it in drawing mode) stays outside the area compared.
    const auto parkPointer = [&] {
        probe.xdotool({ QStringLiteral("mousemove"), QStringLiteral("300"), QStringLiteral("300") });
        X11Test::movePointerBy(1, 1);
        QuorlinTest::waitUntil([] { return false; }, 500);
    };
    parkPointer();
    const QImage clean = screenArea(area);
    ASSERT_TRUE(probe.drag(QPoint(650, 420), QPoint(1100, 600), 16));
    parkPointer();
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return differingPixels(screenArea(area), clean) > 200; }, 5000))
        << "no ink showed up";

    // A PowerPoint deck handed over by a second launch: asked first, converted, the ink is gone.
    RunningApp second(environment, { pptx });
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.process().waitForFinished(15000));
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Replace the current slide deck?"), 0)) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            return app.log().contains(
                QStringLiteral("Quorlin: loadSlideDeck applied url=%1 pageCount=2 mode=draw").arg(quorlinQuoted(pptx)));
        },
        150000))
        << qPrintable(app.log());
    parkPointer();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return differingPixels(screenArea(area), clean) < 50; }, 5000))
        << "the first deck's ink is still on the screen: " << differingPixels(screenArea(area), clean)
        << " pixels differ";
    if (qEnvironmentVariableIsSet("QUORLIN_TEST_SAVE_SCREENS")) {
        clean.save(QStringLiteral("/tmp/i26-clean.png"));
        screenArea(area).save(QStringLiteral("/tmp/i26-after.png"));
    }

    // A broken file: an alert, and the converted deck comes back.
    RunningApp third(environment, { broken });
    ASSERT_TRUE(third.started());
    ASSERT_TRUE(third.process().waitForFinished(15000));
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Replace the current slide deck?"), 1)) << qPrintable(app.log());
    ASSERT_TRUE(answerAlert(app, QStringLiteral("Couldn't open slide deck"), 0)) << qPrintable(app.log());
    ASSERT_TRUE(QuorlinTest::waitUntil(
        [&] {
            return app.log().contains(
                QStringLiteral("Quorlin: loadSlideDeck restored previous deck after failure current=%1")
                    .arg(quorlinQuoted(pptx)));
        },
        20000))
        << qPrintable(app.log());
    EXPECT_EQ(app.process().state(), QProcess::Running);
}
