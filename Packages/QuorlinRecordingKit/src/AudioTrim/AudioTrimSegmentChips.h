#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

class AudioTrimEditorModel;

// The row of chips over the waveform: the cut-off head, the kept length and the cut-off tail,
// each placed at the IN or OUT position.
class AudioTrimSegmentChips : public QWidget {
    Q_OBJECT
public:
    struct Chip {
        QString text; // "keep · 00:40.0"
        QColor colour;
        double x = 0; // drawn from here
        double boxWidth = 0; // room it has
    };

    explicit AudioTrimSegmentChips(AudioTrimEditorModel& model, QWidget* parent = nullptr);

    static QList<Chip> chips(const AudioTrimEditorModel& model, double width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioTrimEditorModel& model_;
};
