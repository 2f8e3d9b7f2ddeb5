#include "CapturePanelTestSupport.h"

#include "MemoryCapturePanelSettings.h"
#include <QuorlinApp/CapturePanel/AppSettingsCapturePanelSettings.h>
#include <QuorlinApp/CapturePanel/CapturePanelDesign.h>
#include <QuorlinApp/CapturePanel/CapturePanelHeader.h>
#include <QuorlinApp/CapturePanel/CapturePanelHoverCard.h>
#include <QuorlinApp/CapturePanel/HeaderActionButton.h>
#include <QuorlinApp/CapturePanel/HeaderPillButton.h>
#include <QuorlinApp/CapturePanel/IconTileButton.h>
#include <QuorlinApp/CapturePanel/LectureOverlayToolsMenu.h>
#include <QuorlinApp/CapturePanel/LectureToolContent.h>
#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinApp/Settings/AppSettings.h>
#include <QuorlinCore/Design/QuorlinPalette.h>
#include <QuorlinCore/Localization/AppLanguage.h>
#include <QuorlinCore/Time/MediaClock.h>
#include <QuorlinCore/Tooltips/CaptureHoverTooltipController.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QMenu>
#include <QTest>

namespace {

LectureOverlayToolsMenu makeMenu(CapturePanelSettings& settings)
{
    CapturePanelSettings* s = &settings;
    return LectureOverlayToolsMenu({ [s] { return s->cursorHaloEnabled(); }, [s](bool on) { s->setHaloToggle(on); } },
        { [s] { return s->laserPointerEnabled(); }, [s](bool on) { s->setLaserToggle(on); } },
        { [s] { return s->clickEffectsEnabled(); }, [s](bool on) { s->setClickEffectsEnabled(on); } },
        { [s] { return s->keyDisplayEnabled(); }, [s](bool on) { s->setKeyDisplayEnabled(on); } });
}

QList<QAction*> items(QMenu& menu)
{
    QList<QAction*> result;
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator())
            result << action;
    }
    return result;
}

} // namespace

TEST(CapturePanelControls, HaloAndLaserExcludeEachOtherWhileClickAndKeyStandAlone)
{
    MemoryCapturePanelSettings settings;
    LectureOverlayToolsMenu menu = makeMenu(settings);
    std::unique_ptr<QMenu> shown = menu.makeMenu();
    QStringList texts;
    for (QAction* action : shown->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text().trimmed());
    EXPECT_EQ(texts, (QStringList { "Cursor Halo", "Laser Pointer", "-", "Click Display", "Key Display" }));

    // All off: dim capsule, plain outline.
    EXPECT_EQ(menu.activeCount(), 0);
    EXPECT_EQ(menu.foregroundColor(), CapturePanelDesign::textDim());
    EXPECT_EQ(menu.outlineColor(), CapturePanelDesign::line());

    const auto choose = [&](int index) {
        std::unique_ptr<QMenu> opened = menu.makeMenu();
        items(*opened)[index]->trigger();
    };
    const auto state = [&] {
        return QList<bool> { settings.cursorHaloEnabled(), settings.laserPointerEnabled(),
            settings.clickEffectsEnabled(), settings.keyDisplayEnabled() };
    };
    choose(1); // laser on
    EXPECT_EQ(state(), (QList<bool> { false, true, false, false }));
    EXPECT_EQ(menu.foregroundColor(), QuorlinPalette::subToolKeyClick());
    EXPECT_EQ(menu.outlineColor(), CapturePanelDesign::withOpacity(QuorlinPalette::subToolKeyClick(), 0.38));
    choose(2); // click display on
    choose(3); // key display on
    EXPECT_EQ(state(), (QList<bool> { false, true, true, true }));
    choose(0); // halo on: laser off, the displays untouched
    EXPECT_EQ(state(), (QList<bool> { true, false, true, true }));
    choose(1); // laser on: halo off
    EXPECT_EQ(state(), (QList<bool> { false, true, true, true }));
    choose(1); // laser off: only the laser changes
    EXPECT_EQ(state(), (QList<bool> { false, false, true, true }));
    choose(2); // click off: key stays on
    EXPECT_EQ(state(), (QList<bool> { false, false, false, true }));
    EXPECT_EQ(menu.activeCount(), 1);

    // The menu's check marks follow the settings, whoever changed them.
    settings.setHaloToggle(true);
    std::unique_ptr<QMenu> reopened = menu.makeMenu();
    QList<bool> checks;
    QList<bool> marks; // what the styled menu shows: a check mark ahead of the name
    for (QAction* action : items(*reopened)) {
        checks << action->isChecked();
        marks << action->text().startsWith(QStringLiteral("✓ "));
    }
    EXPECT_EQ(checks, (QList<bool> { true, false, false, true }));
    EXPECT_EQ(marks, checks);

    const auto card = CapturePanelHoverCard::content(&menu);
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->title, QStringLiteral("Lecture Effects"));
    EXPECT_EQ(card->description,
        QStringLiteral("Turn cursor halo, laser pointer, click display, and key display on or off from this menu."));
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Pointer, click, and key display effects"));
}

