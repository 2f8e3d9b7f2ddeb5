#pragma once

#include <QuorlinCore/Edition/QuorlinEdition.h>
#include <QuorlinCore/Edition/QuorlinFeatureFamily.h>
#include <QuorlinCore/Hotkeys/HotkeyActionID.h>
#include <QuorlinCore/Hotkeys/HotkeyCommand.h>

#include <QString>

#include <functional>
#include <optional>

class HotkeyRegistry;

// What runs a hotkey once it passed the dispatch checks (the application's HotkeyCommands).
class HotkeyHandler {
public:
    virtual ~HotkeyHandler() = default;
    virtual void handleHotkey(const HotkeyCommand& command) = 0;
    virtual void handleRegisteredHotkey(const HotkeyActionID& id) = 0;
};

// The three checks every hotkey passes, whichever path brought it (the hotkey manager, a system
// hot key, a key monitor): the edition gate, the dispatch identifier and the repeat filter that
// drops a second delivery of the press that ran the last identifier. Only the last identifier is
// remembered, and a dropped repeat does not move its time: A, B, A within the window all run; one
// press delivered by two paths runs once.
//
// A press is known by the X server's time of its key event when the path that brought it knows it
// (the hotkey manager's deliveringKeyTime, a key event's timestamp in a window of ours): the same
// identifier with the same time is that press again, however late it comes, and with another time
// a new press, however soon (a user who closes a picker with Escape and opens it again at once).
// Without a time on either side, an identifier equal to the last one let through less than 0.16 s
// before is a repeat. That window is measured from when the command finished: every path of one key
// press is delivered in the same event, right after the first path's command ran, and a command that
// takes longer than the window (building windows) must not let its own second delivery through.
// GUI thread only.
class HotkeyDispatcher {
public:
    using Clock = std::function<double()>;
    // The window in which an equal identifier is a repeat, in seconds.
    static constexpr double repeatWindow = 0.16;

    // `handler` runs what passed the checks; `clock` gives seconds on a monotonic scale (the media
    // clock when empty).
    HotkeyDispatcher(QuorlinEdition edition, HotkeyRegistry& registry, HotkeyHandler& handler, Clock clock = {});

    QuorlinEdition productEdition() const { return edition_; }
    HotkeyRegistry& registry() const { return registry_; }
    void setClock(Clock clock);

    // The feature family a command needs; none for commands every edition offers (exitMode).
    static std::optional<QuorlinFeatureFamily> featureFamily(const HotkeyCommand& command);
    bool hotkeyIsAvailableInCurrentEdition(const HotkeyCommand& command) const;
    bool supports(QuorlinFeatureFamily family) const;
    static QString hotkeyDispatchIdentifier(const HotkeyCommand& command) { return command.dispatchIdentifier(); }
    // True, remembering the identifier, the time and the press, unless it repeats the last one.
    // `keyTime`: the X server's time of the key press that brought it; 0 when the path does not
    // know it.
    bool shouldDispatchHotkeyIdentifier(const QString& identifier, quint32 keyTime = 0);
    // The repeat filter around a command: runs it when the identifier passes, then restarts the
    // window at the command's end. Answers whether it ran.
    bool runDeduplicated(const QString& identifier, const std::function<void()>& command, quint32 keyTime = 0);

    // The standard dispatch: gate, identifier, repeat filter, then the handler. Answers whether
    // the command ran.
    bool dispatch(const HotkeyCommand& command, quint32 keyTime = 0);
    // A registered action that arrives without a command (a system hot key): it must be
    // registered, its family offered and "registered:" + id not a repeat; then
    // the handler runs it. Answers whether it ran.
    bool dispatchRegisteredHotkey(const HotkeyActionID& id);

    std::optional<QString> lastDispatchedHotkeyID() const { return lastDispatchedHotkeyID_; }
    double lastDispatchedHotkeyAt() const { return lastDispatchedHotkeyAt_; }

private:
    QuorlinEdition edition_;
    HotkeyRegistry& registry_;
    HotkeyHandler& handler_;
    Clock clock_;
    std::optional<QString> lastDispatchedHotkeyID_;
    double lastDispatchedHotkeyAt_ = 0;
    quint32 lastDispatchedKeyTime_ = 0;
};
