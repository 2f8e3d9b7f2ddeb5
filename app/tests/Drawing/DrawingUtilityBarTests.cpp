// The control bar: its window's widths and place, and its view's buttons and menus over the
// settings object.
#include "DrawingChromeTestSupport.h"

#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarView.h>
#include <QuorlinApp/Drawing/UtilityBar/DrawingUtilityBarWindow.h>

#include <QuorlinCore/Defaults/UserDefaults.h>
#include <QuorlinCore/DrawingChrome/DrawingUtilityBarInteractionState.h>
#include <QuorlinLectureKit/Sessions/SessionRecorder.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using DrawingChromeTest::clickItemOnly;

TEST(DrawingUtilityBarWindow, WidthsAndSavedOrigin)
{
    UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingUtilityBarWindow window(*settings, {});
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect visible = screen->availableGeometry();
    window.position(screen);
    window.show();
    EXPECT_EQ(window.geometry(), QRect(visible.right() + 1 - 356 - 18, visible.top() + 12, 356, 38));
    const int right = window.geometry().right();

    settings->setIsRecording(true);
    EXPECT_EQ(window.width(), 236);
    EXPECT_EQ(window.geometry().right(), right) << "the right edge stays";
    settings->setLectureToolsMinimized(true);
    EXPECT_EQ(window.width(), 96) << "minimised wins over recording";
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    EXPECT_EQ(window.width(), 356);

    // Saved while 236 wide, placed again while 356 wide: the same right edge.
    const QRect dragged(visible.left() + 400, visible.top() + 300, 236, 38);
    const QPointF saved = DrawingUtilityBarWindow::savedForm(dragged);
    const QRect again = DrawingUtilityBarWindow::placement(visible, QSize(356, 38), saved);
    EXPECT_EQ(again.right(), dragged.right());
    EXPECT_EQ(again.bottom(), dragged.bottom());

    struct Stored {
        QVariant value;
        bool read;
    };
    const Stored stored[] = {
        { QVariantList { 100.0, 200.0 }, true },
        { QVariantList { 100, 200 }, true },
        { QVariantList { 100.0, 200.0, 300.0 }, false },
        { QVariantList { 100.0 }, false },
        { QVariantList { QStringLiteral("100"), 200.0 }, false },
        { QStringLiteral("100,200"), false },
        { QVariantList { qQNaN(), 200.0 }, false },
        { QVariant(), false },
    };
    for (const Stored& entry : stored) {
        if (entry.value.isValid())
            UserDefaults::standard().setValue(DrawingUtilityBarWindow::savedOriginKey, entry.value);
        else
            UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
        EXPECT_EQ(DrawingUtilityBarWindow::loadSavedOrigin().has_value(), entry.read)
            << qPrintable(entry.value.toString());
    }
    // What cannot be read gives the default place.
    UserDefaults::standard().setValue(DrawingUtilityBarWindow::savedOriginKey, QVariantList { 1.0, 2.0, 3.0 });
    window.position(screen);
    EXPECT_EQ(window.geometry().topLeft(), QPoint(visible.right() + 1 - 356 - 18, visible.top() + 12));
    UserDefaults::standard().remove(DrawingUtilityBarWindow::savedOriginKey);
}

