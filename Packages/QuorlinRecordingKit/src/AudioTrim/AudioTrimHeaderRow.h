#pragma once

#include <QWidget>

class AudioTrimEditorModel;
class QLabel;

// The editor's header: subtitle and file name on the left, the "Keep" and "Cut" figures right.
class AudioTrimHeaderRow : public QWidget {
    Q_OBJECT
public:
    explicit AudioTrimHeaderRow(AudioTrimEditorModel& model, QWidget* parent = nullptr);

    QString keepValue() const;
    QString cutValue() const;
    // Whether the Cut figure shows in the cut colour (something is removed).
    bool cutHighlighted() const;

private:
    void refresh();

    AudioTrimEditorModel& model_;
    QLabel* keepLabel_;
    QLabel* cutLabel_;
};
