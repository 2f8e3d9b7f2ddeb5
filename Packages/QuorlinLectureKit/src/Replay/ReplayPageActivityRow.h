#pragma once

#include <QWidget>

class SessionReplayModel;

// The strip of page bars under the replay canvas: one bar per page the session showed, wide in
// proportion to how long it was shown (at least 2 %), brighter the more ink it got. Hidden when
// the session gives no bar.
class ReplayPageActivityRow : public QWidget {
    Q_OBJECT
public:
    explicit ReplayPageActivityRow(SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the bars from the model.
    void refresh();

private:
    SessionReplayModel& model_;
};
