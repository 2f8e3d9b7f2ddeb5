#include "CapturePanel/VoiceInputMenu.h"

#include "CapturePanel/ChipMenu.h"

#include <QuorlinCore/Localization/L.h>

#include <QMenu>

VoiceInputMenu::VoiceInputMenu(
    Binding selection, std::function<QList<DeviceDiscoveryCache::Device>()> devices, QWidget* parent)
    : VoiceChip(parent)
    , selection_(std::move(selection))
    , devices_(std::move(devices))
{
    setObjectName(QStringLiteral("VoiceInputMenu"));
    setToolTip(L::t(QStringLiteral("음성 녹음 입력 선택"), QStringLiteral("Choose voice recording input")));
}

QString VoiceInputMenu::labelText(
    const std::optional<QString>& selection, const QList<DeviceDiscoveryCache::Device>& devices)
{
    if (!selection)
        return L::t(QStringLiteral("마이크 꺼짐"), QStringLiteral("Mic Off"));
    for (const DeviceDiscoveryCache::Device& device : devices) {
        if (*selection != QLatin1String("default") && device.uniqueID == *selection)
            return device.localizedName;
    }
    return L::t(QStringLiteral("기본 마이크"), QStringLiteral("Default Mic"));
}

QString VoiceInputMenu::labelText() const
{
    return labelText(selection_.get(), devices_ ? devices_() : QList<DeviceDiscoveryCache::Device> {});
}

QString VoiceInputMenu::symbol() const
{
    return selection_.get() ? QStringLiteral("mic.fill") : QStringLiteral("mic.slash.fill");
}

bool VoiceInputMenu::isMuted() const
{
    return !selection_.get();
}

std::unique_ptr<QMenu> VoiceInputMenu::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("VoiceInputMenuItems"));
    const std::optional<QString> current = selection_.get();
    const auto set = selection_.set;
    ChipMenu::addItem(*menu, L::t(QStringLiteral("마이크 끔"), QStringLiteral("Mic Off")), !current, [set] {
        if (set)
            set(std::nullopt);
    });
    ChipMenu::addItem(*menu, L::t(QStringLiteral("시스템 기본"), QStringLiteral("System Default")),
        current == QStringLiteral("default"), [set] {
            if (set)
                set(QStringLiteral("default"));
        });
    const QList<DeviceDiscoveryCache::Device> devices = devices_ ? devices_() : QList<DeviceDiscoveryCache::Device> {};
    if (!devices.isEmpty())
        menu->addSeparator();
    for (const DeviceDiscoveryCache::Device& device : devices) {
        const QString uid = device.uniqueID;
        ChipMenu::addItem(*menu, device.localizedName, current == uid, [set, uid] {
            if (set)
                set(uid);
        });
    }
    return menu;
}
