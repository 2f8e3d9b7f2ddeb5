// The presenter's right capsule over a real settings object and session recorder: its three
// states and widths, the theme and effects menus, the session menu's toasts and the time code.
#include "../Settings/SettingsHarness.h"
#include "ChromeSurfaceTestSupport.h"

#include <QuorlinApp/CapturePanel/QuorlinHeaderLogo.h>
#include <QuorlinApp/Presentation/RightCapsule/PresentationRightCapsule.h>

#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinLectureKit/Chrome/PresentationChromeLayout.h>
#include <QuorlinLectureKit/Chrome/PresentationChromePalette.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>
#include <QuorlinLectureKit/Slides/SlideDeckLoader.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

QColor pixelNear(QWidget& widget, const QPointF& at)
{
    return widget.grab().toImage().pixelColor(at.toPoint());
}

struct CapsuleFixture {
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    QStringList toasts;
    int openMainUI = 0;
    int minimize = 0;
    int record = 0;
    int pause = 0;
    std::unique_ptr<PresentationRightCapsule> capsule;

    explicit CapsuleFixture(bool withMainUI = true)
    {
        setPreferredAppLanguage(AppLanguage::english);
        settings->setMode(OverlayMode::presentation);
        settings->setLectureChromeTheme(LectureChromeTheme::dark);
        settings->sessionRecorder()->setRecordAudio(false);
        PresentationRightCapsule::Actions actions;
        actions.onToggleRecording = [this] { ++record; };
        actions.onTogglePauseRecording = [this] { ++pause; };
        actions.onToggleToolMinimized = [this] { ++minimize; };
        if (withMainUI)
            actions.onOpenMainUI = [this] { ++openMainUI; };
        capsule = std::make_unique<PresentationRightCapsule>(*settings, std::move(actions));
        capsule->showToast = [this](const QString& text) { toasts << text; };
        capsule->show();
        settle();
    }
    QString tooltip(const QString& id) const
    {
        const ChromeItem* item = capsule->item(id);
        return item ? item->bubbleTooltip : QString();
    }
};

} // namespace

TEST(PresentationRightCapsule, StatesWidthsAndContent)
{
    CapsuleFixture f;
    const qreal slides = PresentationChromeLayout::rightCapsuleFullWidth(QStringLiteral("Slides"));
    struct Case {
        bool minimized;
        bool recording;
        qreal width;
        QStringList items;
    };
    const QStringList full { QStringLiteral("screenControl"), QStringLiteral("mode"), QStringLiteral("session"),
        QStringLiteral("record"), QStringLiteral("webcam"), QStringLiteral("effects"), QStringLiteral("chromeTheme"),
        QStringLiteral("minimize") };
    const Case cases[] = {
        { true, true, 82, { QStringLiteral("logo"), QStringLiteral("restore") } },
        { true, false, 82, { QStringLiteral("logo"), QStringLiteral("restore") } },
        { false, true, 236,
            { QStringLiteral("timecode"), QStringLiteral("session"), QStringLiteral("pause"),
                QStringLiteral("stop") } },
        { false, false, slides, full },
    };
    f.settings->setLectureTheme(LectureTheme::slideDeck);
    QSignalSpy sizes(f.capsule.get(), &PresentationRightCapsule::preferredSizeChanged);
    for (const Case& c : cases) {
        f.settings->setLectureToolsMinimized(c.minimized);
        f.settings->setIsRecording(c.recording);
        settle();
        EXPECT_EQ(f.capsule->width(), int(std::ceil(c.width))) << c.minimized << c.recording;
        EXPECT_EQ(f.capsule->height(), 40);
        EXPECT_EQ(f.capsule->preferredSize(), QSize(int(std::ceil(c.width)), 64));
        EXPECT_EQ(ids(*f.capsule), c.items) << c.minimized << c.recording;
        EXPECT_EQ(f.capsule->logo()->isVisible(), c.minimized);
        // Every item lies inside the pill.
        for (const ChromeItem& item : f.capsule->items())
            EXPECT_TRUE(QRectF(f.capsule->rect()).contains(item.rect)) << qPrintable(item.id);
    }
    EXPECT_GE(sizes.count(), 3) << "the panel hears of each new width";
    // The full width follows the label: none gives 313, a long one stops at 420.
    EXPECT_EQ(PresentationChromeLayout::rightCapsuleFullWidthForLabelWidth(0), 313);
    EXPECT_EQ(PresentationChromeLayout::rightCapsuleFullWidthForLabelWidth(108), 420);
    EXPECT_EQ(PresentationChromeLayout::rightCapsuleFullWidthForLabelWidth(400), 420);
}

