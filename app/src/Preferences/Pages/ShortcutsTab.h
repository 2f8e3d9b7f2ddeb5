#pragma once

#include "Preferences/TabScroll.h"

#include <QuorlinCore/Edition/QuorlinEdition.h>

class HotkeyManager;
class PKeyRow;

// A read-only card of the fixed shortcuts of the edition's features, in the keyboard's names.
// A row whose combination another program has grabbed first says so under its keys.
class ShortcutsTab : public TabScroll {
    Q_OBJECT
public:
    explicit ShortcutsTab(QuorlinEdition edition, HotkeyManager* hotkeys = nullptr, QWidget* parent = nullptr);

    // The rows in page order.
    QList<PKeyRow*> rows() const { return rows_; }

private:
    QList<PKeyRow*> rows_;
};
