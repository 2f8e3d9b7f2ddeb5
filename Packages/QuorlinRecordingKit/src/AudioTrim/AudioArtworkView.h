#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

// The waveform card of the audio trim editor: level bars, the kept span between IN and OUT, a band
// per cut and the playhead; a drag on it scrubs. It draws only its inputs.
class AudioArtworkView : public QWidget {
    Q_OBJECT
public:
    struct Inputs {
        QList<double> samples;
        bool isLoading = true;
        // The playhead as a fraction of the duration (not clamped by the editor).
        double levelHint = 0;
        double trimInProgress = 0;
        double trimOutProgress = 0;
        QList<std::pair<double, double>> cutProgresses;
    };

    static constexpr int placeholderBars = 96;

    explicit AudioArtworkView(QWidget* parent = nullptr);

    void setInputs(const Inputs& inputs);
    const Inputs& inputs() const { return inputs_; }
    std::function<void(double)> onScrub;

    // Geometry of the plot, for a plot `w` wide and `h` high.
    static double barHeight(double level, double h) { return std::max(level * h * 0.72, 4.0); }
    static double barWidth(double w, int n);
    static double playheadLineX(double w, double levelHint);
    static double playheadKnobX(double w, double levelHint);
    // Where a pointer at `x` scrubs to.
    static double scrubFraction(double x, double w);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void scrub(double x);

    Inputs inputs_;
    bool spinnerPhase_ = false;
};
