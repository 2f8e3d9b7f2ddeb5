#include <QuorlinCore/Modal/QuorlinModalRouter.h>
#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/FakeWindowStackingService.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

class QuorlinModalRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto service = std::make_unique<FakeWindowStackingService>();
        fake = service.get();
        WindowStackingService::setShared(std::move(service));
        panel.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        WindowStacker::shared().setLevel(&panel, WindowLevel::capturePanel);
        panel.show();
    }
    void TearDown() override
    {
        QuorlinModalRouter::setRunAlert(nullptr);
        QuorlinModalRouter::setRunPanel(nullptr);
        QuorlinModalRouter::setBeginPanel(nullptr);
        QuorlinModalRouter::setBeginSheetPanel(nullptr);
        WindowStackingService::setShared(nullptr);
    }

    FakeWindowStackingService* fake = nullptr;
    QWidget panel;
};

}  // namespace

TEST_F(QuorlinModalRouterTest, HookReceivesTheAlertUntouched)
{
    QMessageBox* seen = nullptr;
    QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
        seen = &box;
        // The hook decides everything: no level was given to the alert.
        EXPECT_EQ(WindowStacker::shared().level(&box), WindowLevel::normal);
        EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::capturePanel);
        return 1234;
    });
    QMessageBox box;
    EXPECT_EQ(QuorlinModalRouter::exec(box), 1234);
    EXPECT_EQ(seen, &box);
}

TEST_F(QuorlinModalRouterTest, DefaultPathRaisesTheAlertAboveFloatingWindowsAndRestoresThem)
{
    int levelWhileUp = -1;
    int panelLevelWhileUp = -1;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        levelWhileUp = WindowStacker::shared().level(box);
        panelLevelWhileUp = WindowStacker::shared().level(&panel);
        box->buttons().value(1)->click();
    });
    const int response = QuorlinModalRouter::alert({QStringLiteral("Title"), QStringLiteral("Text"),
        QuorlinAlert::Style::warning, {QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")}});

    EXPECT_EQ(levelWhileUp, WindowLevel::quorlinDialogWindow);
    EXPECT_EQ(panelLevelWhileUp, WindowLevel::normal);
    EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::capturePanel);
    EXPECT_TRUE(fake->isKeptAbove(panel.windowHandle()));
    EXPECT_GE(response, QuorlinAlert::firstButtonReturn);
    EXPECT_LE(response, QuorlinAlert::thirdButtonReturn);
}

TEST_F(QuorlinModalRouterTest, AlertAnswersWithThePositionOfTheButtonPressed)
{
    for (int pressed = 0; pressed < 3; ++pressed) {
        QuorlinModalRouter::setRunAlert([&](QMessageBox& box) {
            const QStringList titles {QStringLiteral("Download"), QStringLiteral("Later"), QStringLiteral("Skip")};
            for (QAbstractButton* button : box.buttons()) {
                if (button->text() == titles[pressed])
                    button->click();
            }
            // Outside words are shown as they are, never as markup.
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            return -1;
        });
        const int response = QuorlinModalRouter::alert(
            {QStringLiteral("<b>New</b>"), QStringLiteral("notes"), QuorlinAlert::Style::informational,
                {QStringLiteral("Download"), QStringLiteral("Later"), QStringLiteral("Skip")}});
        EXPECT_EQ(response, QuorlinAlert::firstButtonReturn + pressed);
    }
}

// Escape (and the window's close button) answers only a button that changes nothing: the one the
// alert names, else Cancel in any of our languages, else the second of two, else an only button.
// With three answers and none of them known to change nothing, Escape leaves the alert up.
TEST_F(QuorlinModalRouterTest, EscapeAnswersOnlyTheButtonThatChangesNothing)
{
    const auto alertOf = [](QStringList buttons, std::optional<qsizetype> cancel = std::nullopt) {
        QuorlinAlert alert { QStringLiteral("Title"), QStringLiteral("Text"), QuorlinAlert::Style::warning,
            std::move(buttons) };
        alert.cancelButton = cancel;
        return alert;
    };
    const struct Case {
        const char* name;
        QuorlinAlert alert;
        // Escape's answer; none: the alert stays up.
        std::optional<int> answer;
    } cases[] = {
        { "Cancel last of three",
            alertOf({ QStringLiteral("Open Settings"), QStringLiteral("Turn Mic Off"), QStringLiteral("Cancel") }),
            QuorlinAlert::thirdButtonReturn },
        { "Korean Cancel first", alertOf({ QStringLiteral("취소"), QStringLiteral("끄기"), QStringLiteral("열기") }),
            QuorlinAlert::firstButtonReturn },
        { "Khmer Cancel in the middle",
            alertOf({ QStringLiteral("Open"), QStringLiteral("បោះបង់"), QStringLiteral("Delete") }),
            QuorlinAlert::secondButtonReturn },
        { "named Later of three",
            alertOf({ QStringLiteral("Download"), QStringLiteral("Later"), QStringLiteral("Skip") }, 1),
            QuorlinAlert::secondButtonReturn },
        { "second of two", alertOf({ QStringLiteral("Open Help"), QStringLiteral("Later") }),
            QuorlinAlert::secondButtonReturn },
        { "an only button", alertOf({ QStringLiteral("OK") }), QuorlinAlert::firstButtonReturn },
        { "three, none known to change nothing",
            alertOf({ QStringLiteral("Download"), QStringLiteral("Later"), QStringLiteral("Skip") }), std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool stayedUp = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            QTest::keyClick(box, Qt::Key_Escape);
            box->close();
            QApplication::processEvents();
            stayedUp = box->isVisible();
            // Whatever Escape did not answer is answered here, with a button that is not Escape's.
            if (stayedUp)
                box->buttons().value(0)->click();
        });
        const int response = QuorlinModalRouter::alert(c.alert);
        if (c.answer) {
            EXPECT_FALSE(stayedUp);
            EXPECT_EQ(response, *c.answer);
        } else {
            EXPECT_TRUE(stayedUp) << "Escape or the close button answered " << response;
        }
    }
}

