#pragma once

#include "Drawing/Toolbar/ChromeItemSurface.h"

#include <QVariantList>

class AppSettings;

// A chrome surface drawn from the settings object: after any change of the settings it compares
// what it shows with what it last laid out, and lays itself out again (once, on the next turn)
// only when that differs.
class PresentationSettingsSurface : public ChromeItemSurface {
    Q_OBJECT
public:
    explicit PresentationSettingsSurface(AppSettings& settings, QWidget* parent = nullptr);

protected:
    // Everything the surface shows that comes from outside it.
    virtual QVariantList shownState() const = 0;
    // Starts watching; call at the end of the subclass's constructor (it lays out at once).
    void watchSettings();

    AppSettings& settings_;

private:
    void settingsWillChange();

    QVariantList builtState_;
    bool rebuildPending_ = false;
};
