#include "Hotkeys/HotkeyCommand.h"

#include "Overlay/PresentationPointerEffect.h"

namespace {
const char* kindName(HotkeyCommand::Kind kind)
{
    using K = HotkeyCommand::Kind;
    switch (kind) {
    case K::drawColor: return "drawColor";
    case K::drawTool: return "drawTool";
    case K::registeredAction: return "registeredAction";
    case K::toggleSpotlight: return "toggleSpotlight";
    case K::toggleZoom: return "toggleZoom";
    case K::toggleDraw: return "toggleDraw";
    case K::toggleLectureHero: return "toggleLectureHero";
    case K::toggleLecturePresentation: return "toggleLecturePresentation";
    case K::toggleKeyClickBundle: return "toggleKeyClickBundle";
    case K::toggleCursorHalo: return "toggleCursorHalo";
    case K::clearDrawing: return "clearDrawing";
    case K::exitMode: return "exitMode";
    case K::captureScreenshotArea: return "captureScreenshotArea";
    case K::captureScreenshotFull: return "captureScreenshotFull";
    case K::captureScreenshotWindow: return "captureScreenshotWindow";
    case K::captureScrollArea: return "captureScrollArea";
    case K::toggleRecording: return "toggleRecording";
    case K::pauseRecording: return "pauseRecording";
    case K::drawUndo: return "drawUndo";
    case K::drawRedo: return "drawRedo";
    case K::toggleFill: return "toggleFill";
    case K::toggleAutoFade: return "toggleAutoFade";
    case K::resetNumberStamp: return "resetNumberStamp";
    case K::toggleShapeRecognition: return "toggleShapeRecognition";
    case K::toggleLectureTheme: return "toggleLectureTheme";
    case K::toggleDrawingToolbarChrome: return "toggleDrawingToolbarChrome";
    case K::prevPage: return "prevPage";
    case K::nextPage: return "nextPage";
    case K::togglePassthrough: return "togglePassthrough";
    case K::toggleWebcamPIP: return "toggleWebcamPIP";
    case K::togglePresentationTheme: return "togglePresentationTheme";
    case K::toggleToolMinimized: return "toggleToolMinimized";
    case K::addSessionBookmark: return "addSessionBookmark";
    }
    return "";
}
}  // namespace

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
    return QString::fromLatin1(kindName(m_kind));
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
