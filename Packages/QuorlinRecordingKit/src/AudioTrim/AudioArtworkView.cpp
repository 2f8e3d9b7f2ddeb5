#include <QuorlinRecordingKit/AudioTrim/AudioArtworkView.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

} // namespace

AudioArtworkView::AudioArtworkView(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(174);
}

void AudioArtworkView::setInputs(const Inputs& inputs)
{
    inputs_ = inputs;
    update();
}

double AudioArtworkView::barWidth(double w, int n)
{
    return std::max((w - 28 - 1.5 * (n - 1)) / std::max(n, 1), 2.0);
}

double AudioArtworkView::playheadLineX(double w, double levelHint)
{
    w = std::max(w, 1.0);
    return std::max(std::min(w * clamp01(levelHint), w - 2), 0.0);
}

double AudioArtworkView::playheadKnobX(double w, double levelHint)
{
    w = std::max(w, 1.0);
    return std::max(std::min(w * clamp01(levelHint) - 4.5, w - 9), 0.0);
}

double AudioArtworkView::scrubFraction(double x, double w)
{
    w = std::max(w, 1.0);
    return std::max(std::min(x, w), 0.0) / w;
}

void AudioArtworkView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(card, 14, 14);
    p.setClipPath(clip);
    p.fillPath(clip, AudioTrimStyle::panel());

    const double W = width();
    const double H = height();
    const double w = std::max(W, 1.0);
    QList<double> levels = inputs_.samples;
    if (levels.isEmpty())
        levels = QList<double>(placeholderBars, 0.08);
    const int n = int(levels.size());
    const double bar = barWidth(W, n);
    const double inP = inputs_.trimInProgress;
    const double outP = inputs_.trimOutProgress;

    p.fillRect(QRectF(0, H / 2 - 0.5, w, 1), AudioTrimStyle::border());

    // Bars, centred as a row inside a 14-pt inset (a row too wide for the card is clipped).
    const double rowWidth = n * bar + (n - 1) * 1.5;
    double x = 14 + std::max(0.0, (W - 28 - rowWidth) / 2);
    if (rowWidth > W - 28)
        x = (W - rowWidth) / 2;
    for (int i = 0; i < n; ++i, x += bar + 1.5) {
        const double f = double(i) / (std::max(n, 2) - 1);
        const bool kept = inP <= f && f <= outP;
        const bool played = kept && f <= inputs_.levelHint;
        const double B = barHeight(levels[i], H);
        QColor colour = inputs_.isLoading ? AudioTrimStyle::withAlpha(AudioTrimStyle::waveform(), 0.35)
            : played                      ? AudioTrimStyle::playhead()
            : kept                        ? AudioTrimStyle::selection()
                                          : AudioTrimStyle::waveform();
        const double top = H / 2 - B / 2 - 0.5;
        QColor upper = colour;
        upper.setAlphaF(colour.alphaF() * (kept ? 0.92f : 0.36f));
        QColor lower = colour;
        lower.setAlphaF(colour.alphaF() * (kept ? 0.55f : 0.22f));
        QPainterPath upperPath;
        upperPath.addRoundedRect(QRectF(x, top, bar, B / 2), 1.5, 1.5);
        p.fillPath(upperPath, upper);
        QPainterPath lowerPath;
        lowerPath.addRoundedRect(QRectF(x, top + B / 2 + 1, bar, B / 2), 1.5, 1.5);
        p.fillPath(lowerPath, lower);
    }

    const double keptX = w * clamp01(inP);
    const double keptWidth = w * clamp01(outP - inP);
    p.fillRect(QRectF(keptX, 0, keptWidth, H), AudioTrimStyle::selectionFill());
    p.setPen(QPen(AudioTrimStyle::withAlpha(AudioTrimStyle::selection(), 0.86), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(keptX, 0, keptWidth, H));

    for (const auto& [start, end] : inputs_.cutProgresses)
        p.fillRect(QRectF(w * clamp01(start), 0, std::max(w * clamp01(end - start), 2.0), H),
            AudioTrimStyle::withAlpha(AudioTrimStyle::cut(), 0.18));

    p.fillRect(QRectF(playheadLineX(W, inputs_.levelHint), 0, 2, H), AudioTrimStyle::playhead());
    p.save();
    p.translate(playheadKnobX(W, inputs_.levelHint) + 4.5, H / 2 - 4);
    p.rotate(45);
    p.fillRect(QRectF(-4.5, -4.5, 9, 9), AudioTrimStyle::playhead());
    p.restore();

    if (inputs_.isLoading) {
        p.setPen(QPen(AudioTrimStyle::textDim(), 2));
        p.drawArc(QRectF(W / 2 - 8, H / 2 - 8, 16, 16), 90 * 16, 270 * 16);
    }
    p.setClipping(false);
    p.setPen(QPen(AudioTrimStyle::border(), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(card, 14, 14);
}

void AudioArtworkView::scrub(double x)
{
    if (onScrub)
        onScrub(scrubFraction(x, width()));
}

void AudioArtworkView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        scrub(event->position().x());
}

void AudioArtworkView::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        scrub(event->position().x());
}