TEST(PresentationRightCapsule, FullStateButtonsAndTooltips)
{
    CapsuleFixture f;
    const PresentationChromePalette dark { LectureChromeTheme::dark };
    f.settings->setLectureTheme(LectureTheme::slideDeck);
    f.settings->setMousePassThroughEnabled(false);
    settle();
    EXPECT_EQ(f.tooltip(QStringLiteral("mode")), QStringLiteral("Background theme: Slides (Ctrl+E)"));
    EXPECT_EQ(f.tooltip(QStringLiteral("record")), QStringLiteral("Start recording (Ctrl+R)"));
    EXPECT_EQ(f.tooltip(QStringLiteral("minimize")), QStringLiteral("Minimize all tools (Ctrl+M)"));
    EXPECT_EQ(f.tooltip(QStringLiteral("session")), QStringLiteral("Session recording, timer, and bookmarks (Ctrl+B)"));
    EXPECT_EQ(f.tooltip(QStringLiteral("effects")), QStringLiteral("Halo, laser, click, and key display"));

    // Screen control, both ways: the accent capsule at 15 % behind it only while it is on.
    EXPECT_EQ(f.tooltip(QStringLiteral("screenControl")), QStringLiteral("Screen control · click/scroll (Ctrl+S)"));
    const QRectF control = *f.capsule->itemRect(QStringLiteral("screenControl"));
    const QPointF edge(control.center().x(), control.bottom() - 3);
    EXPECT_TRUE(near(pixelNear(*f.capsule, edge), dark.panel())) << pixelNear(*f.capsule, edge).name().toStdString();
    clickItem(f.capsule.get(), QStringLiteral("screenControl"));
    EXPECT_TRUE(f.settings->mousePassThroughEnabled());
    settle();
    EXPECT_EQ(f.tooltip(QStringLiteral("screenControl")), QStringLiteral("Open drawing toolbar (Ctrl+S)"));
    EXPECT_TRUE(near(pixelNear(*f.capsule, edge), blend(dark.accent(), 0.15, dark.panel())))
        << pixelNear(*f.capsule, edge).name().toStdString();
    clickItem(f.capsule.get(), QStringLiteral("screenControl"));
    EXPECT_FALSE(f.settings->mousePassThroughEnabled());

    // The webcam switch: twice returns; its tooltip names what a click does.
    const bool webcam = f.settings->webcamPIPEnabled();
    EXPECT_EQ(f.tooltip(QStringLiteral("webcam")),
        webcam ? QStringLiteral("Turn webcam PIP off (Ctrl+W)") : QStringLiteral("Turn webcam PIP on (Ctrl+W)"));
    clickItem(f.capsule.get(), QStringLiteral("webcam"));
    EXPECT_EQ(f.settings->webcamPIPEnabled(), !webcam);
    settle();
    clickItem(f.capsule.get(), QStringLiteral("webcam"));
    EXPECT_EQ(f.settings->webcamPIPEnabled(), webcam);

    // The chrome theme: the tooltip names the theme a click switches to.
    EXPECT_EQ(f.tooltip(QStringLiteral("chromeTheme")), QStringLiteral("Switch to light mode (Ctrl+T)"));
    clickItem(f.capsule.get(), QStringLiteral("chromeTheme"));
    EXPECT_EQ(f.settings->lectureChromeTheme(), LectureChromeTheme::light);
    settle();
    EXPECT_EQ(f.tooltip(QStringLiteral("chromeTheme")), QStringLiteral("Switch to dark mode (Ctrl+T)"));
    // The mode button's symbol tile: black at 6 % on white in the light chrome.
    const QRectF mode = *f.capsule->itemRect(QStringLiteral("mode"));
    EXPECT_TRUE(near(
        pixelNear(*f.capsule, QPointF(mode.left() + 8, mode.center().y() - 7)), blend(Qt::black, 0.06, Qt::white), 4));
    clickItem(f.capsule.get(), QStringLiteral("chromeTheme"));
    EXPECT_EQ(f.settings->lectureChromeTheme(), LectureChromeTheme::dark);

    // REC and minimize call the controller.
    clickItem(f.capsule.get(), QStringLiteral("record"));
    clickItem(f.capsule.get(), QStringLiteral("minimize"));
    EXPECT_EQ(f.record, 1);
    EXPECT_EQ(f.minimize, 1);

    // Recording: pause and stop go to the controller; the pause tooltip follows the pause.
    f.settings->setIsRecording(true);
    settle();
    EXPECT_EQ(f.tooltip(QStringLiteral("pause")), QStringLiteral("Pause recording (Alt+Shift+Space)"));
    EXPECT_EQ(f.tooltip(QStringLiteral("stop")), QStringLiteral("Stop recording (Ctrl+R)"));
    f.settings->setIsRecordingPaused(true);
    settle();
    EXPECT_EQ(f.tooltip(QStringLiteral("pause")), QStringLiteral("Resume recording (Alt+Shift+Space)"));
    clickItem(f.capsule.get(), QStringLiteral("pause"));
    clickItem(f.capsule.get(), QStringLiteral("stop"));
    EXPECT_EQ(f.pause, 1);
    EXPECT_EQ(f.record, 2);
}

