#pragma once

#include <QuorlinPlatform/Media/MediaPlaybackEngine.h>

#include "Replay/ReplayNoticeRow.h"

#include <QString>

class SessionReplayModel;

// The replay window's word that the loaded session plays without its sound, and why (no sound
// server answers, or the session's audio cannot be read), in the interface language: a row under
// the tool bar, shown once when the model finds it out for a session, until the teacher closes it
// or another session is loaded. The pictures play on meanwhile.
class ReplaySoundNotice : public ReplayNoticeRow {
    Q_OBJECT
public:
    ReplaySoundNotice(SessionReplayModel& model, QWidget* parent);

    static QString message(MediaPlaybackEngine::SoundFailure failure);

private:
    void follow();

    SessionReplayModel& model_;
};
