#include "Hotkeys/HotkeyCommand.h"

#include "Overlay/PresentationPointerEffect.h"

#include <iterator>

namespace {
// The case names, in the order of HotkeyCommand::Kind.
const char* const kindNames[] = {
    "drawColor",
    "drawTool",
    "registeredAction",
    "toggleSpotlight",
    "toggleZoom",
    "toggleDraw",
    "toggleLectureHero",
    "toggleLecturePresentation",
    "toggleKeyClickBundle",
    "toggleCursorHalo",
    "clearDrawing",
    "exitMode",
    "captureScreenshotArea",
    "captureScreenshotFull",
    "captureScreenshotWindow",
    "captureScrollArea",
    "toggleRecording",
    "pauseRecording",
    "drawUndo",
    "drawRedo",
    "toggleFill",
    "toggleAutoFade",
    "resetNumberStamp",
    "toggleShapeRecognition",
    "toggleLectureTheme",
    "toggleDrawingToolbarChrome",
    "prevPage",
    "nextPage",
    "togglePassthrough",
    "toggleWebcamPIP",
    "togglePresentationTheme",
    "toggleToolMinimized",
    "addSessionBookmark",
};
static_assert(std::size(kindNames) == static_cast<size_t>(HotkeyCommand::Kind::addSessionBookmark) + 1);
} // namespace

HotkeyCommand::HotkeyCommand(Kind kind)
    : m_kind(kind)
{
}

HotkeyCommand HotkeyCommand::drawColor(int index)
{
    HotkeyCommand command(Kind::drawColor);
    command.m_colorIndex = index;
    return command;
}

HotkeyCommand HotkeyCommand::drawTool(DrawingTool tool)
{
    HotkeyCommand command(Kind::drawTool);
    command.m_tool = tool;
    return command;
}

HotkeyCommand HotkeyCommand::registeredAction(const HotkeyActionID& id)
{
    HotkeyCommand command(Kind::registeredAction);
    command.m_text = id.rawValue;
    return command;
}

QString HotkeyCommand::caseName() const
{
    return QString::fromLatin1(kindNames[static_cast<int>(m_kind)]);
}

QString HotkeyCommand::dispatchIdentifier() const
{
    switch (m_kind) {
    case Kind::drawColor:
        return QStringLiteral("drawColor:") + QString::number(m_colorIndex);
    case Kind::drawTool:
        return QStringLiteral("drawTool:") + rawValue(m_tool);
    case Kind::registeredAction:
        return QStringLiteral("registered:") + m_text;
    default:
        return caseName();
    }
}

HotkeyCommand HotkeyCommand::forModeShortcut(GlobalModeShortcut shortcut)
{
    switch (shortcut) {
    case GlobalModeShortcut::spotlight:
        return Kind::toggleSpotlight;
    case GlobalModeShortcut::zoom:
        return Kind::toggleZoom;
    case GlobalModeShortcut::draw:
        return Kind::toggleDraw;
    case GlobalModeShortcut::lectureHero:
        return Kind::toggleLectureHero;
    case GlobalModeShortcut::lecturePresentation:
        return Kind::toggleLecturePresentation;
    case GlobalModeShortcut::keyClickBundle:
        return Kind::toggleKeyClickBundle;
    case GlobalModeShortcut::cursorHalo:
        return Kind::toggleCursorHalo;
    }
    return Kind::toggleSpotlight;
}

std::optional<HotkeyCommand> HotkeyCommand::presentationPointerEffectHotkey(int keyCode)
{
    switch (presentationPointerEffectForKeyCode(keyCode).value_or(PresentationPointerEffect::none)) {
    case PresentationPointerEffect::spotlight:
        return HotkeyCommand(Kind::toggleSpotlight);
    case PresentationPointerEffect::zoom:
        return HotkeyCommand(Kind::toggleZoom);
    case PresentationPointerEffect::none:
        break;
    }
    return std::nullopt;
}