TEST(CapturePanelControls, HeaderShowsTheEditionAndThePillOnlyWithAnUpdate)
{
    const struct {
        const char* edition;
        QString title;
        QString subtitle;
    } cases[] = {
        { "combo", "Quorlin", "All-in-one screen tool" },
        { "capture", "Quorlin Capture", "Screenshot and image capture tool" },
        { "recording", "Quorlin Recording", "Screen recording and media capture tool" },
        { "lecture", "Quorlin Lecture", "Lecture creation and session replay tool" },
    };
    for (const auto& c : cases) {
        PanelEditionScope edition(QString::fromLatin1(c.edition));
        CapturePanelHeader header({});
        EXPECT_EQ(header.titleText(), c.title);
        EXPECT_EQ(header.subtitleText(), c.subtitle);
    }

    bool update = false;
    QStringList calls;
    CapturePanelHeader::Actions actions;
    actions.showContextMenu = [&] { calls << "more"; };
    actions.openPreferences = [&] { calls << "preferences"; };
    actions.quit = [&] { calls << "quit"; };
    actions.hasAvailableUpdate = [&] { return update; };
    actions.openAvailableUpdateOrCheck = [&] { calls << "update"; };
    CapturePanelHeader header(actions);
    EXPECT_TRUE(header.updatePill()->isHidden());
    update = true;
    header.refreshUpdatePill();
    EXPECT_FALSE(header.updatePill()->isHidden());
    EXPECT_EQ(header.updatePill()->title(), QStringLiteral("Update"));
    const auto pillCard = CapturePanelHoverCard::content(header.updatePill());
    ASSERT_TRUE(pillCard.has_value());
    EXPECT_EQ(pillCard->title, QStringLiteral("Download New Version"));
    EXPECT_EQ(pillCard->description, QStringLiteral("Download New Version"));

    header.show();
    QStringList helps;
    for (HeaderActionButton* button : header.actionButtons()) {
        helps << button->help();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTest::mouseClick(header.updatePill(), Qt::LeftButton);
    EXPECT_EQ(helps, (QStringList { "More", "Preferences", "Quit Quorlin" }));
    EXPECT_EQ(calls, (QStringList { "more", "preferences", "quit", "update" }));
}

TEST(CapturePanelControls, PressingAHeaderButtonKeepsHoverCardsAwayForThreeSeconds)
{
    double now = 1000;
    MediaClock::setSource([&] { return now; });
    CapturePanelHeader header({});
    header.show();
    QTest::mouseClick(header.actionButtons().first(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(CaptureHoverTooltipController::suppressedUntil(), 1003);
    MediaClock::setSource({});
}

TEST(CapturePanelControls, HeaderTextsFollowTheInterfaceLanguage)
{
    PanelEditionScope edition(QStringLiteral("combo"));
    setPreferredAppLanguage(AppLanguage::korean);
    CapturePanelHeader header({});
    EXPECT_EQ(header.titleText(), QStringLiteral("Quorlin"));
    EXPECT_EQ(header.subtitleText(), QStringLiteral("몽땅 다 되는 스크린 도구"));
    EXPECT_EQ(header.actionButtons().last()->help(), QStringLiteral("Quorlin 종료"));
    setPreferredAppLanguage(AppLanguage::english);
}

TEST(CapturePanelControls, EverySymbolDrawsInTheColourAsked)
{
    const QStringList symbols = SymbolIcon::knownSymbols();
    for (const char* used : { "chevron.down", "chevron.up", "ellipsis", "gearshape", "power", "play.rectangle.fill",
             "sparkles", "cursorarrow.rays", "scope", "cursorarrow.click.2", "keyboard", "folder", "trash", "waveform",
             "mic.fill", "record.circle.fill", "xmark", "checkmark", "eye", "pin", "scissors" })
        EXPECT_TRUE(symbols.contains(QString::fromLatin1(used))) << used;
    const QColor red(220, 30, 40);
    for (const QString& symbol : symbols) {
        EXPECT_TRUE(QFile::exists(SymbolIcon::fallbackPath(symbol))) << qPrintable(symbol);
        const QImage image = SymbolIcon::pixmap(symbol, 24, red).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(24, 24)) << qPrintable(symbol);
        int ink = 0;
        bool onlyRed = true;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 128)
                    continue;
                ++ink;
                // Premultiplied storage rounds the colour of pixels that are not fully opaque.
                onlyRed = onlyRed && std::abs(qRed(pixel) - 220) <= 3 && std::abs(qGreen(pixel) - 30) <= 3
                    && std::abs(qBlue(pixel) - 40) <= 3;
            }
        }
        EXPECT_GT(ink, 12) << qPrintable(symbol);
        EXPECT_TRUE(onlyRed) << qPrintable(symbol);
    }
    EXPECT_TRUE(SymbolIcon::pixmap(QStringLiteral("no.such.symbol"), 24, red).isNull());
}

TEST(CapturePanelControls, ThePanelReadsAndWritesTheApplicationsSettings)
{
    AppSettings app;
    app.setCursorHaloEnabled(false);
    app.setLaserPointerEnabled(true);
    app.setClickEffectsEnabled(false);
    app.setKeyDisplayEnabled(false);
    AppSettingsCapturePanelSettings settings(app);
    LectureOverlayToolsMenu menu = makeMenu(settings);
    LectureToolContent lecture(settings, {});

    // Halo on through the menu: the laser goes off in the settings object.
    items(*menu.makeMenu())[0]->trigger();
    EXPECT_TRUE(app.cursorHaloEnabled());
    EXPECT_FALSE(app.laserPointerEnabled());
    items(*menu.makeMenu())[3]->trigger();
    EXPECT_TRUE(app.keyDisplayEnabled());
    EXPECT_EQ(menu.activeCount(), 2);

    // A mode set anywhere lights its tile.
    app.setMode(OverlayMode::spotlight);
    EXPECT_TRUE(lecture.spotlightTile()->active());
    app.setMode(OverlayMode::none);
    EXPECT_FALSE(lecture.spotlightTile()->active());
}
