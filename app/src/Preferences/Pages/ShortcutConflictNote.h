#pragma once

#include "Preferences/Kit/PBoundControl.h"

#include <QuorlinCore/Hotkeys/HotkeyKeyCombo.h>

#include <QPointer>

class HotkeyManager;
class QLabel;

// The note under a shortcut row while another program has grabbed that combination first: the
// shortcut then reaches that program too (our raw key events still run the command). Follows the
// hotkey manager's grab reports; hidden without a manager.
class ShortcutConflictNote : public PBoundControl {
    Q_OBJECT
public:
    ShortcutConflictNote(HotkeyManager* hotkeys, HotkeyKeyCombo combo, QWidget* parent = nullptr);

    void refresh() override;
    HotkeyKeyCombo combo() const { return combo_; }
    static QString text();

private:
    QPointer<HotkeyManager> hotkeys_;
    HotkeyKeyCombo combo_;
    QLabel* label_;
};
