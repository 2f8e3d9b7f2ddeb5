// The pages of the preferences beyond General, driven through their own controls over the real
// settings object, with injected displays, deck state, devices and commands.
#include "PreferencesTestSupport.h"

#include <QuorlinApp/Preferences/Kit/PCornerPicker.h>
#include <QuorlinApp/Preferences/Kit/PDisplayCard.h>
#include <QuorlinApp/Preferences/Kit/PDropdown.h>
#include <QuorlinApp/Preferences/Kit/PKeyCap.h>
#include <QuorlinApp/Preferences/Kit/PKeyRow.h>
#include <QuorlinApp/Preferences/Kit/PSlider.h>
#include <QuorlinApp/Preferences/Kit/PStepper.h>
#include <QuorlinApp/Preferences/Kit/PTitle.h>
#include <QuorlinApp/Preferences/Kit/PToggle.h>
#include <QuorlinApp/Preferences/Pages/AKButton.h>
#include <QuorlinApp/Preferences/Pages/CursorClickTab.h>
#include <QuorlinApp/Preferences/Pages/DeviceDropdown.h>
#include <QuorlinApp/Preferences/Pages/DrawingTab.h>
#include <QuorlinApp/Preferences/Pages/KeysTab.h>
#include <QuorlinApp/Preferences/Pages/LectureTab.h>
#include <QuorlinApp/Preferences/Pages/RecordingTab.h>
#include <QuorlinApp/Preferences/Pages/ShortcutConflictNote.h>
#include <QuorlinApp/Preferences/Pages/ShortcutsTab.h>
#include <QuorlinApp/Preferences/Pages/SpotlightTab.h>
#include <QuorlinApp/Preferences/Pages/StandbyFontSizeStepper.h>
#include <QuorlinApp/Preferences/Pages/StandbyTemplateGrid.h>
#include <QuorlinApp/Preferences/Pages/StandbyTextInput.h>
#include <QuorlinApp/Preferences/Pages/WebcamTab.h>
#include <QuorlinApp/Preferences/Pages/ZoomTab.h>
#include <QuorlinApp/Preferences/Previews/HaloClickPreview.h>
#include <QuorlinApp/Preferences/Previews/KeyDisplayPreview.h>
#include <QuorlinApp/Preferences/Previews/PreviewGrid.h>
#include <QuorlinApp/Preferences/Previews/SpotlightPreview.h>
#include <QuorlinApp/Preferences/Previews/WebcamCornerPreview.h>

#include <QuorlinCore/Drawing/DrawingTool.h>
#include <QuorlinCore/Hotkeys/GlobalModeShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyManager.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Logging/QuorlinLog.h>
#include <QuorlinLectureKit/Standby/PresentationStandbyDefaults.h>
#include <QuorlinPlatform/Audio/FakeCaptureDeviceCatalog.h>
#include <QuorlinPlatform/Audio/LinuxCaptureDeviceCatalog.h>
#include <QuorlinPlatform/Input/FakeGlobalInputMonitor.h>
#include <QuorlinPlatform/Permissions/FakePermissionService.h>
#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include <TestEnvironment.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

template <typename T> QList<T*> controls(QWidget* page)
{
    return page->findChildren<T*>();
}

QImage picture(QWidget* widget)
{
    return widget->grab().toImage();
}

// Commands that count what the pages asked for.
struct CountingCommands : PreferencesCommands {
    int swaps = 0;
    int saves = 0;
    int resets = 0;
    QList<bool> toggles;
    void swapLectureDisplayRoles() override { ++swaps; }
    void saveCurrentToolPositions() override { ++saves; }
    void resetToolPositions() override { ++resets; }
    void toggleRecording(bool choose) override { toggles.append(choose); }
};

// The platform's permissions answered by a fake for the life of the object.
struct Permissions {
    FakePermissionService* fake;
    Permissions()
    {
        auto service = std::make_unique<FakePermissionService>();
        fake = service.get();
        PermissionService::setShared(std::move(service));
    }
    ~Permissions() { PermissionService::setShared(nullptr); }
};

