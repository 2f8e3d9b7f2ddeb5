#include "LoopbackHttpServer.h"

#include <QuorlinCore/Build/BuildInformation.h>
#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Update/UpdateChecker.h>
#include <QuorlinPlatform/Desktop/FakeDesktopService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr double startOfTest = 1'700'000'000.0;

QJsonObject manifestObject()
{
    return QJsonObject {
        {QStringLiteral("channel"), QStringLiteral("beta")},
        {QStringLiteral("version"), QStringLiteral("1.3.0")},
        {QStringLiteral("build"), QStringLiteral("57")},
        {QStringLiteral("publishedAt"), QStringLiteral("2024-05-01")},
        {QStringLiteral("releaseNotes"), QJsonArray {QStringLiteral("Faster capture"), QStringLiteral("New pens")}},
        {QStringLiteral("pageUrl"), QStringLiteral("https://example.org/quorlin/1.3.0")},
        {QStringLiteral("downloadUrl"), QStringLiteral("https://example.org/quorlin/1.3.0.tar.gz")},
    };
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

class UpdateCheckerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        forgetStoredState();
        ASSERT_TRUE(server.isListening());
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::updateManifestURLKey),
            server.url(QStringLiteral("/quorlin/releases/beta.json")).toString());
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::versionKey), QStringLiteral("1.2.0"));
        BuildInformation::setOverride(QString::fromLatin1(BuildInformation::buildNumberKey), QStringLiteral("40"));
        auto desktopFake = std::make_unique<FakeDesktopService>();
        desktop = desktopFake.get();
        DesktopService::setShared(std::move(desktopFake));

        checker.setClock([this] { return clock; });
        checker.setAlertPresenter([this](const QuorlinAlert& alert) {
            alerts.append(alert);
            return answer;
        });
    }

    void TearDown() override
    {
        BuildInformation::resetOverrides();
        DesktopService::setShared(nullptr);
        forgetStoredState();
    }

    // The time of the latest check and a skipped release live in the process's settings store;
    // each case starts without them, whatever ran before it in the same process.
    static void forgetStoredState()
    {
        UserDefaults::standard().remove(QString::fromLatin1(UpdateChecker::lastCheckKey));
        UserDefaults::standard().remove(QString::fromLatin1(UpdateChecker::skippedVersionKey));
    }

    // Runs one check and waits for the server's answer to be handled.
    void runAndWait(const std::function<void()>& check)
    {
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        check();
        if (finished.isEmpty()) {
            ASSERT_TRUE(finished.wait(QuorlinTest::loadedMachineCeilingMs));
        }
    }

    LoopbackHttpServer server;
    UpdateChecker checker;
    FakeDesktopService* desktop = nullptr;
    QList<QuorlinAlert> alerts;
    int answer = QuorlinAlert::secondButtonReturn;
    double clock = startOfTest;
};

}  // namespace

TEST_F(UpdateCheckerTest, SendsAJsonGetWithItsOwnUserAgentAndRecordsTheTime)
{
    server.respond(404, {});
    runAndWait([&] { checker.checkForUpdatesManual(); });

    ASSERT_EQ(server.requests.size(), 1);
    const auto& request = server.requests.first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/quorlin/releases/beta.json");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(request.headers.value("user-agent"), "Quorlin-UpdateChecker");
    EXPECT_EQ(UserDefaults::standard().value(QString::fromLatin1(UpdateChecker::lastCheckKey)).toDouble(), startOfTest);
}

