#include <QuorlinRecordingKit/AudioTrim/AudioTrimSegmentChips.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QuorlinCore/Localization/L.h>

#include <QPainter>

AudioTrimSegmentChips::AudioTrimSegmentChips(AudioTrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedHeight(18);
    for (auto signal : { &AudioTrimEditorModel::durationChanged, &AudioTrimEditorModel::trimChanged,
             &AudioTrimEditorModel::cutsChanged })
        connect(&model_, signal, this, qOverload<>(&QWidget::update));
}

QList<AudioTrimSegmentChips::Chip> AudioTrimSegmentChips::chips(const AudioTrimEditorModel& model, double width)
{
    const double w = std::max(width, 1.0);
    const double inX = w * model.progress(model.trimIn());
    const double outX = w * model.progress(model.trimOut());
    const QString cut = L::t(QStringLiteral("삭제"), QStringLiteral("cut"));
    const QString keep = L::t(QStringLiteral("유지"), QStringLiteral("keep"));
    auto text = [](const QString& kind, double t) {
        return kind + QStringLiteral(" \u00B7 ") + AudioTrimEditorModel::formatTime(t);
    };
    QList<Chip> result;
    if (model.trimIn() > 0)
        result.append({ text(cut, model.trimIn()), AudioTrimStyle::cut(), 0, std::max(inX, 84.0) });
    result.append({ text(keep, model.keepDuration()), AudioTrimStyle::keep(), inX, std::max(outX - inX, 90.0) });
    if (model.trimOut() < model.duration())
        result.append(
            { text(cut, model.duration() - model.trimOut()), AudioTrimStyle::cut(), outX, std::max(w - outX, 84.0) });
    return result;
}

void AudioTrimSegmentChips::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(QFont::Medium);
    f.setFamily(QStringLiteral("monospace"));
    p.setFont(f);
    for (const Chip& chip : chips(model_, width())) {
        const double x = chip.x + 6;
        p.setPen(Qt::NoPen);
        p.setBrush(chip.colour);
        p.drawEllipse(QRectF(x, height() / 2.0 - 3, 6, 6));
        p.setPen(AudioTrimStyle::textDim());
        p.drawText(QRectF(x + 11, 0, std::max(chip.boxWidth - 17, 0.0), height()), Qt::AlignVCenter | Qt::AlignLeft,
            chip.text);
    }
}
