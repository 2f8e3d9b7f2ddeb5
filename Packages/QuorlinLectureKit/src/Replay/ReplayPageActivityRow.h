#pragma once

#include <QWidget>

class SessionReplayModel;

// The strip of page bars under the replay canvas: one bar per page the session showed, wide in
// proportion to how long it was shown (at least 2 %), brighter the more ink it got. Hidden when
// the session gives no bar. A session of more pages than the row can show (maximumBars) shows
// the pages it showed longest, in page order.
class ReplayPageActivityRow : public QWidget {
    Q_OBJECT
public:
    // Far above a deck's pages, and about as many bars as a wide window can tell apart.
    static constexpr qsizetype maximumBars = 400;

    explicit ReplayPageActivityRow(SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the bars from the model.
    void refresh();

private:
    SessionReplayModel& model_;
};
