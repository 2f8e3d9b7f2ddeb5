#pragma once

#include <QuorlinCore/Overlay/OverlayMode.h>

#include <QObject>

// What the capture panel reads and writes of the application's settings and live state: the one
// overlay mode (read only), the four live pointer effects and the interface language's changes.
// Implementations publish every change on the main thread, whoever made it.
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
    // The interface language changed: every text is to be looked up again.
    void languageChanged();
};