TEST(PresentationRightCapsule, MinimizedLogoAndRestore)
{
    for (const bool withMainUI : { true, false }) {
        CapsuleFixture f(withMainUI);
        f.settings->setLectureToolsMinimized(true);
        settle();
        EXPECT_EQ(f.tooltip(QStringLiteral("logo")), QStringLiteral("Open Quorlin main menu"));
        EXPECT_EQ(f.tooltip(QStringLiteral("restore")), QStringLiteral("Restore all tools"));
        clickItem(f.capsule.get(), QStringLiteral("logo"));
        EXPECT_EQ(f.openMainUI, withMainUI ? 1 : 0);
        clickItem(f.capsule.get(), QStringLiteral("restore"));
        EXPECT_EQ(f.minimize, 1);
        EXPECT_EQ(f.capsule->logo()->logoSize(), 26);
    }
}

TEST(PresentationRightCapsule, ModeMenuRowsMarksAndChoices)
{
    CapsuleFixture f;
    const PresentationChromePalette dark { LectureChromeTheme::dark };
    f.settings->setLectureTheme(LectureTheme::whiteboard);
    settle();
    clickItem(f.capsule.get(), QStringLiteral("mode"));
    ASSERT_TRUE(f.capsule->modeMenu());
    auto* menu = f.capsule->modeMenu()->findChild<ChromeItemSurface*>();
    ASSERT_TRUE(menu);
    EXPECT_EQ(ids(*menu),
        (QStringList { QStringLiteral("theme.slideDeck"), QStringLiteral("theme.whiteboard"),
            QStringLiteral("theme.blackboard"), QStringLiteral("theme.transparent") }));
    EXPECT_EQ(menu->width(), 160);
    // Only the current row is tinted: accent at 12 % over the panel, the others the bare panel.
    for (const ChromeItem& row : menu->items()) {
        const QPointF spot(row.rect.left() + 40, row.rect.top() + 3);
        const QColor expected
            = row.id == QStringLiteral("theme.whiteboard") ? blend(dark.accent(), 0.12, dark.panel()) : dark.panel();
        EXPECT_TRUE(near(pixelNear(*menu, spot), expected))
            << qPrintable(row.id) << pixelNear(*menu, spot).name().toStdString();
    }

    // The current theme: closes, unchanged.
    QSignalSpy themes(f.settings.get(), &AppSettings::lectureThemeChanged);
    clickItem(menu, QStringLiteral("theme.whiteboard"));
    EXPECT_EQ(themes.count(), 0);
    EXPECT_FALSE(f.capsule->modeMenu());

    // Transparent: set and closed in one click. Slides without a deck: set all the same.
    struct Case {
        QString row;
        LectureTheme theme;
    };
    for (const Case& c : { Case { QStringLiteral("theme.transparent"), LectureTheme::transparent },
             Case { QStringLiteral("theme.slideDeck"), LectureTheme::slideDeck },
             Case { QStringLiteral("theme.blackboard"), LectureTheme::blackboard } }) {
        clickItem(f.capsule.get(), QStringLiteral("mode"));
        ASSERT_TRUE(f.capsule->modeMenu());
        clickItem(f.capsule->modeMenu()->findChild<ChromeItemSurface*>(), c.row);
        EXPECT_EQ(f.settings->lectureTheme(), c.theme) << qPrintable(c.row);
        EXPECT_FALSE(f.capsule->modeMenu());
    }
    EXPECT_EQ(f.settings->slideDeckLoader()->pageCount(), 0);

    // The light chrome: a white menu.
    f.settings->setLectureChromeTheme(LectureChromeTheme::light);
    settle();
    clickItem(f.capsule.get(), QStringLiteral("mode"));
    ASSERT_TRUE(f.capsule->modeMenu());
    menu = f.capsule->modeMenu()->findChild<ChromeItemSurface*>();
    EXPECT_TRUE(near(pixelNear(*menu, QPointF(80, 3)), Qt::white));
    f.capsule->setModeMenuOpen(false);
    settle();
}

