#pragma once

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

// The voice stage's recording-volume control: a row of bars that doubles as a live meter, with a
// white knob at the gain's place and the percentage above. A press or a drag sets the gain in
// steps of 0.05 between 0.5 and 4.0.
class VoiceGainMeterControl : public QWidget {
    Q_OBJECT
public:
    static constexpr double minGain = 0.5;
    static constexpr double maxGain = 4.0;
    static constexpr int barCount = 16;
    static constexpr qreal meterHeight = 15;

    VoiceGainMeterControl(std::function<double()> gain, std::function<void(double)> setGain, QWidget* parent = nullptr);

    void setState(qreal liveLevel, bool isRecording, bool isPaused);
    qreal liveLevel() const { return liveLevel_; }

    // The gain held to the scale, and its place on it (0..1).
    static double clampedGain(double gain);
    static double position(double gain);
    // The live level times the gain, within 0..1; 0 while paused.
    static qreal hotLevel(qreal liveLevel, double gain, bool isPaused);
    // "100%".
    static QString percentText(double gain);
    // The gain a press at x on a meter of the given width asks for; nothing on an empty meter.
    static std::optional<double> gainAt(qreal x, qreal width);
    static QColor barColor(int index, double position, qreal hotLevel, bool isRecording);
    static QColor hotColor();
    static QColor iceColor();

    // The meter's rectangle in the control.
    QRectF meterRect() const;
    QString percentage() const { return percentText(gain_ ? gain_() : 1.0); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setGainFrom(qreal x);

    std::function<double()> gain_;
    std::function<void(double)> setGain_;
    qreal liveLevel_ = 0;
    bool recording_ = false;
    bool paused_ = false;
};
