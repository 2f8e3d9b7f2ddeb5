#include "Controller/BuiltInHotkeyActionID.h"

#include <QuorlinCore/Edition/QuorlinEdition.h>
#include <QuorlinCore/Hotkeys/CaptureShortcut.h>
#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Hotkeys/RecordingPauseShortcut.h>
#include <QuorlinCore/Hotkeys/RecordingToggleShortcut.h>

namespace {
HotkeyActionID id(const char* text)
{
    return HotkeyActionID(QString::fromLatin1(text));
}
} // namespace

const QList<HotkeyActionID>& BuiltInHotkeyActionID::captureActions()
{
    static const QList<HotkeyActionID> list { id("capture.full"), id("capture.area"), id("capture.scroll"),
        id("capture.window") };
    return list;
}

const QList<HotkeyActionID>& BuiltInHotkeyActionID::recordingActions()
{
    static const QList<HotkeyActionID> list { id("recording.toggle"), id("recording.pause") };
    return list;
}

const QList<HotkeyActionID>& BuiltInHotkeyActionID::registeredActions()
{
    static const QList<HotkeyActionID> list = captureActions() + recordingActions();
    return list;
}

HotkeyAction BuiltInHotkeyActionID::action(const HotkeyActionID& actionID)
{
    HotkeyAction action;
    action.id = actionID;
    action.consumesEvent = true;
    const QString& name = actionID.rawValue;
    if (name == QLatin1String("capture.full")) {
        action.defaultCombo = keyCombo(CaptureShortcut::fullScreen);
        action.carbonFallbackID = 10;
    } else if (name == QLatin1String("capture.area")) {
        action.defaultCombo = keyCombo(CaptureShortcut::region);
        action.carbonFallbackID = 11;
    } else if (name == QLatin1String("capture.scroll")) {
        action.defaultCombo = keyCombo(CaptureShortcut::scroll);
        action.carbonFallbackID = 12;
    } else if (name == QLatin1String("capture.window")) {
        action.defaultCombo = keyCombo(CaptureShortcut::window);
        action.carbonFallbackID = 15;
    } else if (name == QLatin1String("recording.toggle")) {
        action.defaultCombo = HotkeyKeyCombo(RecordingToggleShortcut::keyCode, RecordingToggleShortcut::modifiers);
        action.carbonFallbackID = 13;
    } else if (name == QLatin1String("recording.pause")) {
        action.defaultCombo = HotkeyKeyCombo(RecordingPauseShortcut::keyCode, RecordingPauseShortcut::modifiers);
        action.carbonFallbackID = 14;
    }
    return action;
}

void BuiltInHotkeyActionID::registerBuiltInHotkeyActions(HotkeyRegistry& registry, QuorlinEdition edition)
{
    if (supports(edition, QuorlinFeatureFamily::capture)) {
        for (const HotkeyActionID& actionID : captureActions())
            registry.registerAction(action(actionID));
    }
    if (supports(edition, QuorlinFeatureFamily::recording)) {
        for (const HotkeyActionID& actionID : recordingActions())
            registry.registerAction(action(actionID));
    }
}
