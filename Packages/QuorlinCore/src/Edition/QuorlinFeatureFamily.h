#pragma once

// The feature families an edition may offer: what the capture panel's cards, the hotkeys and
// the preference pages ask the edition about.
enum class QuorlinFeatureFamily { capture, recording, recordingDashboard, lecture, liveOverlay, recentMedia };
