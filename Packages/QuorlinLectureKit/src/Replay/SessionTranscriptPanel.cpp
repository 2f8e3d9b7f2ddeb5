#include "Replay/SessionTranscriptPanel.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

class SegmentRow : public QFrame {
public:
    SegmentRow(std::function<void()> action, QWidget* parent)
        : QFrame(parent)
        , action_(std::move(action))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && action_)
            action_();
    }

private:
    std::function<void()> action_;
};

} // namespace

SessionTranscriptPanel::SessionTranscriptPanel(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("replayTranscriptPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 10, 12, 10);
    auto* icon = new QLabel(header);
    icon->setPixmap(
        SymbolIcon::pixmap(QStringLiteral("text.bubble.fill"), 12, ReplayStyle::accent(), devicePixelRatioF()));
    headerRow->addWidget(icon);
    title_ = new QLabel(header);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(ReplayStyle::font(11, QFont::DemiBold));
    title_->setStyleSheet(QStringLiteral("color: %1;").arg(ReplayStyle::white(0.7).name(QColor::HexArgb)));
    headerRow->addWidget(title_);
    headerRow->addStretch();
    column->addWidget(header);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(ReplayStyle::white(0.12).name(QColor::HexArgb)));
    column->addWidget(line);

    emptyText_ = new QLabel(
        L::t(QStringLiteral("Transcript 없음"), QStringLiteral("No transcript"), QStringLiteral("គ្មានអត្ថបទ")), this);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setFont(ReplayStyle::font(11));
    emptyText_->setContentsMargins(12, 12, 12, 12);
    emptyText_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    emptyText_->setStyleSheet(QStringLiteral("color: %1;").arg(ReplayStyle::white(0.4).name(QColor::HexArgb)));
    column->addWidget(emptyText_);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_);
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(6, 6, 6, 6);
    listLayout_->setSpacing(6);
    scroll_->setWidget(list_);
    column->addWidget(scroll_, 1);

    connect(&model_, &SessionReplayModel::transcriptChanged, this, &SessionTranscriptPanel::rebuild);
    connect(&model_, &SessionReplayModel::currentTimeChanged, this, &SessionTranscriptPanel::followClock);
    rebuild();
}

void SessionTranscriptPanel::styleRow(QWidget* row, bool current)
{
    QColor background = ReplayStyle::accent();
    background.setAlphaF(0.15f);
    row->setStyleSheet(QStringLiteral("#replayTranscriptRow { background: %1; border-radius: 5px; }")
                           .arg(current ? background.name(QColor::HexArgb) : QStringLiteral("transparent")));
    if (auto* text = row->findChild<QLabel*>(QStringLiteral("replayTranscriptText"))) {
        text->setFont(ReplayStyle::font(12, current ? QFont::DemiBold : QFont::Normal));
        text->setStyleSheet(
            QStringLiteral("color: %1;").arg(ReplayStyle::white(current ? 1.0 : 0.7).name(QColor::HexArgb)));
    }
}

void SessionTranscriptPanel::rebuild()
{
    for (QWidget* row : std::as_const(rows_))
        row->deleteLater();
    rows_.clear();
    highlighted_.reset();
    lastTrigger_ = -1;
    while (QLayoutItem* item = listLayout_->takeAt(0))
        delete item;

    const auto state = model_.transcriptPanelState();
    const QString locale = state ? state->locale : QString();
    title_->setText(L::t(QStringLiteral("Transcript · ") + locale, QStringLiteral("Transcript · ") + locale,
        QStringLiteral("អត្ថបទ · ") + locale));
    const bool empty = !state || state->segments.isEmpty();
    emptyText_->setVisible(empty);
    scroll_->setVisible(!empty);
    if (!state)
        return;
    for (qsizetype i = 0; i < state->segments.size(); ++i) {
        const SessionTranscriber::Segment segment = state->segments.at(i);
        auto* row = new SegmentRow([this, t = segment.t] { model_.seek(t); }, list_);
        row->setObjectName(QStringLiteral("replayTranscriptRow"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(10, 4, 10, 4);
        rowLayout->setSpacing(8);
        auto* time = new QLabel(ReplayStyle::formatTime(segment.t), row);
        time->setTextFormat(Qt::PlainText);
        time->setFont(ReplayStyle::font(10, QFont::Normal, true));
        time->setFixedWidth(42);
        time->setAlignment(Qt::AlignLeading | Qt::AlignTop);
        time->setStyleSheet(QStringLiteral("color: %1;").arg(ReplayStyle::white(0.4).name(QColor::HexArgb)));
        rowLayout->addWidget(time, 0, Qt::AlignTop);
        auto* text = new QLabel(segment.text, row);
        text->setObjectName(QStringLiteral("replayTranscriptText"));
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        rowLayout->addWidget(text, 1, Qt::AlignTop);
        styleRow(row, state->isCurrent(segment));
        listLayout_->addWidget(row);
        rows_.append(row);
    }
    listLayout_->addStretch();
    highlighted_ = state->currentSegmentIndex;
    lastTrigger_ = state->scrollTrigger;
}

void SessionTranscriptPanel::followClock()
{
    const auto state = model_.transcriptPanelState();
    if (!state || state->segments.size() != rows_.size() || state->scrollTrigger == lastTrigger_)
        return;
    lastTrigger_ = state->scrollTrigger;
    if (state->currentSegmentIndex != highlighted_) {
        for (qsizetype i = 0; i < rows_.size(); ++i)
            styleRow(rows_.at(i), state->isCurrent(state->segments.at(i)));
        highlighted_ = state->currentSegmentIndex;
    }
    if (!highlighted_)
        return;
    QWidget* row = rows_.at(*highlighted_);
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int target
        = std::clamp(row->y() + row->height() / 2 - scroll_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (bar->value() == target)
        return;
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
