#include <QuorlinCore/Overlay/ClickEffectStyle.h>
#include <QuorlinCore/Overlay/DrawingCanvasNotifications.h>
#include <QuorlinCore/Overlay/KeyDisplayPosition.h>
#include <QuorlinCore/Overlay/LiveOverlayEffectState.h>
#include <QuorlinCore/Overlay/OverlayMode.h>
#include <QuorlinCore/Overlay/PresentationPointerEffect.h>
#include <QuorlinCore/Overlay/PresentationPointerEffectShortcutItem.h>

#include "Support/LanguageScope.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(OverlayMode, RawValuesAreCaseSensitiveCaseNames)
{
    EXPECT_EQ(allCases<OverlayMode>().size(), 5);
    EXPECT_EQ(allCases<OverlayMode>().first(), OverlayMode::none);
    for (const OverlayMode mode : allCases<OverlayMode>())
        EXPECT_EQ(fromRawValue<OverlayMode>(rawValue(mode)), mode);
    EXPECT_EQ(rawValue(OverlayMode::presentation), QStringLiteral("presentation"));
    EXPECT_FALSE(fromRawValue<OverlayMode>(QStringLiteral("Draw")));
    EXPECT_FALSE(fromRawValue<ClickEffectStyle>(QStringLiteral("paw")));
    EXPECT_EQ(fromRawValue<ClickEffectStyle>(QStringLiteral("pobblePaw")), ClickEffectStyle::pobblePaw);
    EXPECT_EQ(fromRawValue<KeyDisplayPosition>(QStringLiteral("topCenter")), KeyDisplayPosition::topCenter);
    EXPECT_EQ(allCases<KeyDisplayPosition>().first(), KeyDisplayPosition::bottomCenter);
}

TEST(OverlayDisplayNames, KoreanAndEnglishWithEnglishForKhmer)
{
    LanguageScope language;
    language.setPreferred({ "en" });
    EXPECT_EQ(displayName(KeyDisplayPosition::bottomRight), QStringLiteral("Bottom Right"));
    EXPECT_EQ(displayName(ClickEffectStyle::pobblePaw), QStringLiteral("Pobble Paw"));
    EXPECT_EQ(displayName(LiveOverlayEffectItem::clickEffects), QStringLiteral("Click Display"));
    language.setPreferred({ "ko" });
    EXPECT_EQ(displayName(KeyDisplayPosition::topCenter), QStringLiteral("상단 중앙"));
    EXPECT_EQ(displayName(ClickEffectStyle::pobblePaw), QStringLiteral("포블 발바닥"));
    EXPECT_EQ(displayName(LiveOverlayEffectItem::cursorHalo), QStringLiteral("헤일로"));
    language.setPreferred({ "km" });
    EXPECT_EQ(displayName(ClickEffectStyle::pobblePaw), QStringLiteral("Pobble Paw"));
    EXPECT_EQ(displayName(LiveOverlayEffectItem::laserPointer), QStringLiteral("Laser Pointer"));
}

TEST(PresentationPointerEffect, LetterShortcuts)
{
    EXPECT_EQ(presentationPointerEffectForKeyCode(6), PresentationPointerEffect::zoom);
    EXPECT_EQ(presentationPointerEffectForKeyCode(13), PresentationPointerEffect::spotlight);
    EXPECT_FALSE(presentationPointerEffectForKeyCode(1));
    EXPECT_FALSE(PresentationPointerEffectShortcutItem::item(PresentationPointerEffect::none));
    EXPECT_EQ(PresentationPointerEffectShortcutItem::item(PresentationPointerEffect::spotlight)->id(),
        QStringLiteral("13-spotlight"));
    EXPECT_EQ(shortcutKeyLabel(PresentationPointerEffect::zoom), QStringLiteral("Z"));
    EXPECT_FALSE(shortcutKeyLabel(PresentationPointerEffect::none));
}

TEST(LiveOverlayEffectState, HaloAndLaserExcludeEachOther)
{
    struct Case {
        LiveOverlayEffectState from;
        LiveOverlayEffectItem toggled;
        LiveOverlayEffectState to;
    } cases[] = {
        // halo, laser, clicks, keys
        { { false, true, false, false }, LiveOverlayEffectItem::cursorHalo, { true, false, false, false } },
        { { true, false, false, false }, LiveOverlayEffectItem::cursorHalo, { false, false, false, false } },
        { { true, true, false, false }, LiveOverlayEffectItem::cursorHalo, { false, true, false, false } },
        { { true, false, true, true }, LiveOverlayEffectItem::laserPointer, { false, true, true, true } },
        { { true, true, false, false }, LiveOverlayEffectItem::laserPointer, { true, false, false, false } },
        { { false, true, false, true }, LiveOverlayEffectItem::clickEffects, { false, true, true, true } },
        { { true, false, true, true }, LiveOverlayEffectItem::keyDisplay, { true, false, true, false } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.from.toggling(c.toggled), c.to) << rawValue(c.toggled).toStdString();
    const LiveOverlayEffectState laserOn { false, true, false, false };
    EXPECT_EQ(laserOn.togglingCursorHalo(), laserOn.toggling(LiveOverlayEffectItem::cursorHalo));
    EXPECT_FALSE(LiveOverlayEffectState {}.anyEnabled());
    EXPECT_TRUE((LiveOverlayEffectState { false, false, false, true }.anyEnabled()));
    EXPECT_TRUE(isEnabled(LiveOverlayEffectItem::laserPointer, laserOn));
    EXPECT_FALSE(isEnabled(LiveOverlayEffectItem::cursorHalo, laserOn));
    EXPECT_EQ(symbolName(LiveOverlayEffectItem::keyDisplay), QStringLiteral("keyboard"));
}

TEST(DrawingCanvasNotifications, EveryCanvasHearsEachPost)
{
    DrawingCanvasNotifications& hub = DrawingCanvasNotifications::shared();
    EXPECT_EQ(&hub, &DrawingCanvasNotifications::shared());
    QSignalSpy clear(&hub, &DrawingCanvasNotifications::drawingCanvasClearAll);
    QSignalSpy undo(&hub, &DrawingCanvasNotifications::drawingCanvasUndo);
    QSignalSpy redo(&hub, &DrawingCanvasNotifications::drawingCanvasRedo);
    QSignalSpy secondCanvasUndo(&hub, &DrawingCanvasNotifications::drawingCanvasUndo);
    hub.postUndo();
    hub.postUndo();
    hub.postRedo();
    hub.postClearAll();
    EXPECT_EQ(undo.count(), 2);
    EXPECT_EQ(secondCanvasUndo.count(), 2);
    EXPECT_EQ(redo.count(), 1);
    EXPECT_EQ(clear.count(), 1);
}
