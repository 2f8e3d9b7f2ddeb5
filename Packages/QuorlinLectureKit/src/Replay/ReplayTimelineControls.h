#pragma once

#include <QuorlinLectureKit/Replay/SessionActivityAnalyzer.h>

#include <QLabel>
#include <QWidget>

class QLabel;
class QSlider;
class QToolButton;
class SessionReplayModel;

// The marks strip (slide changes as dots, bookmarks as coloured capsules that seek on a click
// and offer "Edit bookmark…" on a right click) above the transport row: play/pause, the audio
// sign, the clock, the seek slider (in milliseconds), the duration and the split button.
class ReplayTimelineControls : public QWidget {
    Q_OBJECT
public:
    explicit ReplayTimelineControls(SessionReplayModel& model, QWidget* parent = nullptr);

    // Reads the model again (the model's signals call it).
    void refresh();
    // Whether a split runs (the split button waits for it).
    void setSplitting(bool splitting);

    QToolButton* playButton() const { return play_; }
    QSlider* slider() const { return slider_; }
    QToolButton* splitButton() const { return split_; }
    QLabel* currentTimeLabel() const { return current_; }
    QLabel* durationLabel() const { return duration_; }
    QWidget* audioIndicator() const { return audio_; }
    QWidget* markersStrip() const { return markers_; }

signals:
    void editBookmarkRequested(double time, const QString& title, SessionBookmarkCategory category);
    void splitRequested();

private:
    SessionReplayModel& model_;
    QWidget* markers_;
    QToolButton* play_;
    QLabel* audio_;
    QLabel* current_;
    QSlider* slider_;
    QLabel* duration_;
    QToolButton* split_;
    bool splitting_ = false;
    bool updatingSlider_ = false;
};
