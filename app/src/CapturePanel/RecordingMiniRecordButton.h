#pragma once

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

// The rail's record button: "REC" on a blue gradient while idle, a stop square on a red gradient
// while recording; while a recording runs and is not paused its glow and size swell and shrink
// every 1.8 seconds. A press first keeps hover cards away for 3 seconds, then acts.
class RecordingMiniRecordButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecordingMiniRecordButton(std::function<void()> action, QWidget* parent = nullptr);
    ~RecordingMiniRecordButton() override;

    void setState(bool isRecording, bool isPaused);
    bool isRecording() const { return recording_; }
    bool isPaused() const { return paused_; }
    // The pulse runs while recording and not paused.
    bool isPulsing() const;
    void refreshTexts();

    QSize sizeHint() const override { return { 30, 34 }; }
    QSize minimumSizeHint() const override { return { 20, 20 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updatePulse();

    std::function<void()> action_;
    bool recording_ = false;
    bool paused_ = false;
    bool hovering_ = false;
    // 0 at rest, 1 at the top of a swell.
    qreal pulse_ = 0;
    QVariantAnimation* pulseAnimation_;
};
