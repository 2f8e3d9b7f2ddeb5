#include <QuorlinCore/Windows/WindowLevel.h>
#include <QuorlinCore/Windows/WindowRoles.h>
#include <QuorlinCore/Windows/WindowStacker.h>
#include <QuorlinPlatform/Windows/FakeWindowStackingService.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>

#include <functional>
#include <memory>

namespace {

class WindowStackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto service = std::make_unique<FakeWindowStackingService>();
        fake = service.get();
        WindowStackingService::setShared(std::move(service));
    }
    void TearDown() override { WindowStackingService::setShared(nullptr); }

    // A frameless tool window at the level; with `bypassesManager`, one the window manager does not
    // stack (the stacker alone places it).
    std::unique_ptr<QWidget> window(int level, bool bypassesManager = false)
    {
        auto w = std::make_unique<QWidget>(nullptr,
            bypassesManager ? Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                            : Qt::Tool | Qt::FramelessWindowHint);
        w->resize(50, 50);
        WindowStacker::shared().setLevel(w.get(), level);
        return w;
    }

    FakeWindowStackingService* fake = nullptr;
};

}  // namespace

TEST_F(WindowStackerTest, KeepsVisibleWindowsInLevelOrderNewestOnTopWithinALevel)
{
    auto dialog = window(WindowLevel::quorlinDialogWindow);
    auto toastA = window(WindowLevel::feedback);
    auto panel = window(WindowLevel::capturePanel);
    auto toastB = window(WindowLevel::feedback);
    auto plain = window(WindowLevel::normal);
    for (QWidget* w : {dialog.get(), toastA.get(), panel.get(), toastB.get(), plain.get()})
        w->show();
    QCoreApplication::processEvents();

    const QList<QWidget*> expected {panel.get(), toastA.get(), toastB.get(), dialog.get()};
    EXPECT_EQ(WindowStacker::shared().stackOrder(), expected);
    ASSERT_FALSE(fake->restackCalls.isEmpty());
    const QList<QWindow*> sent = fake->restackCalls.last();
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.first(), panel->windowHandle());
    EXPECT_EQ(sent.last(), dialog->windowHandle());
    // Everything above level 0 is in the above layer; an ordinary window is not.
    EXPECT_TRUE(fake->isKeptAbove(panel->windowHandle()));
    EXPECT_FALSE(fake->isKeptAbove(plain->windowHandle()));

    // Ordering the older toast front puts it over the newer one, still under the dialog.
    WindowStacker::shared().orderFront(toastA.get());
    EXPECT_EQ(WindowStacker::shared().stackOrder(),
        (QList<QWidget*> {panel.get(), toastB.get(), toastA.get(), dialog.get()}));
}

TEST_F(WindowStackerTest, OnlyToolSurfacesBelowTheCapturePanelStayUnderTheDesktopPanels)
{
    auto backdrop = window(WindowLevel::lectureBackdrop);
    auto canvas = window(WindowLevel::floating);
    auto stage = window(WindowLevel::presentationStage);
    auto chrome = window(WindowLevel::presentationChrome);
    auto panel = window(WindowLevel::capturePanel);
    auto dialog = window(WindowLevel::quorlinDialogWindow);
    auto audience = window(WindowLevel::audienceOutput);
    auto overlay = window(WindowLevel::fullDisplayLive);
    auto toast = window(WindowLevel::feedback);
    for (QWidget* w : { overlay.get(), toast.get(), dialog.get(), audience.get(), panel.get(), chrome.get(),
             stage.get(), canvas.get(), backdrop.get() })
        w->show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(fake->restackCalls.isEmpty());
    EXPECT_EQ(fake->restackCalls.last().mid(0, 4),
        (QList<QWindow*> {
            backdrop->windowHandle(), canvas->windowHandle(), stage->windowHandle(), chrome->windowHandle() }));
    EXPECT_EQ(fake->restackUnderPanels.last(), 4);

    // The audience's surfaces, the live overlays, toasts and dialogs cover the panels.
    for (QWidget* w : { backdrop.get(), canvas.get(), stage.get(), chrome.get(), panel.get() })
        w->hide();
    WindowStacker::shared().orderFront(overlay.get());
    EXPECT_EQ(fake->restackUnderPanels.last(), 0);
}