TEST(PresentationRightCapsule, EffectsMenuFollowsTheToggleRule)
{
    CapsuleFixture f;
    using Flags = std::array<bool, 4>; // halo, laser, click, keys
    struct Case {
        Flags before;
        QStringList clicks;
        Flags after;
    };
    const Case cases[] = {
        { { false, false, false, false }, { QStringLiteral("cursorHalo"), QStringLiteral("laserPointer") },
            { false, true, false, false } },
        { { false, false, false, false }, { QStringLiteral("laserPointer"), QStringLiteral("cursorHalo") },
            { true, false, false, false } },
        { { true, true, false, false }, { QStringLiteral("cursorHalo") }, { false, true, false, false } },
        { { false, false, false, false }, { QStringLiteral("clickEffects") }, { false, false, true, false } },
        { { false, false, true, false }, { QStringLiteral("keyDisplay"), QStringLiteral("clickEffects") },
            { false, false, false, true } },
    };
    for (const Case& c : cases) {
        f.settings->setCursorHaloEnabled(c.before[0]);
        f.settings->setLaserPointerEnabled(c.before[1]);
        f.settings->setClickEffectsEnabled(c.before[2]);
        f.settings->setKeyDisplayEnabled(c.before[3]);
        settle();
        clickItem(f.capsule.get(), QStringLiteral("effects"));
        ASSERT_TRUE(f.capsule->effectsMenu());
        auto* menu = f.capsule->effectsMenu()->findChild<ChromeItemSurface*>();
        EXPECT_EQ(menu->width(), 180);
        for (const QString& click : c.clicks) {
            clickItem(menu, QStringLiteral("effect.") + click);
            settle();
            // The menu stays open for the next switch.
            ASSERT_TRUE(f.capsule->effectsMenu()) << qPrintable(click);
        }
        const Flags after { f.settings->cursorHaloEnabled(), f.settings->laserPointerEnabled(),
            f.settings->clickEffectsEnabled(), f.settings->keyDisplayEnabled() };
        EXPECT_EQ(after, c.after) << qPrintable(c.clicks.join(QLatin1Char(',')));
        EXPECT_EQ(f.capsule->liveOverlayEffectState().anyEnabled(), after != Flags {});
        f.capsule->setEffectsMenuOpen(false);
        settle();
        EXPECT_FALSE(f.capsule->effectsMenu());
    }
}

