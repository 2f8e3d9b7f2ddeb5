#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class SessionReplayModel;

// The transcript column: "Transcript · <locale>", then one row per segment (its time and text);
// a click seeks to the segment, and the current segment is highlighted and scrolled to the
// middle whenever the clock moves.
class SessionTranscriptPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionTranscriptPanel(SessionReplayModel& model, QWidget* parent = nullptr);

    // Rebuilds the rows from the model's transcript.
    void rebuild();
    QList<QWidget*> rows() const { return rows_; }
    std::optional<qsizetype> highlightedRow() const { return highlighted_; }
    QScrollArea* scrollArea() const { return scroll_; }

private:
    void followClock();
    void styleRow(QWidget* row, bool current);

    SessionReplayModel& model_;
    QLabel* title_;
    QLabel* emptyText_;
    QScrollArea* scroll_;
    QWidget* list_;
    QVBoxLayout* listLayout_;
    QList<QWidget*> rows_;
    std::optional<qsizetype> highlighted_;
    double lastTrigger_ = -1;
};
