#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelSettings.h>

class AppSettings;

// The capture panel's settings over the application's settings object.
class AppSettingsCapturePanelSettings : public CapturePanelSettings {
    Q_OBJECT
public:
    explicit AppSettingsCapturePanelSettings(AppSettings& settings, QObject* parent = nullptr);

    OverlayMode mode() const override;
    bool cursorHaloEnabled() const override;
    void setCursorHaloEnabled(bool enabled) override;
    bool laserPointerEnabled() const override;
    void setLaserPointerEnabled(bool enabled) override;
    bool clickEffectsEnabled() const override;
    void setClickEffectsEnabled(bool enabled) override;
    bool keyDisplayEnabled() const override;
    void setKeyDisplayEnabled(bool enabled) override;

private:
    AppSettings& settings_;
};