TEST_F(UpdateCheckerTest, ManualOutcomesEachEndInTheirAlert)
{
    QJsonObject noNotes = manifestObject();
    noNotes.remove(QStringLiteral("releaseNotes"));
    QJsonObject sameBuild = manifestObject();
    sameBuild[QStringLiteral("version")] = QStringLiteral("1.2");
    sameBuild[QStringLiteral("build")] = QStringLiteral("40");
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString title;
        QString textContains;
    };
    const Case cases[] = {
        {"no release published", 404, {}, QStringLiteral("You're up to date"),
            QStringLiteral("Quorlin 1.2.0 (40) is the latest version.")},
        {"same version and build", 200, json(sameBuild), QStringLiteral("You're up to date"), {}},
        {"missing release notes", 200, json(noNotes), QStringLiteral("Update check failed"),
            QStringLiteral("releaseNotes")},
        {"not json", 200, "<html>", QStringLiteral("Update check failed"), QStringLiteral("JSON")},
        {"server error", 500, "oops", QStringLiteral("Update check failed"), QStringLiteral("Server error (HTTP 500)")},
        {"success without a body", 200, {}, QStringLiteral("Update check failed"),
            QStringLiteral("Server error (HTTP 200)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        server.respond(c.status, c.body);
        runAndWait([&] { checker.checkForUpdatesManual(); });
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].title, c.title);
        EXPECT_TRUE(alerts[0].text.contains(c.textContains)) << alerts[0].text.toStdString();
        EXPECT_FALSE(checker.hasAvailableUpdate());
    }
}

TEST_F(UpdateCheckerTest, NewerReleaseIsAnnouncedWithItsFirstTenNotesAsBullets)
{
    QJsonObject object = manifestObject();
    QJsonArray notes;
    for (int i = 1; i <= 11; ++i)
        notes.append(QStringLiteral("Note %1").arg(i));
    object[QStringLiteral("releaseNotes")] = notes;
    object[QStringLiteral("statusLabel")] = QStringLiteral("Recommended");
    server.respond(200, json(object));

    runAndWait([&] { checker.checkForUpdatesManual(); });

    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("A new BETA version is available: Quorlin 1.3.0"));
    QString expected = QStringLiteral("Current 1.2.0 (40) → Latest 1.3.0 (57)\nRecommended\nPublished: 2024-05-01\n\n");
    for (int i = 1; i <= 10; ++i)
        expected += QStringLiteral("• Note %1%2").arg(i).arg(i < 10 ? QStringLiteral("\n") : QString());
    EXPECT_EQ(alerts[0].text, expected);
    EXPECT_EQ(alerts[0].buttons, (QStringList {QStringLiteral("Download"), QStringLiteral("Later")}));
    EXPECT_TRUE(checker.hasAvailableUpdate());
}

TEST_F(UpdateCheckerTest, DownloadOpensThePageAndLaterKeepsTheBadge)
{
    server.respond(200, json(manifestObject()));
    answer = QuorlinAlert::firstButtonReturn;
    runAndWait([&] { checker.checkForUpdatesManual(); });
    ASSERT_EQ(desktop->openedUrls.size(), 1);
    EXPECT_EQ(desktop->openedUrls[0], QUrl(QStringLiteral("https://example.org/quorlin/1.3.0")));
    EXPECT_TRUE(checker.hasAvailableUpdate());

    // The badge opens the known page without asking the server again.
    checker.openAvailableUpdateOrCheck();
    EXPECT_EQ(desktop->openedUrls.size(), 2);
    EXPECT_EQ(server.requests.size(), 1);
}

TEST_F(UpdateCheckerTest, SkippedPaddedReleaseStaysSilentOnLaterAutomaticChecks)
{
    QJsonObject padded = manifestObject();
    padded[QStringLiteral("version")] = QStringLiteral(" 1.3.0 ");
    padded[QStringLiteral("build")] = QStringLiteral("57\n");
    server.respond(200, json(padded));

    answer = QuorlinAlert::thirdButtonReturn;
    runAndWait([&] { checker.checkIfNeeded(); });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].buttons.value(2), QStringLiteral("Skip This Version"));
    EXPECT_EQ(UserDefaults::standard().value(QString::fromLatin1(UpdateChecker::skippedVersionKey)).toString(),
        QStringLiteral("1.3.0+57"));
    EXPECT_FALSE(checker.hasAvailableUpdate());

    // A day later the automatic check asks again and stays silent.
    clock += UpdateChecker::minimumCheckInterval;
    runAndWait([&] { checker.checkIfNeeded(); });
    EXPECT_EQ(server.requests.size(), 2);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_FALSE(checker.hasAvailableUpdate());

    // A manual check still announces it, without the skip button.
    answer = QuorlinAlert::secondButtonReturn;
    runAndWait([&] { checker.checkForUpdatesManual(); });
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[1].buttons.size(), 2);
    EXPECT_TRUE(checker.hasAvailableUpdate());
}

