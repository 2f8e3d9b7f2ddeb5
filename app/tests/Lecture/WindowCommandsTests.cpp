#include <QuorlinApp/Lecture/WindowCommands.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowPlacement.h>
#include <QuorlinLectureKit/LiveShare/LiveShareWindow.h>
#include <QuorlinLectureKit/Replay/SessionReplayWindow.h>
#include <QuorlinPlatform/Desktop/LinuxDesktopService.h>

#include "../Controller/CountingShell.h"
#include "../Settings/SettingsHarness.h"
#include "InterfaceLanguageScope.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>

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

// "Open Web Presentation" on a desktop whose xdg-open finds no browser: the system's web browser
// alternative gets the address, as one argument, and nothing is said; with no program that takes
// it, the teacher is told in one sentence with the address, in the interface language. The
// programs are small scripts on a PATH of the test's own.
TEST_F(WindowCommandsTest, WithoutXdgOpenTheSystemsBrowserOpensTheAddressOrTheTeacherIsTold)
{
    DesktopService::setShared(std::make_unique<LinuxDesktopService>());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto writeProgram = [&](const QString& name, const QString& body) {
        QFile file(QDir(folder.path()).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(("#!/bin/sh\n" + body + "\n").toUtf8()) > 0
            && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const QString record = QDir(folder.path()).filePath(QStringLiteral("browser.args"));
    ASSERT_TRUE(writeProgram(QStringLiteral("xdg-open"), QStringLiteral("exit 3")));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(folder.path()));

    const struct {
        const char* name;
        bool browser;
        AppLanguage language;
        QString told;
    } cases[] = {
        { "the system's browser takes it", true, AppLanguage::english, QString() },
        { "nothing takes it", false, AppLanguage::english,
            QString::fromUtf8("No program on this computer (no web browser) can open \u201Chttps://example.org/deck\u201D.") },
        { "nothing takes it, in Korean", false, AppLanguage::korean,
            QString::fromUtf8("이 컴퓨터에는 \u201Chttps://example.org/deck\u201D 주소를 열 프로그램(웹 브라우저)이 없습니다.") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const InterfaceLanguageScope language(c.language);
        QFile::remove(record);
        QFile::remove(QDir(folder.path()).filePath(QStringLiteral("x-www-browser")));
        if (c.browser) {
            ASSERT_TRUE(writeProgram(QStringLiteral("x-www-browser"),
                QStringLiteral("printf '%s\\n' \"$#\" \"$1\" > '%1'").arg(record)));
        }
        QStringList told;
        QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
            if (auto* field = box.findChild<QLineEdit*>(QStringLiteral("webPresentationAddress"))) {
                field->setText(QStringLiteral("  example.org/deck "));
                for (QAbstractButton* button : box.buttons()) {
                    if (box.buttonRole(button) == QMessageBox::AcceptRole)
                        button->click();
                }
                return 0;
            }
            told.append(box.informativeText());
            return 0;
        });
        commands.openWebPresentationFromPanel();
        if (c.browser) {
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return QFileInfo::exists(record); })) << "the browser got nothing";
            QFile file(record);
            ASSERT_TRUE(QuorlinTest::waitUntil([&] { return file.open(QIODevice::ReadOnly) && file.size() > 0; }));
            EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("1\nhttps://example.org/deck\n"));
            // Nothing more comes.
            QuorlinTest::waitUntil([] { return false; }, 500);
            EXPECT_TRUE(told.isEmpty());
        } else {
            EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !told.isEmpty(); })) << "the teacher was told nothing";
            EXPECT_EQ(told, QStringList { c.told });
        }
        QuorlinModalRouter::setRunAlert({});
    }
    qputenv("PATH", path);
    DesktopService::setShared(nullptr);
}

} // namespace