TEST_F(QuorlinModalRouterTest, PanelsBegunWithoutBlockingCompleteOnceAndRestoreLevels)
{
    QFileDialog panelDialog;
    int completions = 0;
    int result = -1;
    QuorlinModalRouter::open(panelDialog, [&](int r) {
        ++completions;
        result = r;
    });
    // It returned at once, with the dialog up and the floating panel lowered.
    EXPECT_TRUE(panelDialog.isVisible());
    EXPECT_EQ(WindowStacker::shared().level(&panelDialog), WindowLevel::quorlinDialogWindow);
    EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::normal);
    panelDialog.reject();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::capturePanel);

    // A sheet keeps its parent out of the lowered windows.
    QWidget parent;
    WindowStacker::shared().setLevel(&parent, WindowLevel::floating);
    parent.show();
    QFileDialog sheet;
    QuorlinModalRouter::openSheet(sheet, &parent, [&](int) { ++completions; });
    EXPECT_EQ(sheet.parentWidget(), &parent);
    EXPECT_EQ(WindowStacker::shared().level(&parent), WindowLevel::floating);
    EXPECT_EQ(WindowStacker::shared().level(&panel), WindowLevel::normal);
    static_cast<QDialog&>(sheet).done(QDialog::Accepted);
    EXPECT_EQ(completions, 2);
}

TEST_F(QuorlinModalRouterTest, BeginHooksGetTheCallersCompletion)
{
    QuorlinModalRouter::Completion handed;
    QuorlinModalRouter::setBeginPanel(
        [&](QFileDialog&, QuorlinModalRouter::Completion completion) { handed = std::move(completion); });
    int got = -1;
    QFileDialog dialog;
    QuorlinModalRouter::open(dialog, [&](int r) { got = r; });
    EXPECT_FALSE(dialog.isVisible());
    ASSERT_TRUE(handed);
    handed(QDialog::Accepted);
    EXPECT_EQ(got, QDialog::Accepted);
}

TEST_F(QuorlinModalRouterTest, AlertComesToTheFrontAndIsActivatedWhenShown)
{
    QWindow* activatedBox = nullptr;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        const auto cleanup = qScopeGuard([box] { box->buttons().value(0)->click(); });
        ASSERT_TRUE(QuorlinTest::waitUntil([&] {
            return std::any_of(fake->activated.cbegin(), fake->activated.cend(),
                [box](const QPointer<QWindow>& w) { return w && w == box->windowHandle(); });
        }));
        activatedBox = box->windowHandle();
    });
    QuorlinModalRouter::alert(
        {QStringLiteral("Title"), QStringLiteral("Text"), QuorlinAlert::Style::warning, {QStringLiteral("OK")}});
    EXPECT_NE(activatedBox, nullptr);
}

TEST_F(QuorlinModalRouterTest, LongTextScrollsInsideAnAlertThatStaysOnTheScreen)
{
    const QString notes = QStringLiteral("• A release note that goes on and on\n").repeated(2000);
    for (const QString& text : {notes, QStringLiteral("x").repeated(100'000)}) {
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            const auto cleanup = qScopeGuard([box] { box->buttons().value(0)->click(); });
            ASSERT_TRUE(QTest::qWaitForWindowExposed(box, QuorlinTest::loadedMachineCeilingMs));
            const auto* scroll = box->findChild<QAbstractScrollArea*>(QStringLiteral("quorlinAlertScroll"));
            ASSERT_NE(scroll, nullptr);
            EXPECT_TRUE(scroll->isVisible());
            EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the text does not scroll";
            const QRect screen = box->screen()->availableGeometry();
            EXPECT_LE(box->frameGeometry().height(), screen.height());
            for (QAbstractButton* button : box->buttons()) {
                const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
                EXPECT_TRUE(screen.contains(onScreen)) << onScreen.y() << " of " << screen.height();
            }
            checked = true;
        });
        QuorlinModalRouter::alert({QStringLiteral("A new BETA version is available"), text,
            QuorlinAlert::Style::informational, {QStringLiteral("Download"), QStringLiteral("Later")}});
        EXPECT_TRUE(checked);
    }
}
