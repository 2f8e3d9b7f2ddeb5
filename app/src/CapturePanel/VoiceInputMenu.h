#pragma once

#include "CapturePanel/VoiceChip.h"

#include <QuorlinRecordingKit/Devices/DeviceDiscoveryCache.h>

#include <optional>

// The voice stage's microphone chip: the chosen input's name, and a menu of "Mic Off", "System
// Default" and every microphone the device cache lists, the chosen one ticked.
class VoiceInputMenu : public VoiceChip {
    Q_OBJECT
public:
    struct Binding {
        std::function<std::optional<QString>()> get;
        std::function<void(const std::optional<QString>&)> set;
    };

    VoiceInputMenu(
        Binding selection, std::function<QList<DeviceDiscoveryCache::Device>()> devices, QWidget* parent = nullptr);

    static QString labelText(
        const std::optional<QString>& selection, const QList<DeviceDiscoveryCache::Device>& devices);
    QString labelText() const override;
    std::unique_ptr<QMenu> makeMenu() override;

protected:
    QString symbol() const override;
    bool isMuted() const override;
    int maximumChipWidth() const override { return 150; }

private:
    Binding selection_;
    std::function<QList<DeviceDiscoveryCache::Device>()> devices_;
};
