#pragma once

#include <QuorlinCore/Modal/QuorlinAlert.h>
#include <QuorlinPlatform/Audio/AudioCaptureSource.h>

#include <functional>
#include <optional>

// Whether a recording may use the chosen microphone, and the alert that says what is missing when
// it may not. Linux asks nobody for the microphone: it can be used when the sound server answers and
// the chosen source (or, for "default", any microphone) is there. GUI thread only.
class MicrophoneAccessCheck {
public:
    static constexpr const char* requestAttemptedKey = "microphonePermissionRequestAttempted";

    enum class Missing { nothing, soundServer, microphone };

    struct Hooks {
        // The chosen microphone: none (off), "default", or a source name.
        std::function<std::optional<QString>()> selectedDevice;
        std::function<void()> turnMicrophoneOff;
        // Test seam: the server's capture sources, nothing when no server answers (the
        // platform's when unset).
        std::function<std::optional<QList<AudioCaptureSource::Device>>()> sources;
        // Runs an alert and answers its button (1000, 1001, …).
        std::function<int(const QuorlinAlert&)> runAlert;
        // Our help page on microphone access.
        std::function<void()> openSettings;
    };

    Hooks hooks;

    static Missing missing(const std::optional<QString>& selected,
        const std::optional<QList<AudioCaptureSource::Device>>& sources);
    // True when the recording may go on now; otherwise the alert was shown. Linux has no pending
    // prompt, so `retry` is never run: the user starts again after fixing what the alert names.
    bool ensure(const std::function<void()>& retry = {});
    static QuorlinAlert alertFor(Missing missing);
};
