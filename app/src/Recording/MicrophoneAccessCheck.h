#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <functional>
#include <optional>

class AppSettings;

// Whether a recording may use the chosen microphone, and the alert that says what is missing when
// it may not. Linux asks nobody for the microphone: it can be used when the sound server answers and
// the chosen source (or, for "default", any microphone) is there. GUI thread only.
class MicrophoneAccessCheck {
public:
    static constexpr const char* requestAttemptedKey = "microphonePermissionRequestAttempted";

    enum class Missing { nothing, soundServer, microphone };

    struct Hooks {
        // Test seam: the server's capture sources, nothing when no server answers (the
        // platform's when unset).
        std::function<std::optional<QList<AudioCaptureSource::Device>>()> sources;
        // Test seam: runs an alert and answers its button (1000, 1001, …); the modal router's
        // alert when unset.
        std::function<int(const QuorlinAlert&)> runAlert;
        // Test seam: opens our help page on microphone access; the system settings link's when
        // unset.
        std::function<void()> openSettings;
    };

    // The chosen microphone is the recording device of `settings` (none: off, "default", or a
    // source name); "Turn Mic Off" clears it there.
    explicit MicrophoneAccessCheck(AppSettings& settings);

    Hooks hooks;

    static Missing missing(const std::optional<QString>& selected,
        const std::optional<QList<AudioCaptureSource::Device>>& sources);
    // True when the recording may go on now; otherwise the alert was shown. Linux has no pending
    // prompt, so `retry` is never run: the user starts again after fixing what the alert names.
    bool ensure(const std::function<void()>& retry = {});
    static QuorlinAlert alertFor(Missing missing);

private:
    AppSettings& settings_;
};
