#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// The four floating panels of the presenter's chrome, in the order they are built. The raw value
// is part of the panels' saved-position keys.
enum class PresentationChromeSlot { toolCapsule, rightCapsule, thumbnailStrip, bottomBar };

namespace PresentationChromeSlots {
const QList<PresentationChromeSlot>& allCases();
QString rawValue(PresentationChromeSlot slot);
std::optional<PresentationChromeSlot> fromRawValue(const QString& raw);
} // namespace PresentationChromeSlots

// What one presentation view shows: one chrome panel's content, or the whole presenter surface.
class PresentationViewMode {
public:
    static PresentationViewMode full() { return PresentationViewMode(); }
    static PresentationViewMode chrome(PresentationChromeSlot slot) { return PresentationViewMode(slot); }

    bool isFull() const { return !slot_.has_value(); }
    std::optional<PresentationChromeSlot> slot() const { return slot_; }
    bool operator==(const PresentationViewMode&) const = default;

private:
    PresentationViewMode() = default;
    explicit PresentationViewMode(PresentationChromeSlot slot)
        : slot_(slot)
    {
    }
    std::optional<PresentationChromeSlot> slot_;
};

// The state of the audience-screen button.
struct PresentationOutputControlState {
    bool isActive = false;
    bool outputAvailable = false;

    PresentationOutputControlState(bool active, bool available)
        : isActive(active)
        , outputAvailable(available)
    {
    }
    // Available exactly when the presenter and control displays differ.
    static PresentationOutputControlState forDisplays(bool active, quint32 presenterDisplayID, quint32 controlDisplayID)
    {
        return PresentationOutputControlState(active, presenterDisplayID != controlDisplayID);
    }

    bool canToggle() const { return isActive || outputAvailable; }
    QString iconSystemName() const;
    QString title() const;
    QString tooltip() const;
    bool operator==(const PresentationOutputControlState&) const = default;
};

// The Ctrl-key shortcuts of the presenter chrome (Ctrl alone, no Shift, Alt or Super), on the
// application's virtual key codes (the hotkey layer's key positions).
enum class PresentationRightCapsuleShortcut { backdropTheme, recording, webcamPIP, chromeTheme, toolMinimized };

namespace PresentationRightCapsuleShortcuts {
const QList<PresentationRightCapsuleShortcut>& allCases();
quint16 keyCode(PresentationRightCapsuleShortcut shortcut);
// The caption shown beside the command ("Ctrl+E").
QString keyLabel(PresentationRightCapsuleShortcut shortcut);
// The first shortcut whose key code matches, or none.
std::optional<PresentationRightCapsuleShortcut> shortcut(int keyCode);
} // namespace PresentationRightCapsuleShortcuts
