#pragma once

#include "Preferences/TabScroll.h"

class AppSettings;

// How the key display shows pressed keys: only shortcut combinations with English key names, and
// where on the screen, under a preview of an example caption.
class KeysTab : public TabScroll {
    Q_OBJECT
public:
    explicit KeysTab(AppSettings* settings, QWidget* parent = nullptr);
};
