#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QObject>

// What the capture panel reads and writes of the application's settings and live state: the one
// overlay mode (read only) and the four live pointer effects. Implementations publish every change
// on the main thread, whoever made it.
class CapturePanelSettings : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~CapturePanelSettings() override = default;

    virtual OverlayMode mode() const = 0;
    virtual bool cursorHaloEnabled() const = 0;
    virtual void setCursorHaloEnabled(bool enabled) = 0;
    virtual bool laserPointerEnabled() const = 0;
    virtual void setLaserPointerEnabled(bool enabled) = 0;
    virtual bool clickEffectsEnabled() const = 0;
    virtual void setClickEffectsEnabled(bool enabled) = 0;
    virtual bool keyDisplayEnabled() const = 0;
    virtual void setKeyDisplayEnabled(bool enabled) = 0;

    // The halo switch of the lecture card: turning the halo on turns the laser pointer off.
    void setHaloToggle(bool on);
    // The laser switch of the lecture card: turning the laser pointer on turns the halo off.
    void setLaserToggle(bool on);

signals:
    void modeChanged();
    void liveOverlayChanged();
};

// Settings held in memory only (tests, and a panel with no settings store behind it).
class MemoryCapturePanelSettings : public CapturePanelSettings {
    Q_OBJECT
public:
    using CapturePanelSettings::CapturePanelSettings;

    OverlayMode mode() const override { return mode_; }
    void setMode(OverlayMode mode);
    bool cursorHaloEnabled() const override { return cursorHalo_; }
    void setCursorHaloEnabled(bool enabled) override;
    bool laserPointerEnabled() const override { return laser_; }
    void setLaserPointerEnabled(bool enabled) override;
    bool clickEffectsEnabled() const override { return click_; }
    void setClickEffectsEnabled(bool enabled) override;
    bool keyDisplayEnabled() const override { return key_; }
    void setKeyDisplayEnabled(bool enabled) override;

private:
    OverlayMode mode_ = OverlayMode::none;
    bool cursorHalo_ = false;
    bool laser_ = false;
    bool click_ = false;
    bool key_ = false;
};
