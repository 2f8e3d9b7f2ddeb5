#include "CapturePanel/AppSettingsCapturePanelSettings.h"

#include "Settings/AppSettings.h"

AppSettingsCapturePanelSettings::AppSettingsCapturePanelSettings(AppSettings& settings, QObject* parent)
    : CapturePanelSettings(parent)
    , settings_(settings)
{
    connect(&settings_, &AppSettings::modeChanged, this, &CapturePanelSettings::modeChanged);
    connect(&settings_, &AppSettings::languageChanged, this, &CapturePanelSettings::languageChanged);
    connect(&settings_, &AppSettings::cursorHaloEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::laserPointerEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::clickEffectsEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
    connect(&settings_, &AppSettings::keyDisplayEnabledChanged, this, &CapturePanelSettings::liveOverlayChanged);
}

OverlayMode AppSettingsCapturePanelSettings::mode() const
{
    return settings_.mode();
}

bool AppSettingsCapturePanelSettings::cursorHaloEnabled() const
{
    return settings_.cursorHaloEnabled();
}

void AppSettingsCapturePanelSettings::setCursorHaloEnabled(bool enabled)
{
    settings_.setCursorHaloEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::laserPointerEnabled() const
{
    return settings_.laserPointerEnabled();
}

void AppSettingsCapturePanelSettings::setLaserPointerEnabled(bool enabled)
{
    settings_.setLaserPointerEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::clickEffectsEnabled() const
{
    return settings_.clickEffectsEnabled();
}

void AppSettingsCapturePanelSettings::setClickEffectsEnabled(bool enabled)
{
    settings_.setClickEffectsEnabled(enabled);
}

bool AppSettingsCapturePanelSettings::keyDisplayEnabled() const
{
    return settings_.keyDisplayEnabled();
}

void AppSettingsCapturePanelSettings::setKeyDisplayEnabled(bool enabled)
{
    settings_.setKeyDisplayEnabled(enabled);
}
