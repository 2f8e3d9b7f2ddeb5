#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QListView;
class QModelIndex;
class SessionReplayModel;
class TranscriptSegmentList;

// The transcript column, on a dark ground of its own with light text: "Transcript · <locale>",
// then one row per segment (its time and text); a click seeks to the segment, and the current
// segment is highlighted and scrolled to the middle whenever the clock moves. The rows are a list
// model drawn by the view only where they are in view, and a move of the clock restyles only the
// rows that stop or start being current.
class SessionTranscriptPanel : public QWidget {
    Q_OBJECT
public:
    explicit SessionTranscriptPanel(SessionReplayModel& model, QWidget* parent = nullptr);

    // Reads the model's transcript again.
    void rebuild();
    qsizetype rowCount() const;
    // The row's text as shown (plain text, never markup), and where it is in the list's viewport.
    QString rowText(qsizetype row) const;
    QRect rowRect(qsizetype row) const;
    std::optional<qsizetype> highlightedRow() const { return highlighted_; }
    QListView* listView() const { return list_; }

    // Height of every row (two lines of text and their padding).
    static int rowHeight();

private:
    void followClock();

    SessionReplayModel& model_;
    QLabel* title_;
    QLabel* emptyText_;
    QListView* list_;
    TranscriptSegmentList* segments_;
    std::optional<qsizetype> highlighted_;
    std::optional<double> highlightedStart_;
    double lastTrigger_ = -1;
};
