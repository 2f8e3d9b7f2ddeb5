#pragma once

#include <QWidget>

class AudioTrimEditorModel;

// The time labels under the waveform: one per tick value, in equal columns, the last one at the
// trailing edge.
class AudioTrimTimeRail : public QWidget {
    Q_OBJECT
public:
    explicit AudioTrimTimeRail(AudioTrimEditorModel& model, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AudioTrimEditorModel& model_;
};