TEST_F(UpdateCheckerTest, PageThatIsNotHttpsMakesTheManifestInvalid)
{
    for (const char* page : {"http://example.org/quorlin", "file:///etc/passwd", "javascript:alert(1)"}) {
        SCOPED_TRACE(page);
        QJsonObject object = manifestObject();
        object[QStringLiteral("pageUrl")] = QString::fromLatin1(page);
        server.respond(200, json(object));

        alerts.clear();
        runAndWait([&] { checker.checkForUpdatesManual(); });
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].title, QStringLiteral("Update check failed"));
        EXPECT_TRUE(alerts[0].text.contains(QStringLiteral("https"))) << alerts[0].text.toStdString();

        alerts.clear();
        clock += UpdateChecker::minimumCheckInterval;
        runAndWait([&] { checker.checkIfNeeded(); });
        EXPECT_TRUE(alerts.isEmpty());
        EXPECT_FALSE(checker.hasAvailableUpdate());
    }
    checker.openAvailableUpdateOrCheck();
    EXPECT_TRUE(desktop->openedUrls.isEmpty());
}

TEST_F(UpdateCheckerTest, AutomaticCheckRunsOnceADay)
{
    const QString key = QString::fromLatin1(UpdateChecker::lastCheckKey);
    server.respond(404, {});
    struct Case {
        double lastCheck;
        bool runs;
    };
    const Case cases[] = {
        {startOfTest - 86399, false}, {startOfTest - 86400, true},
        {startOfTest + 3600, false},  // a stored time in the future
    };
    for (const Case& c : cases) {
        UserDefaults::standard().setValue(key, c.lastCheck);
        if (c.runs)
            runAndWait([&] { checker.checkIfNeeded(); });
        else
            checker.checkIfNeeded();
        EXPECT_EQ(UserDefaults::standard().value(key).toDouble(), c.runs ? startOfTest : c.lastCheck);
    }
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(UpdateCheckerTest, StartSchedulesTheFirstCheckAfterFiveSecondsThenEverySixHours)
{
    server.respond(404, {});
    checker.start();
    checker.start();  // a second start replaces the timers instead of adding more
    ASSERT_TRUE(checker.firstCheckTimer() && checker.periodicTimer());
    EXPECT_TRUE(checker.firstCheckTimer()->isSingleShot());
    EXPECT_EQ(checker.firstCheckTimer()->interval(), 5000);
    EXPECT_EQ(checker.periodicTimer()->interval(), 21600 * 1000);
    EXPECT_EQ(checker.findChildren<QTimer*>().size(), 2);

    // Both lead to the once-a-day test: with no check stored, it asks the server.
    runAndWait([&] { QMetaObject::invokeMethod(checker.firstCheckTimer(), "timeout", Qt::DirectConnection); });
    EXPECT_EQ(server.requests.size(), 1);

    checker.stop();
    EXPECT_EQ(checker.periodicTimer(), nullptr);
}

TEST_F(UpdateCheckerTest, WithoutAnAddressAutomaticChecksLeaveNoTraceAndManualOnesSaySo)
{
    BuildInformation::setOverride(QString::fromLatin1(BuildInformation::updateManifestURLKey), QStringLiteral("  "));
    BuildInformation::setOverride(QString::fromLatin1(BuildInformation::releaseHostKey), QString());
    checker.checkIfNeeded();
    EXPECT_FALSE(UserDefaults::standard().contains(QString::fromLatin1(UpdateChecker::lastCheckKey)));
    EXPECT_TRUE(alerts.isEmpty());

    // Nothing failed: the answer is an information naming the installed version, not a failure.
    checker.checkForUpdatesManual();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].title, QStringLiteral("Quorlin 1.2.0 (40) is installed"));
    EXPECT_EQ(alerts[0].text,
        QStringLiteral("This copy of Quorlin gets its updates from the package source it was installed from."));
    EXPECT_EQ(alerts[0].style, QuorlinAlert::Style::informational);
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateCheckerTest, AnswerThatIsNotHttpIsAnInvalidResponse)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("beta.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json(manifestObject()));
    file.close();
    BuildInformation::setOverride(
        QString::fromLatin1(BuildInformation::updateManifestURLKey), QUrl::fromLocalFile(file.fileName()).toString());

    runAndWait([&] { checker.checkForUpdatesManual(); });
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0].text, QStringLiteral("Invalid response."));
}

