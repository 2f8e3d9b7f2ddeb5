#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowPlacement.h>
#include <QuorlinLectureKit/LiveShare/LiveShareWindow.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>

#include "../Controller/CountingShell.h"
#include "../Settings/SettingsHarness.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace {

TEST(WindowCommands, WebAddressesAreNormalizedToHttpWithAHost)
{
    const struct {
        const char* typed;
        const char* expected; // empty: refused
    } cases[] = {
        { "   \t\n", "" },
        { " example.org ", "https://example.org" },
        { "HTTP://Example.org/Path?q=1#Top", "http://example.org/Path?q=1#Top" },
        { "ftp://example.org", "" },
        { "https://", "" },
        { "host:8080", "https://host:8080" },
        { "javascript://alert(1)", "" },
        { "https://example.org/a b", "" },
    };
    for (const auto& c : cases) {
        const auto url = WindowCommands::normalizedWebPresentationURL(QString::fromUtf8(c.typed));
        if (QByteArray(c.expected).isEmpty()) {
            EXPECT_FALSE(url.has_value()) << c.typed << " gave " << qPrintable(url ? url->toString() : QString());
        } else {
            ASSERT_TRUE(url.has_value()) << c.typed;
            EXPECT_EQ(url->toString(), QString::fromUtf8(c.expected)) << c.typed;
        }
    }
}

TEST(WindowCommands, SessionFilesAreRecognizedByExtensionInAnyCase)
{
    for (const char* path : { "/a/s.json", "/a/S.JSON", "/a/x.quorlinsession", "/a/x.VostikSession", "/a/b.quorlinbook",
             "/a/b.vostikbook" })
        EXPECT_TRUE(WindowCommands::isSessionFile(QString::fromUtf8(path))) << path;
    for (const char* path : { "/a/deck.pdf", "/a/json", "/a/slides.key", "/a/x.json.pdf" })
        EXPECT_FALSE(WindowCommands::isSessionFile(QString::fromUtf8(path))) << path;
}

class WindowCommandsTest : public ::testing::Test {
protected:
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    CountingShell shell;
    WindowCommands commands { *settings, *settings, shell };
};

TEST_F(WindowCommandsTest, LiveShareShowsHidesAndShowsAgainAtTheSamePlace)
{
    commands.toggleLiveShareWindow();
    LiveShareWindow* window = commands.liveShareWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // 960 by 540, or as much of it as the display holds.
    const QSize room = WindowPlacement::availableArea(nullptr).size().shrunkBy(WindowPlacement::assumedDecorations());
    EXPECT_EQ(window->size(), QSize(960, 540).boundedTo(room));
    window->move(window->pos() + QPoint(37, 21));
    const QPoint moved = window->pos();

    commands.toggleLiveShareWindow();
    EXPECT_FALSE(window->isVisible());
    commands.toggleLiveShareWindow();
    EXPECT_EQ(commands.liveShareWindow(), window) << "the same window comes back";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved);
    const QImage picture = window->grab().toImage();
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(20, 20, 20)) << "no slide: the grey page (white 0.08)";
}

TEST_F(WindowCommandsTest, ASecondReplayCommandOnlyRaisesTheSameWindow)
{
    commands.openSessionReplay();
    SessionReplayWindow* window = commands.sessionReplayWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    window->move(window->pos() + QPoint(10, 10));
    const QPoint moved = window->pos();
    window->close();
    EXPECT_FALSE(window->isVisible());
    commands.openSessionReplay();
    EXPECT_EQ(commands.sessionReplayWindow(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), moved);
}

TEST_F(WindowCommandsTest, WebPresentationOpensANormalizedAddressOrToastsAnInvalidOne)
{
    QList<QUrl> opened;
    QStringList toasts;
    commands.hooks.openWebAddress = [&](const QUrl& url, const std::function<void(bool)>& done) {
        opened.append(url);
        done(true);
    };
    commands.hooks.showInvalidAddressToast = [&](const QString& text) { toasts.append(text); };

    const struct {
        const char* typed;
        bool open;
    } answers[] = { { "example.org/deck", true }, { "ftp://x", true }, { "example.org", false } };
    for (const auto& answer : answers) {
        QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
            auto* field = box.findChild<QLineEdit*>(QStringLiteral("webPresentationAddress"));
            EXPECT_NE(field, nullptr);
            if (field) {
                EXPECT_EQ(field->size(), QSize(340, 24));
                field->setText(QString::fromUtf8(answer.typed));
            }
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == (answer.open ? "Open" : "Cancel"))
                    button->click();
            }
            return 0;
        });
        commands.openWebPresentationFromPanel();
    }
    QuorlinModalRouter::setRunAlert({});
    EXPECT_EQ(shell.panelHides, 3);
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://example.org/deck") });
    EXPECT_EQ(toasts, QStringList { "Enter a valid web address." });
}

TEST_F(WindowCommandsTest, AnAddressNoProgramOpensIsToldInAnAlert)
{
    // No browser on the machine: the openers answer, a moment later, that nothing took the address.
    commands.hooks.openWebAddress = [](const QUrl&, std::function<void(bool)> done) {
        QTimer::singleShot(0, [done = std::move(done)] { done(false); });
    };
    commands.hooks.showInvalidAddressToast = [](const QString&) { ADD_FAILURE() << "the address is valid"; };
    QStringList alerts;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        if (auto* field = box.findChild<QLineEdit*>(QStringLiteral("webPresentationAddress"))) {
            field->setText(QStringLiteral("example.org/deck"));
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == "Open")
                    button->click();
            }
            return 0;
        }
        alerts.append(box.text() + QLatin1Char('\n') + box.informativeText());
        return 0;
    });
    commands.openWebPresentationFromPanel();
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !alerts.isEmpty(); })) << "nothing told";
    QuorlinModalRouter::setRunAlert({});
    EXPECT_EQ(alerts,
        QStringList { QString::fromUtf8("The web presentation cannot be opened\nNo program on this computer (no web browser) "
                                         "can open \u201Chttps://example.org/deck\u201D.") });
}

} // namespace