TEST_F(WindowStackerTest, AWindowOrderedBackLiesUnderTheOthersOfItsLevelShownBeforeAndAfter)
{
    auto overlay = window(WindowLevel::fullDisplayLive);
    auto loupe = window(WindowLevel::fullDisplayLive);
    auto later = window(WindowLevel::fullDisplayLive);
    overlay->show();
    loupe->show();
    WindowStacker::shared().orderBackWithinLevel(loupe.get());
    later->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowStacker::shared().stackOrder(), (QList<QWidget*> { loupe.get(), overlay.get(), later.get() }));
}

TEST_F(WindowStackerTest, ModalStateLowersBlockersAndGivesEachItsLevelBack)
{
    auto panel = window(WindowLevel::capturePanel);
    auto toolbar = window(WindowLevel::drawingToolPalette);
    auto hidden = window(WindowLevel::floating);
    auto dialog = std::make_unique<QWidget>();
    panel->show();
    toolbar->show();

    {
        WindowStacker::LevelRestore restore = WindowStacker::shared().beginModalState(dialog.get());
        EXPECT_EQ(WindowStacker::shared().level(panel.get()), WindowLevel::normal);
        EXPECT_EQ(WindowStacker::shared().level(toolbar.get()), WindowLevel::normal);
        EXPECT_EQ(WindowStacker::shared().level(hidden.get()), WindowLevel::floating);  // not visible: untouched
        EXPECT_EQ(WindowStacker::shared().level(dialog.get()), WindowLevel::quorlinDialogWindow);
        EXPECT_FALSE(fake->isKeptAbove(panel->windowHandle()));
        // A window that goes away meanwhile is simply skipped.
        toolbar.reset();
        restore.restore();
        restore.restore();  // only once
    }
    EXPECT_EQ(WindowStacker::shared().level(panel.get()), WindowLevel::capturePanel);
    EXPECT_TRUE(fake->isKeptAbove(panel->windowHandle()));
}

namespace {

// Our kinds of window, as each is made: its level and whether it bypasses the window manager.
struct WindowKind {
    const char* name;
    int level;
    bool bypassesManager;
};

const WindowKind toolSurfaces[] = {
    { "lecture backdrop", WindowLevel::lectureBackdrop, true },
    { "drawing canvas", WindowLevel::floating, true },
    { "drawing palette", WindowLevel::drawingToolPalette, true },
    { "control bar", WindowLevel::drawingUtilityBar, true },
    { "presenter stage", WindowLevel::presentationStage, true },
    { "presenter chrome", WindowLevel::presentationChrome, true },
    { "right capsule", WindowLevel::presentationRightCapsule, true },
    { "capture panel", WindowLevel::capturePanel, false },
    { "toast", WindowLevel::feedback, true },
    { "scroll capture control", WindowLevel::scrollCaptureControl, false },
    { "result window", WindowLevel::quorlinResultWindow, false },
    { "audience output", WindowLevel::audienceOutput, true },
    { "audience drawing", WindowLevel::audienceDrawing, true },
    { "pointer overlay", WindowLevel::fullDisplayLive, true },
    { "recording border", WindowLevel::recordingRegionBorder, true },
    { "page overview", WindowLevel::pageOverview, true },
};

} // namespace

