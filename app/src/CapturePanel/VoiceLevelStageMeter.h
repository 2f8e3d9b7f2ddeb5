#pragma once

#include <QColor>
#include <QList>
#include <QWidget>

// The voice stage's large level display: one capsule per sample of the stage's level history,
// lower towards both ends, lifted by the live level while recording, orange while paused.
class VoiceLevelStageMeter : public QWidget {
    Q_OBJECT
public:
    explicit VoiceLevelStageMeter(QWidget* parent = nullptr);

    void setState(const QList<qreal>& samples, qreal level, bool isRecording, bool isPaused);
    const QList<qreal>& samples() const { return samples_; }

    // Bar width for a row of n samples in width w (at least 3).
    static qreal barWidth(qreal width, int count);
    // The height of bar i of n (as a fraction of the meter's height, 0.08 to 0.96).
    static qreal heightFraction(int index, int count, qreal sample, qreal level, bool isRecording, bool isPaused);
    static QColor barColor(qreal sample, bool isRecording, bool isPaused);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<qreal> samples_;
    qreal level_ = 0;
    bool recording_ = false;
    bool paused_ = false;
};
