#include "Presentation/ToolCapsule/PresentationSettingsSurface.h"

#include "Settings/AppSettings.h"

#include <QTimer>

PresentationSettingsSurface::PresentationSettingsSurface(AppSettings& settings, QWidget* parent)
    : ChromeItemSurface(parent)
    , settings_(settings)
{
}

void PresentationSettingsSurface::watchSettings()
{
    connect(&settings_, &AppSettings::objectWillChange, this, &PresentationSettingsSurface::settingsWillChange);
    builtState_ = shownState();
    rebuild();
}

void PresentationSettingsSurface::settingsWillChange()
{
    // The signal comes before the value changes: look on the next turn, once.
    if (rebuildPending_)
        return;
    rebuildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        rebuildPending_ = false;
        const QVariantList state = shownState();
        if (state == builtState_)
            return;
        builtState_ = state;
        rebuild();
    });
}