// The one stacking rule: while an alert or dialog of ours is up it lies above every tool surface,
// whatever the surface's level and whether the window manager stacks it or we do; the unmanaged
// tools keep their levels (they stay usable beside the alert), the managed ones step down for the
// dialog's life and get their levels back after.
TEST_F(WindowStackerTest, ADialogLiesAboveEveryKindOfToolSurface)
{
    for (const WindowKind& kind : toolSurfaces) {
        SCOPED_TRACE(kind.name);
        auto tool = window(kind.level, kind.bypassesManager);
        tool->show();
        QMessageBox alert;
        alert.setText(QStringLiteral("Replace the current slide deck?"));
        alert.show();
        QCoreApplication::processEvents();
        {
            WindowStacker::LevelRestore restore = WindowStacker::shared().beginModalState(&alert);
            QCoreApplication::processEvents();
            const QList<QWidget*> order = WindowStacker::shared().stackOrder();
            ASSERT_FALSE(order.isEmpty());
            EXPECT_EQ(order.last(), &alert);
            EXPECT_EQ(WindowStacker::shared().level(tool.get()), kind.bypassesManager ? kind.level : WindowLevel::normal);
            if (kind.bypassesManager) {
                ASSERT_FALSE(fake->restackCalls.isEmpty());
                const QList<QWindow*> sent = fake->restackCalls.last();
                const qsizetype toolAt = sent.indexOf(tool->windowHandle());
                ASSERT_GE(toolAt, 0) << "the stacker never moves the unmanaged window";
                EXPECT_LT(toolAt, sent.indexOf(alert.windowHandle()));
            }
        }
        EXPECT_EQ(WindowStacker::shared().level(tool.get()), kind.level);
        alert.hide();
    }
}

// The order is asked at every pointer move; asked between changes, it follows each kind of change.
TEST_F(WindowStackerTest, TheOrderAskedBetweenChangesFollowsEveryChange)
{
    WindowStacker& stacker = WindowStacker::shared();
    auto canvas = window(WindowLevel::floating);
    auto panel = window(WindowLevel::capturePanel);
    auto toast = window(WindowLevel::feedback);
    auto marked = window(WindowLevel::floating);
    for (QWidget* w : { canvas.get(), panel.get(), toast.get(), marked.get() })
        w->show();
    QCoreApplication::processEvents();
    using Order = QList<QWidget*>;
    ASSERT_EQ(stacker.stackOrder(), (Order { canvas.get(), marked.get(), panel.get(), toast.get() }));

    const struct {
        const char* change;
        std::function<void()> apply;
        Order expected;
    } cases[] = {
        { "hidden", [&] { toast->hide(); }, { canvas.get(), marked.get(), panel.get() } },
        { "shown again", [&] { toast->show(); }, { canvas.get(), marked.get(), panel.get(), toast.get() } },
        { "ordered front", [&] { stacker.orderFront(canvas.get()); },
            { marked.get(), canvas.get(), panel.get(), toast.get() } },
        { "ordered back", [&] { stacker.orderBackWithinLevel(canvas.get()); },
            { canvas.get(), marked.get(), panel.get(), toast.get() } },
        { "new level", [&] { stacker.setLevel(panel.get(), WindowLevel::normal); },
            { canvas.get(), marked.get(), toast.get() } },
        { "asks the user", [&] { WindowRoles::setAsksUser(marked.get()); },
            { canvas.get(), toast.get(), marked.get() } },
        { "forgotten", [&] { stacker.forget(toast.get()); }, { canvas.get(), marked.get() } },
        { "destroyed", [&] { canvas.reset(); }, { marked.get() } },
    };
    for (const auto& step : cases) {
        step.apply();
        EXPECT_EQ(stacker.stackOrder(), step.expected) << step.change;
    }
}