TEST_F(UpdateCheckerTest, DefaultAlertsGoThroughTheModalRouter)
{
    checker.setAlertPresenter(nullptr);
    QString seenTitle;
    QString seenText;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        seenTitle = box.text();
        seenText = box.informativeText();
        return QuorlinAlert::firstButtonReturn;
    });
    server.respond(404, {});
    runAndWait([&] { checker.checkForUpdatesManual(); });
    QuorlinModalRouter::setRunAlert(nullptr);
    EXPECT_EQ(seenTitle, QStringLiteral("You're up to date"));
    EXPECT_EQ(seenText, QStringLiteral("Quorlin 1.2.0 (40) is the latest version."));
}

TEST(UpdateCheckerAddress, ComesFromTheBuildOverrideOrTheReleaseHostAndChannel)
{
    const QString manifestKey = QString::fromLatin1(BuildInformation::updateManifestURLKey);
    const QString hostKey = QString::fromLatin1(BuildInformation::releaseHostKey);
    const QString channelKey = QString::fromLatin1(BuildInformation::updateChannelKey);
    struct Case {
        QVariant manifest;
        QVariant host;
        QVariant channel;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {QString(), QStringLiteral("releases.example.org"), QStringLiteral(" Stable\n"),
            QStringLiteral("https://releases.example.org/quorlin/releases/stable.json")},
        {QString(), QStringLiteral("releases.example.org"), QVariant(),
            QStringLiteral("https://releases.example.org/quorlin/releases/beta.json")},
        {QStringLiteral("https://mirror.example.net/q.json"), QStringLiteral("releases.example.org"), QVariant(),
            QStringLiteral("https://mirror.example.net/q.json")},
        {QStringLiteral("   "), QString(), QVariant(), std::nullopt},
        {QVariant(42), QStringLiteral(" "), QStringLiteral("beta"), std::nullopt},
    };
    for (const Case& c : cases) {
        BuildInformation::setOverride(manifestKey, c.manifest);
        BuildInformation::setOverride(hostKey, c.host);
        BuildInformation::setOverride(channelKey, c.channel);
        const auto url = UpdateChecker::manifestURL();
        ASSERT_EQ(url.has_value(), c.expected.has_value());
        if (url) {
            EXPECT_EQ(url->toString(), *c.expected);
        }
    }
    BuildInformation::resetOverrides();
}

TEST(UpdateCheckerVersions, CompareAsTheReleaseRulesSay)
{
    struct Case {
        const char* a;
        const char* b;
        bool newer;
    };
    const Case cases[] = {
        {"1.10", "1.9", true}, {"1.9", "1.10", false}, {"1.2.1", "1.2", true}, {"1.2", "1.2.0", false},
        {"1.2.0", "1.2", false}, {"2.0-beta", "1.9", true},  // reads as 2
        {"1.2.3-beta", "1.2", false},  // reads as 1.2
        {"+2", "1", true}, {"1.-1", "1", false}, {"beta", "alpha", true},  // no numeric piece: whole texts compared
        {"build10", "build9", true},  // digit runs by value
        {"1..2", "1.1", true},  // empty pieces dropped
        {"99999999999999999999", "1", true},  // out of range: no piece, so the whole texts decide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UpdateChecker::isVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.newer);
    }
    EXPECT_GT(UpdateChecker::compareNumerically(QStringLiteral("100"), QStringLiteral("99")), 0);
    EXPECT_EQ(UpdateChecker::compareNumerically(QStringLiteral("007"), QStringLiteral("7")), 0);
}

