#pragma once

#include <QuorlinApp/CapturePanel/CapturePanelSettings.h>

// The panel's settings held in memory, set by the test.
class MemoryCapturePanelSettings : public CapturePanelSettings {
public:
    OverlayMode mode() const override { return mode_; }
    void setMode(OverlayMode mode)
    {
        mode_ = mode;
        emit modeChanged();
    }
    bool cursorHaloEnabled() const override { return cursorHalo_; }
    void setCursorHaloEnabled(bool enabled) override { set(cursorHalo_, enabled); }
    bool laserPointerEnabled() const override { return laser_; }
    void setLaserPointerEnabled(bool enabled) override { set(laser_, enabled); }
    bool clickEffectsEnabled() const override { return click_; }
    void setClickEffectsEnabled(bool enabled) override { set(click_, enabled); }
    bool keyDisplayEnabled() const override { return key_; }
    void setKeyDisplayEnabled(bool enabled) override { set(key_, enabled); }

private:
    void set(bool& field, bool value)
    {
        field = value;
        emit liveOverlayChanged();
    }

    OverlayMode mode_ = OverlayMode::none;
    bool cursorHalo_ = false;
    bool laser_ = false;
    bool click_ = false;
    bool key_ = false;
};
