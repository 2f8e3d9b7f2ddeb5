#include <QuorlinApp/App/ApplicationRelauncher.h>
#include <QuorlinApp/App/QuorlinApp.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

struct RelaunchFixture {
    QStringList steps;
    QString program;
    QStringList arguments;
    bool startSucceeds = true;

    RelaunchFixture()
    {
        ApplicationRelauncher::Hooks& hooks = ApplicationRelauncher::shared().hooks();
        hooks.stopListening = [this] { steps << "stop"; };
        hooks.resumeListening = [this] { steps << "resume"; };
        hooks.start = [this](const QString& p, const QStringList& a, QString* error) {
            steps << "start";
            program = p;
            arguments = a;
            if (!startSucceeds)
                *error = QStringLiteral("no such file");
            return startSucceeds;
        };
        hooks.quit = [this] { steps << "quit"; };
    }
    ~RelaunchFixture() { ApplicationRelauncher::shared().resetHooks(); }
};

} // namespace

TEST(ApplicationRelauncher, StartsItselfWithItsPidAfterReleasingTheChannelThenQuits)
{
    RelaunchFixture fixture;
    ASSERT_TRUE(ApplicationRelauncher::shared().relaunch());
    EXPECT_EQ(fixture.steps, (QStringList { "stop", "start" }));
    EXPECT_EQ(fixture.program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(
        fixture.arguments, (QStringList { "--relaunch-after", QString::number(QCoreApplication::applicationPid()) }));
    ASSERT_TRUE(QuorlinTest::waitUntil([&] { return fixture.steps.size() == 3; }));
    EXPECT_EQ(fixture.steps.last(), QStringLiteral("quit"));
}

TEST(ApplicationRelauncher, AFailedStartKeepsThisInstanceListening)
{
    RelaunchFixture fixture;
    fixture.startSucceeds = false;
    EXPECT_FALSE(ApplicationRelauncher::shared().relaunch());
    QElapsedTimer waited;
    waited.start();
    QuorlinTest::waitUntil([] { return false; }, 400);
    EXPECT_EQ(fixture.steps, (QStringList { "stop", "start", "resume" }));
}

TEST(ApplicationRelauncher, ThePreviousPidIsReadAndNotTakenForAFile)
{
    const struct {
        QStringList arguments;
        std::optional<qint64> pid;
    } cases[] = {
        { { "quorlin", "--relaunch-after", "4242" }, 4242 },
        { { "quorlin", "--relaunch-after" }, std::nullopt },
        { { "quorlin", "--relaunch-after", "-3" }, std::nullopt },
        { { "quorlin", "--relaunch-after", "x" }, std::nullopt },
        { { "quorlin", "deck.pdf" }, std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationRelauncher::previousPid(c.arguments), c.pid) << c.arguments.join(' ').toStdString();

    const QStringList files
        = QuorlinApp::filesFromArguments({ "quorlin", "--relaunch-after", "4242", "/tmp/deck.pdf" });
    EXPECT_EQ(files, QStringList { "/tmp/deck.pdf" });
}

TEST(ApplicationRelauncher, WaitsForAProcessToEnd)
{
    QProcess child;
    child.start(QStringLiteral("sleep"), { QStringLiteral("0.3") });
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    EXPECT_FALSE(ApplicationRelauncher::waitForExit(pid, 50));
    // The child ends (a zombie until collected), which counts as ended.
    EXPECT_TRUE(ApplicationRelauncher::waitForExit(pid, QuorlinTest::loadedMachineCeilingMs));
    child.waitForFinished();
    EXPECT_TRUE(ApplicationRelauncher::waitForExit(pid, 0));
}
