#include "CapturePanel/VoiceQualityMenu.h"

#include "CapturePanel/ChipMenu.h"

#include <QuorlinCore/Localization/L.h>

#include <QMenu>

VoiceQualityMenu::VoiceQualityMenu(Binding quality, QWidget* parent)
    : VoiceChip(parent)
    , quality_(std::move(quality))
{
    setObjectName(QStringLiteral("VoiceQualityMenu"));
    // Its tooltip and hover card are its place's: the record card's header gives it both, the
    // voice stage neither.
}

QString VoiceQualityMenu::itemText(VoiceRecordingQuality quality)
{
    return displayName(quality) + QStringLiteral(" · ") + detailLabel(quality);
}

QString VoiceQualityMenu::labelText() const
{
    return shortLabel(quality_.get ? quality_.get() : VoiceRecordingQuality::high);
}

std::unique_ptr<QMenu> VoiceQualityMenu::makeMenu()
{
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("VoiceQualityMenuItems"));
    const VoiceRecordingQuality current = quality_.get ? quality_.get() : VoiceRecordingQuality::high;
    const auto set = quality_.set;
    for (const VoiceRecordingQuality quality : allCases<VoiceRecordingQuality>()) {
        ChipMenu::addItem(*menu, itemText(quality), quality == current, [set, quality] {
            if (set)
                set(quality);
        });
    }
    return menu;
}
