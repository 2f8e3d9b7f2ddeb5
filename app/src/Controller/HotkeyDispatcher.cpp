#include "Controller/HotkeyDispatcher.h"

#include "Controller/BuiltInHotkeyActionID.h"

#include <QuorlinCore/Hotkeys/HotkeyRegistry.h>
#include <QuorlinCore/Time/MediaClock.h>

HotkeyDispatcher::HotkeyDispatcher(QuorlinEdition edition, HotkeyRegistry& registry, HotkeyHandler& handler, Clock clock)
    : edition_(edition)
    , registry_(registry)
    , handler_(handler)
{
    setClock(std::move(clock));
}

void HotkeyDispatcher::setClock(Clock clock)
{
    clock_ = clock ? std::move(clock) : Clock(&MediaClock::now);
}

std::optional<QuorlinFeatureFamily> HotkeyDispatcher::featureFamily(const HotkeyCommand& command)
{
    using K = HotkeyCommand::Kind;
    switch (command.kind()) {
    case K::registeredAction:
        if (BuiltInHotkeyActionID::captureActions().contains(command.actionID()))
            return QuorlinFeatureFamily::capture;
        if (BuiltInHotkeyActionID::recordingActions().contains(command.actionID()))
            return QuorlinFeatureFamily::recording;
        return std::nullopt;
    case K::exitMode:
        return std::nullopt;
    case K::toggleSpotlight:
    case K::toggleZoom:
    case K::toggleKeyClickBundle:
    case K::toggleCursorHalo:
        return QuorlinFeatureFamily::liveOverlay;
    case K::captureScreenshotArea:
    case K::captureScreenshotFull:
    case K::captureScreenshotWindow:
    case K::captureScrollArea:
        return QuorlinFeatureFamily::capture;
    case K::toggleRecording:
    case K::pauseRecording:
        return QuorlinFeatureFamily::recording;
    case K::drawColor:
    case K::drawTool:
    case K::toggleDraw:
    case K::toggleLectureHero:
    case K::toggleLecturePresentation:
    case K::clearDrawing:
    case K::drawUndo:
    case K::drawRedo:
    case K::toggleFill:
    case K::toggleAutoFade:
    case K::resetNumberStamp:
    case K::toggleShapeRecognition:
    case K::toggleLectureTheme:
    case K::toggleDrawingToolbarChrome:
    case K::prevPage:
    case K::nextPage:
    case K::togglePassthrough:
    case K::toggleWebcamPIP:
    case K::togglePresentationTheme:
    case K::toggleToolMinimized:
    case K::addSessionBookmark:
        return QuorlinFeatureFamily::lecture;
    }
    return std::nullopt;
}

bool HotkeyDispatcher::supports(QuorlinFeatureFamily family) const
{
    return ::supports(edition_, family);
}

bool HotkeyDispatcher::hotkeyIsAvailableInCurrentEdition(const HotkeyCommand& command) const
{
    const auto family = featureFamily(command);
    return !family || supports(*family);
}

bool HotkeyDispatcher::shouldDispatchHotkeyIdentifier(const QString& identifier, quint32 keyTime)
{
    const double now = clock_();
    if (lastDispatchedHotkeyID_ && *lastDispatchedHotkeyID_ == identifier) {
        const bool repeat = keyTime != 0 && lastDispatchedKeyTime_ != 0 ? keyTime == lastDispatchedKeyTime_
                                                                         : now - lastDispatchedHotkeyAt_ < repeatWindow;
        if (repeat)
            return false;
    }
    lastDispatchedHotkeyID_ = identifier;
    lastDispatchedHotkeyAt_ = now;
    lastDispatchedKeyTime_ = keyTime;
    return true;
}

bool HotkeyDispatcher::runDeduplicated(
    const QString& identifier, const std::function<void()>& command, quint32 keyTime)
{
    if (!shouldDispatchHotkeyIdentifier(identifier, keyTime))
        return false;
    if (command)
        command();
    if (lastDispatchedHotkeyID_ == identifier)
        lastDispatchedHotkeyAt_ = clock_();
    return true;
}

bool HotkeyDispatcher::dispatch(const HotkeyCommand& command, quint32 keyTime)
{
    if (!hotkeyIsAvailableInCurrentEdition(command))
        return false;
    return runDeduplicated(
        hotkeyDispatchIdentifier(command), [&] { handler_.handleHotkey(command); }, keyTime);
}

bool HotkeyDispatcher::dispatchRegisteredHotkey(const HotkeyActionID& id)
{
    if (!registry_.action(id))
        return false;
    if (BuiltInHotkeyActionID::captureActions().contains(id) && !supports(QuorlinFeatureFamily::capture))
        return false;
    if (BuiltInHotkeyActionID::recordingActions().contains(id) && !supports(QuorlinFeatureFamily::recording))
        return false;
    return runDeduplicated(HotkeyCommand::registeredAction(id).dispatchIdentifier(), [&] {
        handler_.handleRegisteredHotkey(id);
    });
}