// The bar's first place steps below our own handles it would cover; a place the user chose is
// kept as it is.
TEST(DrawingUtilityBarWindow, FirstPlaceKeepsClearOfOurOwnHandles)
{
    const QRect visible(0, 0, 1920, 1080);
    const QSize size(356, 38);
    const QRect top(1920 - 356 - 18, 12, 356, 38);
    // The floating handle's own first place: 28 points square, 5 from the right, 4 from the top.
    const QRectF handle(1920 - 33, 4, 28, 28);
    struct Case {
        const char* name;
        QList<QRectF> keepClear;
        std::optional<QPointF> saved;
        QRect expected;
    };
    const QPointF saved = DrawingUtilityBarWindow::savedForm(QRect(1500, 10, 356, 38));
    const Case cases[] = {
        { "nothing to avoid", {}, std::nullopt, top },
        { "the handle at the top right", { handle }, std::nullopt, top.translated(0, 32 + 8 - 12) },
        { "a handle elsewhere", { QRectF(40, 600, 28, 28) }, std::nullopt, top },
        { "two stacked handles", { handle, QRectF(1900, 36, 10, 20) }, std::nullopt, top.translated(0, 56 + 8 - 12) },
        { "no room below", { QRectF(0, 0, 1920, 1060) }, std::nullopt, top },
        { "a place the user chose", { handle, QRectF(1500, 10, 356, 38) }, saved, QRect(1500, 10, 356, 38) },
    };
    for (const Case& c : cases) {
        const QRect frame = DrawingUtilityBarWindow::placement(visible, size, c.saved, c.keepClear);
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

TEST(DrawingUtilityBarView, LayoutsButtonsAndMenus)
{
    setPreferredAppLanguage(AppLanguage::english);
    SettingsHarness harness;
    std::unique_ptr<AppSettings> settings = harness.make();
    settings->setMode(OverlayMode::draw);
    DrawingUtilityBarInteractionState interaction;
    int recordToggles = 0;
    int pauses = 0;
    int minimises = 0;
    int mainUI = 0;
    DrawingUtilityBarView::Actions actions { [&] { ++recordToggles; }, [&] { ++pauses; }, [&] { ++minimises; },
        [&] { ++mainUI; } };
    DrawingUtilityBarView view(*settings, interaction, actions);
    QStringList toasts;
    view.showToast = [&](const QString& text) { toasts << text; };
    const auto ids = [&] {
        QStringList list;
        for (const ChromeItem& item : view.items()) {
            if (item.action)
                list << item.id;
        }
        return list;
    };

    EXPECT_EQ(ids(),
        QStringList({ "screenControl", "backdrop", "record", "session", "webcam", "effects", "chromeTheme", "minimize",
            "exit" }));
    EXPECT_EQ(view.size(), QSize(356, 38));
    clickItemOnly(&view, QStringLiteral("record"));
    clickItemOnly(&view, QStringLiteral("minimize"));
    EXPECT_EQ(recordToggles, 1);
    EXPECT_EQ(minimises, 1);
    // A press that became a drag of the bar runs no gated button.
    interaction.suppressUntilNextClickCycle();
    clickItemOnly(&view, QStringLiteral("record"));
    EXPECT_EQ(recordToggles, 1);
    interaction.resetButtonSuppression();

    // The chrome theme button and its texts per theme.
    EXPECT_EQ(view.item(QStringLiteral("chromeTheme"))->bubbleTooltip, QStringLiteral("Switch to light mode"));
    clickItemOnly(&view, QStringLiteral("chromeTheme"));
    settle();
    EXPECT_EQ(settings->lectureChromeTheme(), LectureChromeTheme::light);
    EXPECT_EQ(view.item(QStringLiteral("chromeTheme"))->bubbleTooltip, QStringLiteral("Switch to dark mode"));

    settings->setIsRecording(true);
    settings->setIsRecordingPaused(true);
    settle();
    EXPECT_EQ(ids(), QStringList({ "session", "pause", "stop" }));
    EXPECT_EQ(view.size(), QSize(236, 38));
    EXPECT_EQ(view.item(QStringLiteral("pause"))->bubbleTooltip, QStringLiteral("Resume recording"));
    // Pause and stop act without the gate.
    interaction.suppressUntilNextClickCycle();
    clickItemOnly(&view, QStringLiteral("pause"));
    clickItemOnly(&view, QStringLiteral("stop"));
    interaction.resetButtonSuppression();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(recordToggles, 2);
    const QDateTime start = QDateTime::currentDateTime();
    settings->setRecordingStartDate(start);
    view.setNow(start.addSecs(65));
    EXPECT_TRUE(view.item(QStringLiteral("timecode")));

    settings->setLectureToolsMinimized(true);
    settle();
    EXPECT_EQ(ids(), QStringList({ "mascot", "expand" }));
    EXPECT_EQ(view.size(), QSize(96, 38));
    clickItemOnly(&view, QStringLiteral("mascot"));
    clickItemOnly(&view, QStringLiteral("expand"));
    EXPECT_EQ(mainUI, 1);
    EXPECT_EQ(minimises, 2);
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    settle();

    // The webcam rule.
    using V = DrawingUtilityBarView;
    EXPECT_TRUE(V::webcamToggleDisabled(true, false));
    EXPECT_FALSE(V::webcamToggleDisabled(true, true));
    EXPECT_FALSE(V::webcamToggleDisabled(false, false));
    EXPECT_EQ(V::webcamToggleHelp(true, false),
        QStringLiteral("Webcam PIP cannot be turned on after recording has started."));
    EXPECT_EQ(V::webcamToggleHelp(true, true), QStringLiteral("Turn off webcam PIP"));
    settings->setIsRecording(true);
    settings->setLectureToolsMinimized(false);
    settings->setIsRecording(false);
    settings->setWebcamPIPEnabled(false);
    settle();
    clickItemOnly(&view, QStringLiteral("webcam"));
    EXPECT_TRUE(settings->webcamPIPEnabled());
    clickItemOnly(&view, QStringLiteral("webcam"));
    EXPECT_FALSE(settings->webcamPIPEnabled());

    // Live effects: the laser turns the halo off; the popover stays open for the next pick.
    view.show();
    settings->setCursorHaloEnabled(true);
    settings->setClickEffectsEnabled(false);
    settle();
    clickItemOnly(&view, QStringLiteral("effects"));
    ASSERT_TRUE(view.effectsPopover());
    auto* effects = view.effectsPopover()->findChild<ChromeItemSurface*>();
    clickItemOnly(effects, QStringLiteral("effect.laserPointer"));
    settle();
    EXPECT_TRUE(settings->laserPointerEnabled());
    EXPECT_FALSE(settings->cursorHaloEnabled());
    ASSERT_TRUE(view.effectsPopover());
    clickItemOnly(effects, QStringLiteral("effect.clickEffects"));
    EXPECT_TRUE(settings->clickEffectsEnabled());
    EXPECT_TRUE(settings->laserPointerEnabled());
    view.setEffectsMenuOpen(false);
    settle();

    // The backdrop popover sets the theme directly and closes.
    clickItemOnly(&view, QStringLiteral("backdrop"));
    ASSERT_TRUE(view.modePopover());
    clickItemOnly(view.modePopover()->findChild<ChromeItemSurface*>(), QStringLiteral("theme.slideDeck"));
    settle();
    EXPECT_EQ(settings->lectureTheme(), LectureTheme::slideDeck);
    EXPECT_FALSE(view.modePopover());

    // The session menu: start (with its timer), bookmarks, save that finds nothing to save.
    SessionRecorder& recorder = *settings->sessionRecorder();
    std::unique_ptr<QMenu> menu(view.makeSessionMenu(nullptr));
    EXPECT_FALSE(menu->findChild<QAction*>(QStringLiteral("session.timer"))->isEnabled());
    view.addSessionBookmark(SessionBookmarkCategory::important);
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Start session recording before adding bookmarks."));
    menu->findChild<QAction*>(QStringLiteral("session.toggle"))->trigger();
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_TRUE(recorder.timerRunning());
    EXPECT_EQ(recorder.currentEventCount(), 1) << "the timer starts with the session";
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session recording started"));
    menu.reset(view.makeSessionMenu(nullptr));
    EXPECT_EQ(menu->findChild<QAction*>(QStringLiteral("session.toggle"))->text(), QStringLiteral("Save session"));
    EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("session.bookmark.chapter"))->isEnabled());
    menu->findChild<QAction*>(QStringLiteral("session.bookmark.important"))->trigger();
    EXPECT_TRUE(toasts.takeLast().endsWith(QStringLiteral(" bookmark added")));
    menu->findChild<QAction*>(QStringLiteral("session.timer"))->trigger();
    EXPECT_FALSE(recorder.timerRunning());
    view.resetSessionTimer();
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session timer reset"));
    EXPECT_EQ(recorder.currentEventCount(), 4);
    menu->findChild<QAction*>(QStringLiteral("session.toggle"))->trigger();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(toasts.takeLast(), QStringLiteral("Session saved"));
    ASSERT_TRUE(recorder.session());
    EXPECT_EQ(recorder.session()->events.size(), 4);
    const QString folder = settings->sessionStorageURL()->toLocalFile();
    EXPECT_TRUE(folder.startsWith(QDir::tempPath())) << qPrintable(folder);
    EXPECT_GE(QDir(folder).entryList({ QStringLiteral("session-*.json") }, QDir::Files).size(), 1);

    // The time code ticks only while the bar shows.
    EXPECT_TRUE(view.tickActive());
    view.hide();
    EXPECT_FALSE(view.tickActive());
}