TEST(PresentationRightCapsule, SessionMenuToasts)
{
    CapsuleFixture f;
    SessionRecorder& recorder = *f.settings->sessionRecorder();
    auto action = [&](const QString& name) {
        std::unique_ptr<QMenu> menu(f.capsule->makeSessionMenu(nullptr));
        QAction* found = menu->findChild<QAction*>(name);
        EXPECT_TRUE(found) << qPrintable(name);
        QString text;
        if (found && found->isEnabled()) {
            text = found->text();
            found->trigger();
        }
        settle();
        return text;
    };

    // A slide deck without pages has nothing to record.
    f.settings->setLectureTheme(LectureTheme::slideDeck);
    action(QStringLiteral("session.toggle"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("No pages available to record as a session."));
    EXPECT_FALSE(recorder.isRecording());

    // A bookmark before a session: refused (the menu disables it; another caller may not).
    f.capsule->addSessionBookmark(SessionBookmarkCategory::note);
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Start session recording before adding bookmarks."));
    // The greyed items of the menu say the same when pointed at.
    {
        std::unique_ptr<QMenu> menu(f.capsule->makeSessionMenu(nullptr));
        EXPECT_TRUE(menu->toolTipsVisible());
        for (QAction* item : menu->actions()) {
            if (item->objectName().startsWith(QStringLiteral("session.bookmark."))) {
                EXPECT_FALSE(item->isEnabled());
                EXPECT_EQ(item->toolTip(), QStringLiteral("Start session recording before adding bookmarks."));
            }
        }
    }

    // On the blackboard a session starts with its timer.
    f.settings->setLectureTheme(LectureTheme::blackboard);
    EXPECT_EQ(action(QStringLiteral("session.toggle")), QStringLiteral("Start session recording"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Session recording started"));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(action(QStringLiteral("session.timer")), QStringLiteral("Pause timer"));
    EXPECT_FALSE(recorder.timerRunning());
    EXPECT_EQ(action(QStringLiteral("session.timer")), QStringLiteral("Start timer"));
    EXPECT_TRUE(recorder.timerRunning());
    action(QStringLiteral("session.reset"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Session timer reset"));
    EXPECT_FALSE(recorder.timerRunning());
    action(QStringLiteral("session.bookmark.note"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Note bookmark added"));
    // The label counts the events.
    settle();
    EXPECT_GE(f.capsule->item(QStringLiteral("session"))->rect.width(), 38);

    // A folder that cannot be made: the save fails, the session is over all the same.
    const QString blocker = f.harness.folder() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    f.settings->setSessionStorageURL(QUrl::fromLocalFile(blocker + QStringLiteral("/Sessions")));
    EXPECT_EQ(action(QStringLiteral("session.toggle")), QStringLiteral("Save session"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Session save failed"));
    EXPECT_FALSE(recorder.isRecording());
    settle();
    EXPECT_EQ(f.capsule->item(QStringLiteral("session"))->rect.width(), 26);

    // And into a folder that can be written: saved.
    f.settings->setSessionStorageURL(QUrl::fromLocalFile(f.harness.folder() + QStringLiteral("/Sessions")));
    action(QStringLiteral("session.toggle"));
    f.toasts.clear();
    action(QStringLiteral("session.toggle"));
    EXPECT_EQ(f.toasts.takeLast(), QStringLiteral("Session saved"));
}

TEST(PresentationRightCapsule, TimeCodeTicksAndPausedDisc)
{
    CapsuleFixture f;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    QDateTime now = start;
    f.capsule->setClock([&] { return now; });
    f.settings->setIsRecording(true);
    settle();
    // No start date yet.
    EXPECT_EQ(f.capsule->timecodeText(), QStringLiteral("00:00"));
    f.settings->setRecordingStartDate(start);
    settle();
    struct Case {
        qint64 seconds;
        QString text;
    };
    for (const Case& c : { Case { 59, QStringLiteral("00:59") }, Case { 3599, QStringLiteral("59:59") },
             Case { 3600, QStringLiteral("1:00:00") } }) {
        now = start.addSecs(c.seconds);
        f.capsule->tick();
        EXPECT_EQ(f.capsule->timecodeText(), c.text);
    }
    // A tick that keeps the text's width repaints the pill alone.
    now = start.addSecs(3601);
    f.capsule->tick();
    EXPECT_EQ(f.capsule->lastTickRepaint(), f.capsule->itemRect(QStringLiteral("timecode"))->toAlignedRect());

    // The disc dims to 45 % while paused.
    const PresentationChromePalette dark { LectureChromeTheme::dark };
    const QRectF pill = *f.capsule->itemRect(QStringLiteral("timecode"));
    const QPointF disc(pill.left() + 6 + 2.5, pill.center().y());
    const QColor red = pixelNear(*f.capsule, disc);
    f.settings->setIsRecordingPaused(true);
    settle();
    EXPECT_TRUE(near(pixelNear(*f.capsule, disc), blend(red, 0.45, dark.panel()), 8))
        << pixelNear(*f.capsule, disc).name().toStdString() << " " << red.name().toStdString();
}