// A window that asks something without being a dialog (the preferences, the window picker) is
// stacked with the dialogs, yet stays listed in the taskbar.
TEST_F(WindowStackerTest, AWindowThatAsksTheUserStacksWithTheDialogsAndStaysInTheTaskbar)
{
    auto stage = window(WindowLevel::audienceOutput, true);
    QWidget preferences;
    WindowRoles::setAsksUser(&preferences);
    stage->show();
    preferences.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowStacker::shared().stackOrder(), (QList<QWidget*> { stage.get(), &preferences }));
    EXPECT_TRUE(fake->isKeptAbove(preferences.windowHandle()));
    EXPECT_FALSE(fake->isSkippingTaskbar(preferences.windowHandle()));
    EXPECT_TRUE(WindowRoles::asksUser(&preferences));
    EXPECT_FALSE(WindowRoles::asksUser(stage.get()));
}

// The window picker opened over each kind of our windows (an annotation editor, the stage, a
// canvas, a toast…) ends above it, last in the order the stacker hands the window manager.
TEST_F(WindowStackerTest, TheWindowPickerOpensAboveEveryKindOfOurWindows)
{
    QWidget picker;
    picker.resize(80, 60);
    WindowRoles::setAsksUser(&picker);
    for (const WindowKind& kind : toolSurfaces) {
        SCOPED_TRACE(kind.name);
        auto tool = window(kind.level, kind.bypassesManager);
        tool->show();
        WindowStacker::shared().orderFront(tool.get());
        picker.show();
        WindowStacker::shared().orderFront(&picker);
        QCoreApplication::processEvents();
        const QList<QWidget*> order = WindowStacker::shared().stackOrder();
        ASSERT_FALSE(order.isEmpty());
        EXPECT_EQ(order.last(), &picker);
        EXPECT_TRUE(fake->isKeptAbove(picker.windowHandle()));
        // The tool brought to the front afterwards stays under it.
        WindowStacker::shared().orderFront(tool.get());
        QCoreApplication::processEvents();
        EXPECT_EQ(WindowStacker::shared().stackOrder().last(), &picker);
        picker.hide();
    }
}

// Who holds the keyboard, over our kinds of window and what has the focus in them.
TEST_F(WindowStackerTest, DialogsAndTextFieldsOfOursHoldTheKeyboard)
{
    QMessageBox alert;
    QFileDialog fileDialog;
    fileDialog.setOption(QFileDialog::DontUseNativeDialog, true);
    QFontDialog fontPanel;
    QWidget preferences;
    WindowRoles::setAsksUser(&preferences);
    auto* preferencesButton = new QPushButton(&preferences);
    auto canvas = window(WindowLevel::floating);
    auto* canvasField = new QLineEdit(canvas.get());
    auto editor = window(WindowLevel::quorlinResultWindow);
    auto* editorButton = new QPushButton(editor.get());
    auto* editorNote = new QTextEdit(editor.get());
    auto* readOnlyNote = new QTextEdit(editor.get());
    readOnlyNote->setReadOnly(true);
    auto* dialogField = fileDialog.findChild<QLineEdit*>();
    ASSERT_NE(dialogField, nullptr);

    auto* preferencesField = new QLineEdit(&preferences);

    // held: no key of ours acts; toolKeys: only the capture, recording and mode shortcuts act.
    struct Case {
        const char* name;
        QWidget* active;
        QWidget* focus;
        bool held;
        bool toolKeys;
    };
    const Case cases[] = {
        { "nothing of ours active", nullptr, nullptr, false, false },
        { "an alert", &alert, nullptr, true, true },
        { "the file name of a file dialog", &fileDialog, dialogField, true, true },
        { "the font panel", &fontPanel, nullptr, true, true },
        { "a button of the preferences", &preferences, preferencesButton, false, true },
        { "a text field of the preferences", &preferences, preferencesField, true, true },
        { "the canvas", canvas.get(), canvas.get(), false, false },
        { "a text typed on the canvas", canvas.get(), canvasField, true, false },
        { "an editor's button", editor.get(), editorButton, false, false },
        { "an editor's note field", editor.get(), editorNote, true, false },
        { "a read-only text", editor.get(), readOnlyNote, false, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowRoles::keyboardHeldByDialog(c.active, c.focus), c.held) << c.name;
        EXPECT_EQ(WindowRoles::toolKeysHeldByWindow(c.active), c.toolKeys) << c.name;
    }
}

