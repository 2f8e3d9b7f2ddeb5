#pragma once

#include <QuorlinLectureKit/Sessions/LectureSession.h>

#include <cmath>
#include <optional>

// Where a session's recorded voice lies on the session clock: the audio file's time 0 is session
// time `offset` (the microphone may start a moment after the session). The stored
// audioStartOffset, taken as at least 0: an absent, negative or non-numeric one counts as 0. The
// replay's clock, its transcript and the film place the voice by it, so the words are heard with
// the ink they go with.
struct SessionAudioPlacement {
    double offset = 0.0;

    static double offsetOf(std::optional<double> stored)
    {
        const double value = stored.value_or(0.0);
        return std::isfinite(value) && value > 0 ? value : 0.0;
    }
    static SessionAudioPlacement of(const LectureSession& session) { return { offsetOf(session.audioStartOffset) }; }

    // The audio file's time at a moment of the session (below 0 before the voice begins).
    double audioTime(double sessionTime) const { return sessionTime - offset; }
    // The session's time of a moment of the audio file (a transcript's segment, the player's
    // position).
    double sessionTime(double audioTime) const { return audioTime + offset; }
};
