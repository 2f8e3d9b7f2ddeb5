#include "Preferences/Pages/KeysTab.h"

#include "Preferences/Kit/PCard.h"
#include "Preferences/Kit/PDropdown.h"
#include "Preferences/Kit/PRow.h"
#include "Preferences/Kit/PTitle.h"
#include "Preferences/Kit/PToggle.h"
#include "Preferences/Pages/PageText.h"
#include "Preferences/Previews/KeyDisplayPreview.h"
#include "Settings/AppSettings.h"

#include <QuorlinCore/Hotkeys/HotkeyModifiers.h>

KeysTab::KeysTab(AppSettings* settings, QWidget* parent)
    : TabScroll(parent)
{
    setObjectName(QStringLiteral("KeysTab"));
    AppSettings* s = settings;
    addContent(new PTitle(pageText("키 표시", "Key Display"),
        pageText("눌린 키를 화면에 표시합니다. 단축키 강의에 특히 유용합니다.",
            "Show pressed keys on screen — great for shortcut tutorials.")));
    addContent(new KeyDisplayPreview([s] {
        return KeyDisplayPreview::Inputs { s->keyDisplayPosition(), s->keyDisplayOnlyModifiers() };
    }));

    // The example combinations in the keyboard's own names.
    const QString copy = hotkeyLabel(HotkeyModifiers::command(), QStringLiteral("C"));
    const QString palette
        = hotkeyLabel(HotkeyModifiers(HotkeyModifiers::commandBit | HotkeyModifiers::shiftBit), QStringLiteral("P"));
    auto* card = new PCard;
    card->addRow(new PRow(pageText("영문 조합 단축키만 표시", "Show only English shortcut combos"),
        L::t(copy + QStringLiteral(", ") + palette + QStringLiteral(" 같은 단축키만 영어 키 기준으로 표시"),
            QStringLiteral("Only ") + copy + QStringLiteral(", ") + palette
                + QStringLiteral("-style combos, using English key labels")),
        false,
        new PToggle(
            PBinding<bool>::of(s, &AppSettings::keyDisplayOnlyModifiers, &AppSettings::setKeyDisplayOnlyModifiers))));
    QList<QPair<KeyDisplayPosition, QString>> positions;
    for (const KeyDisplayPosition position : allCases<KeyDisplayPosition>())
        positions.append({ position, displayName(position) });
    card->addRow(new PRow(pageText("위치", "Position"), QString(), true,
        new PDropdown(POptionList::of(
            PBinding<KeyDisplayPosition>::of(s, &AppSettings::keyDisplayPosition, &AppSettings::setKeyDisplayPosition),
            positions))));
    addContent(card);
}