TEST_F(UpdateCheckerTest, HostileServerCannotFillMemoryHoldTheCheckOrRedirectIt)
{
    checker.setCheckDeadlineMs(1500);
    const QByteArray manifest = json(manifestObject());
    const QByteArray oversized = QByteArray(UpdateChecker::maximumManifestBytes + 1, ' ') + manifest;
    const auto headers = [](qint64 length, const QByteArray& extra = {}) {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n" + extra
            + (length >= 0 ? "Content-Length: " + QByteArray::number(length) + "\r\n" : QByteArray())
            + "Connection: close\r\n\r\n";
    };
    const QString invalid = QStringLiteral("Invalid response.");
    const QString late = QStringLiteral("The update server did not answer in time.");
    const QString redirected = QStringLiteral("The server redirected to an address that is not allowed.");
    struct Case {
        const char* name;
        std::function<void(QTcpSocket*)> answer;
        QString text;
    };
    const Case cases[] = {
        {"body over the cap, announced", [&](QTcpSocket* s) { s->write(headers(oversized.size()) + oversized); },
            invalid},
        {"body over the cap, length not announced",
            [&](QTcpSocket* s) {
                s->write(headers(-1) + oversized);
                s->disconnectFromHost();
            },
            invalid},
        {"announced length far beyond the cap, body never sent",
            [&](QTcpSocket* s) { s->write(headers(100'000'000) + "{"); }, invalid},
        {"one byte at a time, never done",
            [&](QTcpSocket* s) {
                s->write(headers(manifest.size() + 1000));
                auto* drip = new QTimer(s);
                QObject::connect(drip, &QTimer::timeout, s, [s] { s->write(" "); });
                drip->start(50);
            },
            late},
        {"redirect to another host",
            [&](QTcpSocket* s) {
                s->write("HTTP/1.1 302 Found\r\nLocation: http://localhost:" + QByteArray::number(server.port())
                    + "/elsewhere.json\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            },
            redirected},
        {"redirect to plain http on the same host",
            [&](QTcpSocket* s) {
                s->write("HTTP/1.1 301 Moved\r\nLocation: /quorlin/releases/other.json\r\nContent-Length: 0\r\n"
                         "Connection: close\r\n\r\n");
            },
            redirected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        alerts.clear();
        server.requests.clear();
        server.respondWith(c.answer);
        runAndWait([&] { checker.checkForUpdatesManual(); });
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].title, QStringLiteral("Update check failed"));
        EXPECT_EQ(alerts[0].text, c.text);
        EXPECT_FALSE(checker.hasAvailableUpdate());
        // Nothing followed the redirect.
        EXPECT_EQ(server.requests.size(), 1);
    }
}

TEST_F(UpdateCheckerTest, LongReleaseNotesAreCutForTheAlert)
{
    QJsonObject object = manifestObject();
    object[QStringLiteral("releaseNotes")] = QJsonArray {QStringLiteral("n").repeated(100'000), QStringLiteral("x")};
    server.respond(200, json(object));
    runAndWait([&] { checker.checkForUpdatesManual(); });
    ASSERT_EQ(alerts.size(), 1);
    const QString& text = alerts[0].text;
    const qsizetype notes = text.indexOf(QStringLiteral("• "));
    ASSERT_GE(notes, 0);
    EXPECT_EQ(text.size() - notes, UpdateChecker::maximumNotesCharacters + 1);
    EXPECT_TRUE(text.endsWith(QChar(0x2026)));
    EXPECT_TRUE(checker.hasAvailableUpdate());
}

TEST(UpdateCheckerRedirects, OnlyToHttpsOnTheHostThatWasAsked)
{
    const QUrl asked(QStringLiteral("https://releases.example.org/quorlin/releases/beta.json"));
    struct Case {
        const char* target;
        bool allowed;
    };
    const Case cases[] = {
        {"https://releases.example.org/quorlin/releases/beta-2.json", true},
        {"/quorlin/other.json", true},
        {"https://RELEASES.example.org/x.json", true},
        {"http://releases.example.org/x.json", false},
        {"https://evil.example.net/x.json", false},
        {"https://releases.example.org.evil.net/x.json", false},
        {"file:///etc/passwd", false},
        {"ftp://releases.example.org/x.json", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_EQ(UpdateChecker::isAllowedRedirect(asked, QUrl(QString::fromLatin1(c.target))), c.allowed);
    }
    // A plain-http address asked (a test server) still never redirects to plain http.
    EXPECT_FALSE(UpdateChecker::isAllowedRedirect(
        QUrl(QStringLiteral("http://127.0.0.1:8000/a.json")), QUrl(QStringLiteral("/b.json"))));
}
