#pragma once

#include "CapturePanel/VoiceChip.h"

#include <QuorlinRecordingKit/Presets/VoiceRecordingQuality.h>

// The voice-memo quality chip ("192K"): a menu of the four presets, "High Quality · AAC 192kbps",
// the current one ticked. Shown in the voice stage and in the record card's header.
class VoiceQualityMenu : public VoiceChip {
    Q_OBJECT
public:
    struct Binding {
        std::function<VoiceRecordingQuality()> get;
        std::function<void(VoiceRecordingQuality)> set;
    };

    explicit VoiceQualityMenu(Binding quality, QWidget* parent = nullptr);

    // "Standard · AAC 128kbps".
    static QString itemText(VoiceRecordingQuality quality);
    QString labelText() const override;
    std::unique_ptr<QMenu> makeMenu() override;

protected:
    QString symbol() const override { return QStringLiteral("slider.horizontal.3"); }

private:
    Binding quality_;
};