// Toasts and the announcement ("All tools minimized", "Ready!") sit above the key-display
// captions, which the full-display live overlays draw, even when an overlay is brought to the
// front after them; a dialog stays above both.
TEST_F(WindowStackerTest, ToastsStackAboveTheKeyCaptionsAndUnderADialog)
{
    auto toast = window(WindowLevel::feedback);
    auto announcement = window(WindowLevel::feedback);
    auto captions = window(WindowLevel::fullDisplayLive);
    auto dialog = window(WindowLevel::quorlinDialogWindow);
    for (QWidget* w : { toast.get(), announcement.get(), dialog.get(), captions.get() })
        w->show();
    for (QWidget* first : { toast.get(), captions.get(), announcement.get(), captions.get() }) {
        WindowStacker::shared().orderFront(first);
        QCoreApplication::processEvents();
        const QList<QWidget*> order = WindowStacker::shared().stackOrder();
        ASSERT_EQ(order.size(), 4);
        EXPECT_EQ(order.first(), captions.get());
        EXPECT_EQ(order.last(), dialog.get());
    }
}

// A modal dialog of ours holds the keyboard from the moment it shows, before it is given the focus,
// and lets it go once it is hidden; a modeless window does not.
TEST_F(WindowStackerTest, AModalDialogHoldsTheKeyboardAsSoonAsItShows)
{
    QWidget modeless;
    modeless.show();
    QMessageBox alert;
    alert.setText(QStringLiteral("Replace the current slide deck?"));
    alert.setWindowModality(Qt::WindowModal);
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(WindowRoles::keyboardHeldByDialog()) << round;
        alert.show();
        EXPECT_TRUE(WindowRoles::keyboardHeldByDialog()) << round;
        alert.hide();
    }
    EXPECT_FALSE(WindowRoles::keyboardHeldByDialog());
}

// Qt raises a tool window to the very top as it shows it and maps it at once: a window the window
// manager leaves alone gets its place from the stacker as it shows, not a turn of the event loop
// later, so it is never mapped over an open menu of ours or over a window of a higher level.
TEST_F(WindowStackerTest, AnUnmanagedWindowTakesItsPlaceAsItShowsUnderAnOpenMenuAndHigherLevels)
{
    const struct {
        const char* name;
        bool menuOpen;
    } cases[] = { { "a menu open", true }, { "no menu", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The audience's picture of a lower level and the recording's border of a higher one
        // already show; the pointer's overlay comes back between them.
        auto audience = window(WindowLevel::audienceOutput, true);
        auto border = window(WindowLevel::recordingRegionBorder, true);
        auto overlay = window(WindowLevel::fullDisplayLive, true);
        audience->show();
        border->show();
        // The two have shown (and been made active, as the platform does) before the menu opens: a
        // window made active while a menu is open closes it.
        QCoreApplication::processEvents();
        QWidget menu(nullptr, Qt::Popup);
        menu.resize(120, 80);
        if (c.menuOpen)
            menu.show();
        QCoreApplication::processEvents();
        if (c.menuOpen) {
            ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        }
        fake->restackCalls.clear();

        overlay->show();
        ASSERT_FALSE(fake->restackCalls.isEmpty()) << "no order given as the window showed";
        const QList<QWindow*> sent = fake->restackCalls.first();
        const QList<QWindow*> expected = c.menuOpen
            ? QList<QWindow*> { audience->windowHandle(), overlay->windowHandle(), border->windowHandle(),
                  menu.windowHandle() }
            : QList<QWindow*> { audience->windowHandle(), overlay->windowHandle(), border->windowHandle() };
        EXPECT_EQ(sent, expected);
        menu.hide();
    }
}
