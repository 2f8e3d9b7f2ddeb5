// The mirroring check and the extend switch on a real X server whose one screen is shown as
// monitors set up with xrandr: two monitors on one area are mirrored; they are logical monitors
// without outputs of their own, so extending them fails, says so, and keeps them as they are.
#include <QuorlinLectureKit/Displays/DisplayArrangementController.h>
#include <QuorlinLectureKit/Displays/DisplayMirroringStatus.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Display/RandrDisplayConfigurator.h>

#include "SplitMonitors.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>

namespace {

bool xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

} // namespace

TEST(DisplayArrangementX11, MonitorsOnOneAreaAreMirroredAndStaySoWhenTheyCannotBeMoved)
{
    QUORLIN_REQUIRE_X11();
    DisplayConfigurator::setShared(std::make_unique<RandrDisplayConfigurator>());
    QStringList log;
    const QuorlinLogSink previous = setQuorlinLogSink([&log](const QString& line) { log.append(line); });

    EXPECT_FALSE(DisplayMirroringStatus::isActive());
    EXPECT_FALSE(DisplayArrangementController::isMultiDisplay());
    {
        X11Test::SplitMonitors split(QStringLiteral("MIRRORCHECK"));
        ASSERT_TRUE(split.isSet());
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return DisplayArrangementController::isMultiDisplay(); }));
        EXPECT_FALSE(DisplayMirroringStatus::isActive()) << "side by side";
        log.clear();
        EXPECT_TRUE(DisplayArrangementController::disableMirroring());
        EXPECT_EQ(log.last(), "[DisplayArrangement] disableMirroring: already extended");

        const QRect half = DisplayConfigurator::shared().onlineDisplays().first().rect;
        ASSERT_TRUE(xrandr({ "--delmonitor", "MIRRORCHECK-RIGHT" }));
        ASSERT_TRUE(xrandr({ "--setmonitor", "MIRRORCHECK-RIGHT",
            QStringLiteral("%1/254x%2/286+0+0").arg(half.width()).arg(half.height()), "none" }));
        ASSERT_TRUE(QuorlinTest::waitUntil([] { return DisplayMirroringStatus::isActive(); }));
        const QList<quint32> online = DisplayArrangementController::allOnlineDisplayIDs();
        ASSERT_EQ(online.size(), 2);

        log.clear();
        EXPECT_FALSE(DisplayArrangementController::disableMirroring());
        EXPECT_EQ(log,
            QStringList({ QStringLiteral("[DisplayArrangement] disableMirroring: online displays = [%1, %2]")
                              .arg(online.at(0))
                              .arg(online.at(1)),
                QStringLiteral("[DisplayArrangement] configureDisplayMirror failed for displayID=%1 err=1006")
                    .arg(online.at(1)),
                "[DisplayArrangement] disableMirroring: cancelled - arrangement unchanged" }));
        EXPECT_TRUE(DisplayMirroringStatus::isActive()) << "the monitors are as they were";
        EXPECT_EQ(DisplayArrangementController::allOnlineDisplayIDs(), online);

        log.clear();
        EXPECT_TRUE(DisplayArrangementController::enableMirrorToBuiltIn());
        EXPECT_EQ(log.last(), "[DisplayArrangement] enableMirror: already mirrored");
    }
    ASSERT_TRUE(QuorlinTest::waitUntil([] { return !DisplayArrangementController::isMultiDisplay(); }));
    setQuorlinLogSink(previous);
    DisplayConfigurator::setShared(nullptr);
}
