#include <QuorlinRecordingKit/AudioTrim/AudioTrimHeaderRow.h>

#include <QuorlinRecordingKit/AudioTrim/AudioTrimEditorModel.h>
#include <QuorlinRecordingKit/AudioTrim/AudioTrimStyle.h>

#include <QuorlinCore/Localization/L.h>

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString headerCss(const QColor& c)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

QLabel* label(const QString& text, int px, const char* weight, const QColor& colour, bool mono = false)
{
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("font-size:%1px; font-weight:%2; color:%3;%4")
                         .arg(px)
                         .arg(QString::fromLatin1(weight), headerCss(colour),
                             mono ? QStringLiteral(" font-family:monospace;") : QString()));
    return l;
}

} // namespace

AudioTrimHeaderRow::AudioTrimHeaderRow(AudioTrimEditorModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);

    auto* title = new QVBoxLayout;
    title->setSpacing(4);
    title->addWidget(label(L::t(QStringLiteral("음성 메모 · m4a"), QStringLiteral("Voice memo · m4a")).toUpper(), 10,
        "700", AudioTrimStyle::textFaint()));
    title->addWidget(label(QFileInfo(model.audioPath()).completeBaseName(), 18, "600", AudioTrimStyle::text()));
    row->addLayout(title);
    row->addStretch(1);

    auto metric = [&](const QString& name, QLabel*& value) {
        auto* block = new QVBoxLayout;
        block->setSpacing(2);
        auto* caption = label(name.toUpper(), 10, "700", AudioTrimStyle::textFaint());
        caption->setAlignment(Qt::AlignRight);
        block->addWidget(caption);
        value = label(QString(), 18, "600", AudioTrimStyle::text(), true);
        value->setAlignment(Qt::AlignRight);
        block->addWidget(value);
        row->addLayout(block);
    };
    metric(L::t(QStringLiteral("유지"), QStringLiteral("Keep")), keepLabel_);
    auto* divider = new QFrame;
    divider->setFixedSize(1, 28);
    divider->setStyleSheet(QStringLiteral("background:%1;").arg(headerCss(AudioTrimStyle::border())));
    row->addWidget(divider, 0, Qt::AlignVCenter);
    metric(L::t(QStringLiteral("삭제"), QStringLiteral("Cut")), cutLabel_);

    for (auto signal : { &AudioTrimEditorModel::durationChanged, &AudioTrimEditorModel::trimChanged,
             &AudioTrimEditorModel::cutsChanged })
        connect(&model_, signal, this, &AudioTrimHeaderRow::refresh);
    refresh();
}

QString AudioTrimHeaderRow::keepValue() const
{
    return AudioTrimEditorModel::formatTime(model_.keepDuration());
}

QString AudioTrimHeaderRow::cutValue() const
{
    return AudioTrimEditorModel::formatTime(std::max(model_.duration() - model_.keepDuration(), 0.0));
}

bool AudioTrimHeaderRow::cutHighlighted() const
{
    return model_.duration() > model_.keepDuration();
}

void AudioTrimHeaderRow::refresh()
{
    keepLabel_->setText(keepValue());
    cutLabel_->setText(cutValue());
    cutLabel_->setStyleSheet(QStringLiteral("font-size:18px; font-weight:600; font-family:monospace; color:%1;")
                                 .arg(headerCss(cutHighlighted() ? AudioTrimStyle::cut() : AudioTrimStyle::textFaint())));
}