QString labelText(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

TEST(PreferencePages, SlidersReadTheirValuesTruncatedWithTheirUnits)
{
    StandardSettings settings;
    AppSettings* s = settings.get();
    CursorClickTab cursor(s);
    SpotlightTab spotlight(s);
    ZoomTab zoom(s);
    DrawingTab drawing(s);
    struct Case {
        QWidget* page;
        int slider;
        std::function<void()> set;
        QString reading;
    } cases[] = {
        { &cursor, 0, [s] { s->setHaloRadius(22.7); }, "22" },
        { &cursor, 1, [s] { s->setHaloOpacity(0.5); }, "50%" },
        { &cursor, 1, [s] { s->setHaloOpacity(0.58); }, "58%" },
        { &cursor, 2, [s] { s->setClickEffectDuration(2.0); }, "2.0s" },
        { &cursor, 2, [s] { s->setClickEffectDuration(0.6); }, "0.6s" },
        { &spotlight, 0, [s] { s->setSpotlightRadius(130); }, "130px" },
        { &spotlight, 1, [s] { s->setDimOpacity(0.9); }, "90%" },
        { &spotlight, 1, [s] { s->setDimOpacity(0.55); }, "55%" },
        { &zoom, 0, [s] { s->setZoomFactor(1.5); }, "1.5×" },
        { &zoom, 0, [s] { s->setZoomFactor(6.0); }, "6.0×" },
        { &zoom, 1, [s] { s->setZoomRadius(140); }, "140px" },
        { &drawing, 0, [s] { s->setDrawAutoFadeDuration(5); }, "5s" },
        { &drawing, 1, [s] { s->setDrawFontSize(10); }, "10pt" },
        { &drawing, 1, [s] { s->setDrawFontSize(72); }, "72pt" },
    };
    for (const Case& c : cases) {
        c.set();
        PBoundControl::refreshAll(c.page);
        const QList<PSlider*> sliders = controls<PSlider>(c.page);
        ASSERT_GT(sliders.size(), c.slider) << c.page->objectName().toStdString();
        EXPECT_EQ(sliders.at(c.slider)->reading(), c.reading) << c.page->objectName().toStdString();
    }

    // The sliders end at their ranges' bounds: the radius at 400, the dimming at 90 %.
    QSlider* radius = controls<PSlider>(&spotlight).at(0)->slider();
    radius->setValue(radius->maximum());
    EXPECT_EQ(s->spotlightRadius(), 400.0);
    QSlider* dim = controls<PSlider>(&spotlight).at(1)->slider();
    dim->setValue(dim->maximum());
    EXPECT_NEAR(s->dimOpacity(), 0.9, 1e-9);
    EXPECT_EQ(SpotlightTab::dimHint(), QStringLiteral("Toggle quickly with Ctrl+Shift+S."));
}

TEST(PreferencePages, LessonDefaultsKeepTheStartNumberInRangeAndTheDurationFollowsFading)
{
    StandardSettings settings;
    DrawingTab page(settings.get());
    page.show();
    PStepper* start = controls<PStepper>(&page).at(0);
    settings->setDrawNumberStampStartValue(0);
    PBoundControl::refreshAll(&page);
    start->minusButton()->click();
    EXPECT_EQ(settings->drawNumberStampStartValue(), 0);
    settings->setDrawNumberStampStartValue(99);
    PBoundControl::refreshAll(&page);
    start->plusButton()->click();
    EXPECT_EQ(settings->drawNumberStampStartValue(), 99);

    QWidget* duration = page.findChild<QWidget*>(QStringLiteral("AutoFadeDurationRow"));
    ASSERT_NE(duration, nullptr);
    PToggle* fade = controls<PToggle>(&page).at(1);
    settings->setDrawAutoFadeEnabled(false);
    PBoundControl::refreshAll(&page);
    EXPECT_FALSE(duration->isEnabled());
    fade->button()->click();
    PBoundControl::refreshAll(&page);
    EXPECT_TRUE(settings->drawAutoFadeEnabled());
    EXPECT_TRUE(duration->isEnabled());

    // The hints name the keys as the keyboard says them.
    QStringList hints;
    for (QLabel* hint : page.findChildren<QLabel*>(QStringLiteral("PRowHint")))
        hints << hint->text();
    EXPECT_TRUE(hints.contains(QStringLiteral("Shift+R or the toolbar reset button resets the counter to this value.")))
        << hints.join('|').toStdString();
    EXPECT_TRUE(hints.contains(QStringLiteral("Useful for brief emphasis. Also toggled via Ctrl+F.")));
    EXPECT_EQ(DrawingToolShortcuts::numberStampResetShortcutKeyLabel, QStringLiteral("Shift+R"));
}

TEST(PreferencePreviews, KeyCapsSpellTheExampleAndStandAtTheChosenPlace)
{
    EXPECT_EQ(KeyDisplayPreview::exampleKeys(true), (QStringList { "Ctrl", "Shift", "C" }));
    EXPECT_EQ(KeyDisplayPreview::exampleKeys(false), (QStringList { "Ctrl", "Shift", "ㅊ" }));

    KeyDisplayPreview::Inputs inputs;
    KeyDisplayPreview preview([&inputs] { return inputs; });
    preview.resize(480, preview.height());
    const QRectF screen = preview.screenRect();
    inputs.position = KeyDisplayPosition::topCenter;
    preview.refresh();
    const QImage top = picture(&preview);
    const QList<QRectF> topCaps = KeyDisplayPreview::capRects(inputs, screen);
    EXPECT_DOUBLE_EQ(topCaps.first().top(), 18);
    inputs.position = KeyDisplayPosition::bottomLeft;
    preview.refresh();
    const QImage bottom = picture(&preview);
    const QList<QRectF> leftCaps = KeyDisplayPreview::capRects(inputs, screen);
    EXPECT_DOUBLE_EQ(leftCaps.first().left(), 18);
    EXPECT_DOUBLE_EQ(leftCaps.first().bottom(), screen.bottom() - 18);
    // Caps sit 5 apart.
    EXPECT_DOUBLE_EQ(leftCaps.at(1).left() - leftCaps.at(0).right(), 5);
    // The caps' place shows in the picture: the top row's middle is lit only at the top.
    const QPoint capCentre = topCaps.at(1).center().toPoint();
    EXPECT_NE(top.pixel(capCentre), bottom.pixel(capCentre));

    // The Korean letter changes the last cap.
    inputs.englishOnly = false;
    preview.refresh();
    EXPECT_NE(picture(&preview), bottom);
}

TEST(PreferencePreviews, HaloShowsOnlyItsOwnInputsAndSpotlightDimsOnlyWhenAsked)
{
    StandardSettings settings;
    CursorClickTab page(settings.get());
    page.resize(700, 900);
    page.show();
    auto* halo = page.findChild<HaloClickPreview*>();
    ASSERT_NE(halo, nullptr);
    const QImage before = picture(halo);
    settings->setClickEffectStyle(ClickEffectStyle::pobblePaw);
    settings->setRightClickColor(QColor(Qt::green));
    settings->setClickEffectDuration(1.7);
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(picture(halo), before) << "style, right colour and duration are not shown";
    settings->setHaloRadius(45);
    PBoundControl::refreshAll(&page);
    EXPECT_NE(picture(halo), before);

    SpotlightPreview::Inputs inputs { 100, 0 };
    SpotlightPreview spot([&inputs] { return inputs; });
    spot.resize(480, spot.height());
    const QImage clearSmall = picture(&spot);
    inputs.spotRadius = 300;
    spot.refresh();
    EXPECT_EQ(picture(&spot), clearSmall) << "no dimming at 0 whatever the radius";
    inputs.dimOpacity = 0.9;
    spot.refresh();
    const QImage dimmed = picture(&spot);
    const QPoint corner(8, 8);
    EXPECT_LT(qGray(dimmed.pixel(corner)), qGray(clearSmall.pixel(corner)));
    // Within the clear circle (half the radius) nothing changes.
    const QPoint near(int(0.55 * 480) + 40, int(0.55 * 170));
    EXPECT_EQ(dimmed.pixel(near), clearSmall.pixel(near));
}

TEST(PreferencePreviews, GridLinesAndWebcamBubblePlacement)
{
    // A 160-high grid: horizontal lines at 0, 32, …, 160.
    const QPainterPath grid = PreviewGrid::path(QSizeF(100, 160));
    QList<qreal> rows;
    for (int i = 0; i + 1 < grid.elementCount(); ++i) {
        const QPainterPath::Element from = grid.elementAt(i);
        const QPainterPath::Element to = grid.elementAt(i + 1);
        if (from.isMoveTo() && to.isLineTo() && from.y == to.y && from.x == 0 && to.x == 100)
            rows << from.y;
    }
    EXPECT_EQ(rows, (QList<qreal> { 0, 32, 64, 96, 128, 160 }));

    const QRectF screen(0, 0, 480, 170);
    struct Case {
        WebcamPIPWindow::Corner corner;
        QPointF origin;
    } cases[] = {
        { WebcamPIPWindow::Corner::topLeft, { 18, 18 } },
        { WebcamPIPWindow::Corner::topRight, { 480 - 18 - 64, 18 } },
        { WebcamPIPWindow::Corner::bottomLeft, { 18, 170 - 18 - 64 } },
        { WebcamPIPWindow::Corner::bottomRight, { 480 - 18 - 64, 170 - 18 - 64 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebcamCornerPreview::bubbleRect(c.corner, screen), QRectF(c.origin, QSizeF(64, 64)));

    // Rounded: 12-wide corners (a point 4 in from the corner is inside, 1 in is not); the circle
    // leaves the corner empty.
    const QRectF bubble(0, 0, 64, 64);
    const QPainterPath rounded = WebcamCornerPreview::maskShape(WebcamPIPWindow::Shape::rounded).path(bubble);
    const QPainterPath circle = WebcamCornerPreview::maskShape(WebcamPIPWindow::Shape::circle).path(bubble);
    EXPECT_TRUE(rounded.contains(QPointF(4, 4)));
    EXPECT_FALSE(rounded.contains(QPointF(1, 1)));
    EXPECT_FALSE(circle.contains(QPointF(4, 4)));
    EXPECT_TRUE(circle.contains(QPointF(32, 1.5)));
}

TEST(PreferencePages, KeysPageMovesItsPreviewAndListsFourPositions)
{
    StandardSettings settings;
    KeysTab page(settings.get());
    page.show();
    auto* preview = page.findChild<KeyDisplayPreview*>();
    ASSERT_NE(preview, nullptr);
    PDropdown* position = controls<PDropdown>(&page).at(0);
    EXPECT_EQ(titlesOf(position), (QStringList { "Bottom Center", "Bottom Left", "Bottom Right", "Top Center" }));
    choose(position, QStringLiteral("Top Center"));
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(preview->shown().position, KeyDisplayPosition::topCenter);
    controls<PToggle>(&page).at(0)->button()->click();
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(preview->shown().englishOnly, settings->keyDisplayOnlyModifiers());
    QStringList hints;
    for (QLabel* hint : page.findChildren<QLabel*>(QStringLiteral("PRowHint")))
        hints << hint->text();
    EXPECT_EQ(hints, (QStringList { "Only Ctrl+C, Ctrl+Shift+P-style combos, using English key labels" }));
}

TEST(PreferencePages, ZoomNoticeShowsOnlyWhileTheScreenCannotBeRead)
{
    StandardSettings settings;
    Permissions permissions;
    permissions.fake->screenRecording = true;
    {
        ZoomTab page(settings.get());
        EXPECT_EQ(page.findChild<QWidget*>(QStringLiteral("ZoomScreenCaptureBanner")), nullptr);
    }
    permissions.fake->screenRecording = false;
    ZoomTab page(settings.get());
    EXPECT_NE(page.findChild<QWidget*>(QStringLiteral("ZoomScreenCaptureBanner")), nullptr);
}

// The page is built once and shown many times: each time it shows, its notice follows the
// permission as it is then (granted or taken away while the window was closed).
TEST(PreferencePages, NoticesFollowThePermissionEachTimeThePageShows)
{
    StandardSettings settings;
    Permissions permissions;
    const PreferencesServices services;
    permissions.fake->screenRecording = false;
    permissions.fake->microphone = false;
    permissions.fake->camera = false;
    ZoomTab zoom(settings.get());
    RecordingTab recording(settings.get(), services);
    WebcamTab webcam(settings.get(), services);
    struct Page {
        QWidget* page;
        const char* banner;
        bool* permission;
    } pages[] = {
        { &zoom, "ZoomScreenCaptureBanner", &permissions.fake->screenRecording },
        { &recording, "MicrophoneBanner", &permissions.fake->microphone },
        { &webcam, "CameraBanner", &permissions.fake->camera },
    };
    for (const bool granted : { true, false, true }) {
        for (const Page& p : pages) {
            *p.permission = granted;
            p.page->show();
            auto* banner = p.page->findChild<QWidget*>(QLatin1String(p.banner));
            EXPECT_EQ(banner != nullptr, !granted) << p.banner << " granted " << granted;
            if (banner) {
                EXPECT_TRUE(banner->isVisibleTo(p.page)) << p.banner;
            }
            p.page->hide();
        }
    }
}

namespace {

struct LectureHarness {
    StandardSettings settings;
    CountingCommands commands;
    QList<DisplayDescription> displays;
    LectureDeckStatus deck;
    PreferencesServices services(bool withCommands)
    {
        PreferencesServices result;
        result.commands = withCommands ? &commands : nullptr;
        result.displays = [this] { return displays; };
        result.deckStatus = [this] { return deck; };
        return result;
    }
};

} // namespace

TEST(LecturePage, OneDisplayShowsTheNoteTwoOfferBothWithRolesAndTheSwapWritesBoth)
{
    LectureHarness h;
    h.displays = { { 11, QStringLiteral("Laptop"), QSizeF(1512, 982) } };
    LectureTab page(h.settings.get(), h.services(false));
    page.show();
    EXPECT_NE(page.findChild<QLabel*>(QStringLiteral("SingleMonitorNote")), nullptr);
    EXPECT_EQ(page.findChild<PDropdown*>(QStringLiteral("PresenterDisplayDropdown")), nullptr);
    EXPECT_EQ(page.findChild<QAbstractButton*>(QStringLiteral("SwapDisplaysButton")), nullptr);

    h.displays.append({ 22, QStringLiteral("Projector <b>X</b>"), QSizeF(1920, 1080) });
    h.settings->setPresenterDisplayID(22);
    h.settings->setControlDisplayID(11);
    PBoundControl::refreshAll(&page);
    // The layout is built anew once the event that changed it is over.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.findChild<QLabel*>(QStringLiteral("SingleMonitorNote")), nullptr);
    auto* presenter = page.findChild<PDropdown*>(QStringLiteral("PresenterDisplayDropdown"));
    auto* control = page.findChild<PDropdown*>(QStringLiteral("ControlDisplayDropdown"));
    ASSERT_TRUE(presenter && control);
    const QStringList expected { "Laptop  (1512×982) · Control", "Projector <b>X</b>  (1920×1080) · Presenter" };
    EXPECT_EQ(titlesOf(presenter), expected);
    EXPECT_EQ(titlesOf(control), expected);
    EXPECT_TRUE(presenter->currentLabel().endsWith(QStringLiteral(" · Presenter")));
    EXPECT_EQ(page.findChild<PDisplayCard*>(QStringLiteral("PresenterDisplayCard"))->name(),
        QStringLiteral("Projector <b>X</b> (1920×1080)"));

    // Without the application the swap writes both settings.
    page.findChild<QAbstractButton*>(QStringLiteral("SwapDisplaysButton"))->click();
    EXPECT_EQ(h.settings->presenterDisplayID(), 11u);
    EXPECT_EQ(h.settings->controlDisplayID(), 22u);
    PBoundControl::refreshAll(&page);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.findChild<PDisplayCard*>(QStringLiteral("PresenterDisplayCard"))->name(),
        QStringLiteral("Laptop (1512×982)"));
    // The tool buttons do nothing without it.
    page.findChild<QAbstractButton*>(QStringLiteral("SaveToolPositionsButton"))->click();

    // With the application, the commands go to it.
    LectureTab withApp(h.settings.get(), h.services(true));
    withApp.findChild<QAbstractButton*>(QStringLiteral("SwapDisplaysButton"))->click();
    withApp.findChild<QAbstractButton*>(QStringLiteral("SaveToolPositionsButton"))->click();
    withApp.findChild<QAbstractButton*>(QStringLiteral("ResetToolPositionsButton"))->click();
    EXPECT_EQ(h.commands.swaps, 1);
    EXPECT_EQ(h.commands.saves, 1);
    EXPECT_EQ(h.commands.resets, 1);
    EXPECT_EQ(h.settings->presenterDisplayID(), 11u) << "the controller swaps, not the page";
}

TEST(LecturePage, DeckStatusFollowsTheLoader)
{
    LectureHarness h;
    LectureTab page(h.settings.get(), h.services(false));
    page.show();
    auto* spinner = page.findChild<QProgressBar*>(QStringLiteral("DeckLoadingIndicator"));
    ASSERT_NE(spinner, nullptr);
    const auto hint = [&] {
        for (QLabel* label : page.findChildren<QLabel*>(QStringLiteral("PRowHint"))) {
            if (label->text().startsWith(QStringLiteral("Supports PDF")))
                return label->text();
        }
        return QString();
    };
    EXPECT_EQ(labelText(&page, QStringLiteral("DeckStatusText")), QStringLiteral("Open from the tray icon"));
    EXPECT_EQ(hint(), QStringLiteral("Supports PDF, PPT, PPTX, Keynote, images, and videos"));
    EXPECT_FALSE(spinner->isVisible());

    struct Case {
        LectureDeckStatus deck;
        QString status;
        QString secondLine;
    } cases[] = {
        { { 0, std::nullopt, true }, "Open from the tray icon", "" },
        { { 24, QStringLiteral("Unit 1"), false }, "Loaded", "Unit 1 · 24p" },
        { { 3, std::nullopt, true }, "Loaded", "- · 3p" },
        { { 0, std::nullopt, false }, "Open from the tray icon", "" },
    };
    for (const Case& c : cases) {
        h.deck = c.deck;
        PBoundControl::refreshAll(&page);
        EXPECT_EQ(labelText(&page, QStringLiteral("DeckStatusText")), c.status);
        const QStringList lines = hint().split('\n');
        EXPECT_EQ(lines.size() > 1 ? lines.at(1) : QString(), c.secondLine);
        EXPECT_EQ(spinner->isVisible(), c.deck.isLoading) << "exactly while loading";
    }
}

TEST(LecturePage, StandbyEditorAppliesTemplatesResetsAndKeepsTheCaretWhileTyping)
{
    LectureHarness h;
    LectureTab page(h.settings.get(), h.services(false));
    page.resize(700, 900);
    page.show();
    h.settings->setPresentationStandbyTitleSize(40);
    auto* grid = page.findChild<StandbyTemplateGrid*>();
    ASSERT_NE(grid, nullptr);
    PBoundControl::refreshAll(&page);
    // The defaults are the "Before" template's texts.
    EXPECT_EQ(grid->activeTemplates(), (QStringList { "beforeStart" }));

    page.findChild<QAbstractButton*>(QStringLiteral("StandbyTemplate_break"))->click();
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(h.settings->presentationStandbyTitle(), QStringLiteral("Break time"));
    EXPECT_EQ(
        h.settings->presentationStandbyMessage(), QStringLiteral("We will take a short break and continue soon."));
    EXPECT_EQ(h.settings->presentationStandbyFooter(), QStringLiteral("Please return by the resume time."));
    EXPECT_EQ(h.settings->presentationStandbyTitleSize(), 40.0) << "templates keep the sizes";
    EXPECT_EQ(grid->activeTemplates(), (QStringList { "break" }));

    // Typing in the message: every keystroke is stored, focus and caret stay, the highlight goes.
    QList<StandbyTextInput*> inputs = page.findChildren<StandbyTextInput*>();
    ASSERT_EQ(inputs.size(), 3);
    QPlainTextEdit* message = inputs.at(1)->editor();
    ASSERT_NE(message, nullptr);
    QApplication::setActiveWindow(&page);
    message->setFocus();
    QTextCursor caret = message->textCursor();
    caret.setPosition(2);
    message->setTextCursor(caret);
    QObject::connect(h.settings.get(), &AppSettings::presentationStandbyMessageChanged, &page,
        [&page] { PBoundControl::refreshAll(&page); });
    QTest::keyClicks(message, QStringLiteral("xy"));
    EXPECT_EQ(
        h.settings->presentationStandbyMessage(), QStringLiteral("Wexy will take a short break and continue soon."));
    EXPECT_EQ(message->textCursor().position(), 4);
    EXPECT_TRUE(message->hasFocus());
    EXPECT_TRUE(grid->activeTemplates().isEmpty());
    QLineEdit* title = inputs.at(0)->field();
    title->setFocus();
    title->setCursorPosition(0);
    QObject::connect(h.settings.get(), &AppSettings::presentationStandbyTitleChanged, &page,
        [&page] { PBoundControl::refreshAll(&page); });
    QTest::keyClicks(title, QStringLiteral("<i>"));
    EXPECT_EQ(h.settings->presentationStandbyTitle(), QStringLiteral("<i>Break time"));
    EXPECT_EQ(title->cursorPosition(), 3);
    EXPECT_TRUE(title->hasFocus());

    // Reset: default texts, sizes 34 and 16; shown in place.
    QStringList logged;
    const QuorlinLogSink previous = setQuorlinLogSink([&logged](const QString& line) { logged << line; });
    page.findChild<AKButton*>(QStringLiteral("StandbyResetButton"))->click();
    setQuorlinLogSink(previous);
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(logged.count(QStringLiteral("Quorlin: AKButton clicked")), 1);
    EXPECT_EQ(h.settings->presentationStandbyTitle(), PresentationStandbyDefaults::title());
    EXPECT_EQ(h.settings->presentationStandbyTitleSize(), 34.0);
    EXPECT_EQ(h.settings->presentationStandbyMessageSize(), 16.0);
    EXPECT_EQ(title->text(), PresentationStandbyDefaults::title());

    // Two steppers (title, message); the footer has none.
    const QList<StandbyFontSizeStepper*> steppers = page.findChildren<StandbyFontSizeStepper*>();
    ASSERT_EQ(steppers.size(), 2);
    EXPECT_EQ(steppers.at(0)->reading(), QStringLiteral("34pt"));
}

TEST(LecturePage, FontSizeStepperDisablesNearItsBoundsAndReadsWholePoints)
{
    double size = 15.9996;
    StandbyFontSizeStepper stepper(
        PBinding<double> { [&size] { return size; }, [&size](const double& v) { size = v; } }, 16, 96, 34);
    EXPECT_FALSE(stepper.minusButton()->isEnabled());
    EXPECT_TRUE(stepper.plusButton()->isEnabled());
    stepper.plusButton()->click();
    EXPECT_DOUBLE_EQ(size, 16.9996);

    struct Case {
        double value;
        QString reading;
        bool minus;
        bool plus;
    } cases[] = {
        { 35.5, "36pt", true, true },
        { 34.4, "34pt", true, true },
        { 96.0, "96pt", true, false },
        { 95.9995, "96pt", true, false },
        { 120, "120pt", true, false },
        { std::numeric_limits<double>::quiet_NaN(), QString::fromUtf8("—"), true, true },
    };
    for (const Case& c : cases) {
        size = c.value;
        stepper.refresh();
        EXPECT_EQ(stepper.reading(), c.reading) << c.value;
        EXPECT_EQ(stepper.minusButton()->isEnabled(), c.minus) << c.value;
        EXPECT_EQ(stepper.plusButton()->isEnabled(), c.plus) << c.value;
    }
    // A size that is not a number steps from the default.
    size = std::numeric_limits<double>::quiet_NaN();
    stepper.refresh();
    stepper.minusButton()->click();
    EXPECT_DOUBLE_EQ(size, 33);
    // Above the range the minus steps down by one, toward the range.
    size = 120;
    stepper.refresh();
    stepper.minusButton()->click();
    EXPECT_DOUBLE_EQ(size, 119);

    EXPECT_EQ(StandbyTemplateGrid::columnCount(112), 1);
    EXPECT_EQ(StandbyTemplateGrid::columnCount(231), 1);
    EXPECT_EQ(StandbyTemplateGrid::columnCount(232), 2);
    EXPECT_EQ(StandbyTemplateGrid::columnCount(600), 5);
}

TEST(RecordingPage, MicrophoneMenuHasDistinctOptionsAndTheButtonFollowsTheRecording)
{
    StandardSettings settings;
    Permissions permissions;
    FakeCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache devices(catalog);
    CountingCommands commands;
    PreferencesServices services;
    services.devices = &devices;
    services.commands = &commands;
    RecordingTab page(settings.get(), services);
    page.show();
    auto* microphone = page.findChild<DeviceDropdown*>(QStringLiteral("MicrophoneDropdown"));
    ASSERT_NE(microphone, nullptr);
    EXPECT_EQ(titlesOf(microphone->dropdown()), (QStringList { "Off (Video Only)", "System Default" }));

    catalog.setAudioSources({ { QStringLiteral("default"), QStringLiteral("Echo of default"), false },
        { QStringLiteral("usb-mic"), QStringLiteral("USB <b>Mic</b>"), false },
        { QStringLiteral(""), QStringLiteral("Nameless"), false },
        { QStringLiteral("hdmi.monitor"), QStringLiteral("Monitor of HDMI"), false } });
    EXPECT_EQ(
        titlesOf(microphone->dropdown()), (QStringList { "Off (Video Only)", "System Default", "USB <b>Mic</b>" }));
    choose(microphone->dropdown(), QStringLiteral("USB <b>Mic</b>"));
    EXPECT_EQ(settings->recordingAudioDeviceUID(), std::optional<QString>(QStringLiteral("usb-mic")));
    choose(microphone->dropdown(), QStringLiteral("Off (Video Only)"));
    EXPECT_EQ(settings->recordingAudioDeviceUID(), std::nullopt) << "off stores no identifier";
    EXPECT_FALSE(settings.store().contains(QStringLiteral("recordingAudioDeviceUID")));
    EXPECT_EQ(microphone->dropdown()->currentLabel(), QStringLiteral("Off (Video Only)"));

    // The auto-enable row greys while the overlays are left out of recordings; its value stays.
    QWidget* autoEnable = page.findChild<QWidget*>(QStringLiteral("AutoEnableEffectsRow"));
    settings->setRecordingAutoEnableEffects(true);
    settings->setRecordLectureToolsInRecording(false);
    PBoundControl::refreshAll(&page);
    EXPECT_FALSE(autoEnable->isEnabled());
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(autoEnable->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_DOUBLE_EQ(effect->opacity(), 0.55);
    EXPECT_TRUE(settings->recordingAutoEnableEffects());
    settings->setRecordLectureToolsInRecording(true);
    PBoundControl::refreshAll(&page);
    EXPECT_TRUE(autoEnable->isEnabled());
    EXPECT_DOUBLE_EQ(effect->opacity(), 1.0);

    // The title button: its label follows the recording, one click one toggle.
    auto* button = page.findChild<QWidget*>(QStringLiteral("RecordingToggleButton"))->findChild<QAbstractButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("Alt+Shift+R Start Recording"));
    button->click();
    EXPECT_EQ(commands.toggles, (QList<bool> { false }));
    settings->setIsRecording(true);
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(button->text(), QStringLiteral("Alt+Shift+R Stop Recording"));

    // The countdown stops at 0 and 10.
    PStepper* countdown = controls<PStepper>(&page).at(0);
    settings->setRecordingCountdownSeconds(10);
    PBoundControl::refreshAll(&page);
    countdown->plusButton()->click();
    EXPECT_EQ(settings->recordingCountdownSeconds(), 10);

    permissions.fake->microphone = false;
    RecordingTab withoutMic(settings.get(), services);
    EXPECT_NE(withoutMic.findChild<QWidget*>(QStringLiteral("MicrophoneBanner")), nullptr);
}

TEST(RecordingPage, ASoundServerSourceLoadedWhileOpenAppearsAndMonitorsNever)
{
    QProcess info;
    info.start(QStringLiteral("pactl"), { QStringLiteral("info") });
    if (!info.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || info.exitCode() != 0)
        GTEST_SKIP() << "no sound server";
    StandardSettings settings;
    LinuxCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache devices(catalog);
    PreferencesServices services;
    services.devices = &devices;
    RecordingTab page(settings.get(), services);
    auto* microphone = page.findChild<DeviceDropdown*>(QStringLiteral("MicrophoneDropdown"));
    const auto pactl = [](const QStringList& arguments) -> std::optional<QString> {
        QProcess process;
        process.start(QStringLiteral("pactl"), arguments);
        if (!process.waitForFinished(QuorlinTest::loadedMachineCeilingMs) || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString sink = QStringLiteral("quorlinprefsink%1").arg(QCoreApplication::applicationPid());
    const auto module = pactl({ QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
        QStringLiteral("sink_name=") + sink, QStringLiteral("sink_properties=device.description=PrefsTestSink") });
    ASSERT_TRUE(module);
    const QString source = QStringLiteral("quorlinprefmic%1").arg(QCoreApplication::applicationPid());
    const auto remap = pactl({ QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
        QStringLiteral("master=") + sink + QStringLiteral(".monitor"), QStringLiteral("source_name=") + source,
        QStringLiteral("source_properties=device.description=PrefsTestMic") });
    ASSERT_TRUE(remap);
    const auto titles = [&] { return titlesOf(microphone->dropdown()); };
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return titles().contains(QStringLiteral("PrefsTestMic")); }))
        << titles().join('|').toStdString();
    for (const QString& title : titles())
        EXPECT_FALSE(title.startsWith(QStringLiteral("Monitor of"))) << title.toStdString();
    EXPECT_EQ(titles().count(QStringLiteral("System Default")), 1);
    pactl({ QStringLiteral("unload-module"), *remap });
    pactl({ QStringLiteral("unload-module"), *module });
    EXPECT_TRUE(QuorlinTest::waitUntil([&] { return !titles().contains(QStringLiteral("PrefsTestMic")); }));
}

TEST(WebcamPage, DefaultCameraStoresNothingAndTheCornerMovesThePreview)
{
    StandardSettings settings;
    Permissions permissions;
    FakeCaptureDeviceCatalog catalog;
    DeviceDiscoveryCache devices(catalog);
    PreferencesServices services;
    services.devices = &devices;
    WebcamTab page(settings.get(), services);
    page.resize(700, 800);
    page.show();
    auto* camera = page.findChild<DeviceDropdown*>(QStringLiteral("CameraDropdown"));
    EXPECT_EQ(titlesOf(camera->dropdown()), (QStringList { "Default Camera" }));
    catalog.setVideoInputs({ { QStringLiteral("/dev/video0"), QStringLiteral("Webcam C920") } });
    EXPECT_EQ(titlesOf(camera->dropdown()), (QStringList { "Default Camera", "Webcam C920" }));
    choose(camera->dropdown(), QStringLiteral("Webcam C920"));
    EXPECT_EQ(settings->webcamDeviceUID(), std::optional<QString>(QStringLiteral("/dev/video0")));
    choose(camera->dropdown(), QStringLiteral("Default Camera"));
    EXPECT_EQ(settings->webcamDeviceUID(), std::nullopt);
    EXPECT_FALSE(settings.store().contains(QStringLiteral("webcamDeviceUID")));

    auto* preview = page.findChild<WebcamCornerPreview*>();
    ASSERT_NE(preview, nullptr);
    const QImage before = picture(preview);
    auto* picker = page.findChild<PCornerPicker*>();
    ASSERT_NE(picker, nullptr);
    picker->corner(WebcamPIPWindow::Corner::bottomLeft)->click();
    EXPECT_EQ(settings.store().value(QStringLiteral("webcamPIPCorner")).toString(), QStringLiteral("bottomLeft"));
    PBoundControl::refreshAll(&page);
    EXPECT_EQ(preview->shown().corner, WebcamPIPWindow::Corner::bottomLeft);
    EXPECT_NE(picture(preview), before);

    permissions.fake->camera = false;
    WebcamTab withoutCamera(settings.get(), services);
    EXPECT_NE(withoutCamera.findChild<QWidget*>(QStringLiteral("CameraBanner")), nullptr);
}

TEST(ShortcutsPage, EditionsListTheirRowsInKeyboardNames)
{
    const auto labels = [](ShortcutsTab& page) {
        QStringList rows;
        for (PKeyRow* row : page.rows()) {
            QStringList keys;
            for (QWidget* item : row->keyItems()) {
                if (auto* cap = qobject_cast<PKeyCap*>(item))
                    keys << cap->label();
                else if (auto* text = qobject_cast<QLabel*>(item))
                    keys << text->text();
            }
            rows << keys.join(' ');
        }
        return rows;
    };
    ShortcutsTab capture(QuorlinEdition::capture);
    EXPECT_EQ(labels(capture), (QStringList { "Alt Shift 3", "Alt Shift 4", "Alt Shift W", "Alt Shift 5", "ESC" }));
    ShortcutsTab lecture(QuorlinEdition::lecture);
    const QStringList lectureRows = labels(lecture);
    EXPECT_EQ(lectureRows.mid(7, 2), (QStringList { "Alt Shift R", "Alt Shift Space" }));
    EXPECT_EQ(lectureRows.size(), 7 + 2 + 13 + 1);
    EXPECT_TRUE(lectureRows.contains(QStringLiteral("Ctrl F")));
    EXPECT_TRUE(lectureRows.contains(QStringLiteral("Ctrl+Z / Ctrl+Y")));
    EXPECT_TRUE(lectureRows.contains(QStringLiteral("Shift R")));
    EXPECT_TRUE(lectureRows.contains(QStringLiteral("H / X")));
    ShortcutsTab recording(QuorlinEdition::recording);
    EXPECT_EQ(labels(recording),
        (QStringList {
            "Ctrl Shift S", "Ctrl Shift Z", "Ctrl Shift K", "Ctrl Shift H", "Alt Shift R", "Alt Shift Space", "ESC" }));

    // Only the last row ("Exit Current Mode") goes without a rule.
    ShortcutsTab combo(QuorlinEdition::combo);
    int withoutRule = 0;
    for (PKeyRow* row : combo.rows())
        withoutRule += row->isLast() ? 1 : 0;
    EXPECT_EQ(withoutRule, 1);
    EXPECT_TRUE(combo.rows().last()->isLast());
}

TEST(ShortcutsPage, ARowWhoseKeysAnotherProgramHoldsSaysSo)
{
    HotkeyRegistry registry;
    auto monitor = std::make_unique<FakeGlobalInputMonitor>();
    FakeGlobalInputMonitor* fake = monitor.get();
    HotkeyManager hotkeys(std::move(monitor), registry);
    hotkeys.start();
    ShortcutsTab page(QuorlinEdition::combo, &hotkeys);
    page.show();
    const auto noteShown = [&page](const QString& keys) {
        for (ShortcutConflictNote* note : page.findChildren<ShortcutConflictNote*>()) {
            if (hotkeyLabel(note->combo().modifiers, QString()) + QString::number(note->combo().keyCode) == keys)
                return note->isVisible();
        }
        return false;
    };
    const HotkeyKeyCombo zoom = keyCombo(GlobalModeShortcut::zoom);
    const QString zoomKey = hotkeyLabel(zoom.modifiers, QString()) + QString::number(zoom.keyCode);
    EXPECT_FALSE(noteShown(zoomKey));
    fake->heldElsewhere = { GlobalKeyGrab { zoom.keyCode, zoom.modifiers.rawValue() } };
    hotkeys.setExitModeAvailable(true);
    EXPECT_TRUE(noteShown(zoomKey));
    int shown = 0;
    for (ShortcutConflictNote* note : page.findChildren<ShortcutConflictNote*>())
        shown += note->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 1);
    fake->heldElsewhere.clear();
    hotkeys.setExitModeAvailable(false);
    EXPECT_FALSE(noteShown(zoomKey));
}
