// Permanent mirror and extend switches and the system mirroring check, over a scripted display
// configuration: which calls they make, what they log, and that a switch that cannot be made whole
// leaves the arrangement as it was.
#include <QuorlinLectureKit/Displays/DisplayArrangementController.h>
#include <QuorlinLectureKit/Displays/DisplayMirroringStatus.h>

#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinPlatform/Display/FakeDisplayConfigurator.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace {

constexpr quint32 external = 7;
constexpr quint32 laptop = 3;
constexpr quint32 projector = 9;

OnlineDisplay display(quint32 id, QRect rect, bool builtIn = false, bool primary = false)
{
    OnlineDisplay d;
    d.id = id;
    d.name = QStringLiteral("OUT-%1").arg(id);
    d.rect = rect;
    d.builtIn = builtIn;
    d.primary = primary;
    return d;
}

// Installs a fake configuration for the test and collects the log lines.
class Arrangement : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeDisplayConfigurator>();
        configurator = fake.get();
        DisplayConfigurator::setShared(std::move(fake));
        previousSink = setQuorlinLogSink([this](const QString& line) { log.append(line); });
    }
    void TearDown() override
    {
        setQuorlinLogSink(previousSink);
        DisplayConfigurator::setShared(nullptr);
    }
    // An external display listed first, then the laptop panel beside it.
    void externalAndLaptop()
    {
        configurator->displays = { display(external, QRect(0, 0, 1920, 1080), false, true),
            display(laptop, QRect(1920, 0, 1920, 1080), true) };
    }

    FakeDisplayConfigurator* configurator = nullptr;
    QStringList log;
    QuorlinLogSink previousSink;
};

} // namespace

TEST_F(Arrangement, SingleDisplayIsANoOpEitherWay)
{
    EXPECT_EQ(DisplayArrangementController::allOnlineDisplayIDs(), QList<quint32>({ 1 }));
    EXPECT_FALSE(DisplayArrangementController::isMultiDisplay());
    EXPECT_FALSE(DisplayMirroringStatus::isActive());
    EXPECT_FALSE(DisplayArrangementController::enableMirrorToBuiltIn());
    EXPECT_FALSE(DisplayArrangementController::disableMirroring());
    EXPECT_EQ(log,
        QStringList({ "[DisplayArrangement] enableMirror: online displays = [1]",
            "[DisplayArrangement] enableMirror: single display - no-op",
            "[DisplayArrangement] disableMirroring: online displays = [1]",
            "[DisplayArrangement] disableMirroring: single display - no-op" }));
    EXPECT_TRUE(configurator->calls.isEmpty()) << "no configuration for one display";
}

TEST_F(Arrangement, MirrorToTheBuiltInDisplayAndBackRestoresThePlaces)
{
    externalAndLaptop();
    const QList<OnlineDisplay> before = configurator->displays;
    EXPECT_TRUE(DisplayArrangementController::isMultiDisplay());
    EXPECT_FALSE(DisplayMirroringStatus::isActive());

    // The laptop panel is the master although it is listed second.
    EXPECT_TRUE(DisplayArrangementController::enableMirrorToBuiltIn());
    EXPECT_EQ(configurator->calls, QStringList({ "begin", "mirror 7 of 3", "complete" }));
    EXPECT_EQ(log,
        QStringList({ "[DisplayArrangement] enableMirror: online displays = [7, 3]",
            "[DisplayArrangement] enableMirror: success" }));
    EXPECT_TRUE(DisplayMirroringStatus::isActive());

    // A second switch finds everything mirrored and configures nothing.
    configurator->calls.clear();
    log.clear();
    EXPECT_TRUE(DisplayArrangementController::enableMirrorToBuiltIn());
    EXPECT_TRUE(configurator->calls.isEmpty());
    EXPECT_EQ(log.last(), "[DisplayArrangement] enableMirror: already mirrored");

    // Extending configures every display as a mirror of none and puts the external one back.
    configurator->calls.clear();
    log.clear();
    EXPECT_TRUE(DisplayArrangementController::disableMirroring());
    EXPECT_EQ(configurator->calls, QStringList({ "begin", "mirror 7 of 0", "mirror 3 of 0", "complete" }));
    EXPECT_EQ(log,
        QStringList({ "[DisplayArrangement] disableMirroring: online displays = [7, 3]",
            "[DisplayArrangement] disableMirroring: success" }));
    EXPECT_EQ(configurator->displays, before);
    EXPECT_FALSE(DisplayMirroringStatus::isActive());

    configurator->calls.clear();
    log.clear();
    EXPECT_TRUE(DisplayArrangementController::disableMirroring());
    EXPECT_TRUE(configurator->calls.isEmpty());
    EXPECT_EQ(log.last(), "[DisplayArrangement] disableMirroring: already extended");
}

