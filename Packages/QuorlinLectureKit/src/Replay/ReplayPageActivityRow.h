#pragma once

#include <QuorlinLectureKit/Replay/SessionReplayModel.h>

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

// The strip of page bars under the replay canvas: one bar per page the session showed, wide in
// proportion to how long it was shown (at least 2 %), brighter the more ink it got, with the
// page's number on it and its figures in a tool tip; a click on a bar moves the replay to where
// the page first comes on screen. Hidden when the session gives no bar. A session of more pages
// than the row can show (maximumBars) shows the pages it showed longest, in page order. The bars
// are painted by the row itself (no widget each), so a session of many pages opens at once.
class ReplayPageActivityRow : public QWidget {
    Q_OBJECT
public:
    // Far above a deck's pages, and about as many bars as a wide window can tell apart.
    static constexpr qsizetype maximumBars = 400;

    explicit ReplayPageActivityRow(SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the bars from the model.
    void refresh();

    // The bars shown, in order: where each lies in the row, its caption and its tool tip.
    qsizetype barCount() const { return bars_.size(); }
    QRect barRect(qsizetype bar) const;
    QString barLabel(qsizetype bar) const;
    QString barToolTip(qsizetype bar) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<qsizetype> barAt(const QPoint& point) const;

    SessionReplayModel& model_;
    QList<SessionReplayPageActivityBar> bars_;
    // The bars' shares of the width before each bar, and in all (last).
    std::vector<double> stretchBefore_ { 0.0 };
    QStringList toolTips_;
};
