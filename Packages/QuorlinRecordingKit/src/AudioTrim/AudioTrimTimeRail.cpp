#include <QuorlinRecordingKit/AudioTrim/AudioTrimTimeRail.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QPainter>

AudioTrimTimeRail::AudioTrimTimeRail(AudioTrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFixedHeight(14);
    connect(&model_, &AudioTrimEditorModel::durationChanged, this, qOverload<>(&QWidget::update));
}

void AudioTrimTimeRail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(10);
    f.setWeight(QFont::Medium);
    f.setFamily(QStringLiteral("monospace"));
    p.setFont(f);
    p.setPen(AudioTrimStyle::textFaint());
    const QList<double> ticks = model_.audioTickValues();
    const double spacing = 8;
    const int n = int(ticks.size());
    const double column = (width() - spacing * (n - 1)) / n;
    for (int i = 0; i < n; ++i) {
        const QRectF cell(i * (column + spacing), 0, column, height());
        const bool last = ticks[i] == ticks.last();
        p.drawText(cell, Qt::AlignVCenter | (last ? Qt::AlignRight : Qt::AlignLeft),
            AudioTrimEditorModel::formatTime(ticks[i]));
    }
}
