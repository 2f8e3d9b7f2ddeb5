#include "Preferences/Pages/ShortcutConflictNote.h"

#include "Preferences/Kit/PC.h"
#include "Preferences/Kit/PFont.h"
#include "Preferences/Kit/PPaint.h"
#include "Preferences/Pages/PageText.h"

#include <QuorlinCore/Hotkeys/HotkeyManager.h>

#include <QLabel>
#include <QVBoxLayout>

ShortcutConflictNote::ShortcutConflictNote(HotkeyManager* hotkeys, HotkeyKeyCombo combo, QWidget* parent)
    : PBoundControl(parent)
    , hotkeys_(hotkeys)
    , combo_(combo)
    , label_(PPaint::label(text(), PFont::system(11), PC::warn(), this))
{
    setObjectName(QStringLiteral("ShortcutConflictNote"));
    label_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    if (hotkeys_)
        connect(hotkeys_, &HotkeyManager::grabsChanged, this, &ShortcutConflictNote::refresh);
    refresh();
}

QString ShortcutConflictNote::text()
{
    return pageText("다른 프로그램이 이 단축키를 먼저 잡고 있어 그 프로그램에도 전달됩니다.",
        "Another program has grabbed this shortcut, so it reaches that program too.");
}

void ShortcutConflictNote::refresh()
{
    setVisible(hotkeys_ && hotkeys_->failedGrabs().contains(combo_));
}