TEST_F(Arrangement, WithoutABuiltInDisplayTheFirstIsTheMaster)
{
    configurator->displays = { display(external, QRect(0, 0, 1920, 1080), false, true),
        display(projector, QRect(1920, 0, 1280, 720)), display(laptop, QRect(3200, 0, 1024, 768)) };
    EXPECT_TRUE(DisplayArrangementController::enableMirrorToBuiltIn());
    EXPECT_EQ(configurator->calls, QStringList({ "begin", "mirror 9 of 7", "mirror 3 of 7", "complete" }));
}

TEST_F(Arrangement, FailuresLeaveTheArrangementAsItWas)
{
    struct Case {
        const char* name;
        DisplayConfigurationError beginError;
        QHash<quint32, DisplayConfigurationError> configureErrors;
        DisplayConfigurationError completeError;
        QStringList calls;
        QStringList logTail;
    };
    const Case cases[] = {
        { "begin fails", DisplayConfigurationError::noConnection, {}, DisplayConfigurationError::none, { "begin" },
            { "[DisplayArrangement] enableMirror: begin configuration failed (1002)" } },
        // One slave that cannot follow: the other is not mirrored alone, nothing is applied.
        { "a slave fails", DisplayConfigurationError::none, { { projector, DisplayConfigurationError::rangeCheck } },
            DisplayConfigurationError::none, { "begin", "mirror 7 of 3", "mirror 9 of 3", "cancel" },
            { "[DisplayArrangement] configureDisplayMirror failed for slave=9 err=1007",
                "[DisplayArrangement] enableMirror: cancelled - arrangement unchanged" } },
        { "complete fails", DisplayConfigurationError::none, {}, DisplayConfigurationError::failure,
            { "begin", "mirror 7 of 3", "mirror 9 of 3", "complete", "cancel" },
            { "[DisplayArrangement] enableMirror: complete configuration failed (1000)" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        externalAndLaptop();
        configurator->displays.append(display(projector, QRect(3840, 0, 1280, 720)));
        const QList<OnlineDisplay> before = configurator->displays;
        configurator->calls.clear();
        log.clear();
        configurator->beginError = c.beginError;
        configurator->configureErrors = c.configureErrors;
        configurator->completeError = c.completeError;

        EXPECT_FALSE(DisplayArrangementController::enableMirrorToBuiltIn());
        EXPECT_EQ(configurator->calls, c.calls);
        EXPECT_EQ(log.mid(log.size() - c.logTail.size()), c.logTail);
        EXPECT_EQ(configurator->displays, before);
        EXPECT_FALSE(DisplayMirroringStatus::isActive());
    }
}

TEST_F(Arrangement, ExtendingFailuresKeepTheMirror)
{
    externalAndLaptop();
    ASSERT_TRUE(DisplayArrangementController::enableMirrorToBuiltIn());
    const QList<OnlineDisplay> mirrored = configurator->displays;

    configurator->calls.clear();
    log.clear();
    configurator->configureErrors = { { external, DisplayConfigurationError::notSupported } };
    EXPECT_FALSE(DisplayArrangementController::disableMirroring());
    EXPECT_EQ(configurator->calls, QStringList({ "begin", "mirror 7 of 0", "mirror 3 of 0", "cancel" }));
    EXPECT_EQ(log.mid(1),
        QStringList({ "[DisplayArrangement] configureDisplayMirror failed for displayID=7 err=1006",
            "[DisplayArrangement] disableMirroring: cancelled - arrangement unchanged" }));
    EXPECT_EQ(configurator->displays, mirrored);

    configurator->configureErrors.clear();
    configurator->completeError = DisplayConfigurationError::failure;
    log.clear();
    EXPECT_FALSE(DisplayArrangementController::disableMirroring());
    EXPECT_EQ(log.last(), "[DisplayArrangement] disableMirroring: complete configuration failed (1000) - cancelling");
    EXPECT_TRUE(DisplayMirroringStatus::isActive());

    log.clear();
    configurator->completeError = DisplayConfigurationError::none;
    configurator->beginError = DisplayConfigurationError::noConnection;
    EXPECT_FALSE(DisplayArrangementController::disableMirroring());
    EXPECT_EQ(log.last(), "[DisplayArrangement] disableMirroring: begin configuration failed (1002)");
}

TEST_F(Arrangement, SystemDisplaySettingsOnlyLog)
{
    DisplayMirroringStatus::openSystemDisplaySettings();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith("[DisplayArrangement] openSystemDisplaySettings:"));
}

TEST(DisplayArrangementController, ExternalOrSecondaryScreen)
{
    struct Case {
        const char* name;
        QList<DisplayRoleCandidate> screens;
        std::optional<qsizetype> expected;
    };
    const Case cases[] = {
        { "no screens", {}, std::nullopt },
        { "one screen", { { 1, false } }, 0 },
        { "built-in first", { { 1, true }, { 2, false } }, 1 },
        { "built-in second", { { 2, false }, { 1, true } }, 0 },
        { "only the built-in", { { 1, true } }, 0 },
        { "no built-in", { { 4, false }, { 5, false } }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DisplayArrangementController::externalOrSecondaryIndex(c.screens), c.expected);
    }
}
