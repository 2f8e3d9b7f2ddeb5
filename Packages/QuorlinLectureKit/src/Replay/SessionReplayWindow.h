#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayModel.h>

#include <QUrl>
#include <QWidget>

#include <optional>

class SessionReplayStorageProviding;
class SessionReplayView;

// The session replay window: a plain resizable window (980 × 680 at first, never below
// 640 × 440) whose whole content is the replay view. Closing only hides it; the view keeps its
// loaded session for the next showing.
class SessionReplayWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize initialSize { 980, 680 };
    static constexpr QSize minimumContentSize { 640, 440 };

    SessionReplayWindow(SessionReplayStorageProviding& storage, std::optional<QUrl> initialURL,
        QWidget* parent = nullptr, SessionReplayModel::PlayerFactory playerFactory = {});

    SessionReplayView& view() const { return *view_; }

private:
    SessionReplayView* view_;
};
