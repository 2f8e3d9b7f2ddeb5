#include "Replay/SessionTranscriptPanel.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"
#include "Sessions/SessionAudioPlacement.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QAbstractListModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The panel's own ground and text, whatever the window's palette says.
const QColor panelBackground(30, 30, 32);

constexpr int timeWidth = 42;
constexpr int padding = 6;

QFont textFont(bool current)
{
    return ReplayStyle::font(12, current ? QFont::DemiBold : QFont::Normal);
}

} // namespace

// The transcript's segments and which of them are current (all those starting at the current
// segment's time). A row's time is when it is heard on the session clock.
class TranscriptSegmentList : public QAbstractListModel {
public:
    static constexpr int timeRole = Qt::UserRole + 1;
    static constexpr int currentRole = Qt::UserRole + 2;

    using QAbstractListModel::QAbstractListModel;

    void setSegments(
        QList<SessionTranscriber::Segment> segments, std::optional<double> currentStart, double audioStartOffset)
    {
        beginResetModel();
        segments_ = std::move(segments);
        currentStart_ = currentStart;
        audioStartOffset_ = audioStartOffset;
        endResetModel();
    }

    // Restyles the rows that stop or start being current, and no other.
    void setCurrentStart(std::optional<double> start)
    {
        if (start == currentStart_)
            return;
        const std::optional<double> old = std::exchange(currentStart_, start);
        for (qsizetype i = 0; i < segments_.size(); ++i) {
            const double t = segments_.at(i).t;
            if ((old && t == *old) || (start && t == *start)) {
                const QModelIndex at = index(int(i));
                emit dataChanged(at, at, { currentRole });
            }
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(std::min<qsizetype>(segments_.size(), INT_MAX));
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= segments_.size())
            return {};
        const SessionTranscriber::Segment& segment = segments_.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
            return segment.text;
        case Qt::ToolTipRole:
            return segment.text;
        case timeRole:
            return SessionAudioPlacement { audioStartOffset_ }.sessionTime(segment.t);
        case currentRole:
            return currentStart_ && *currentStart_ == segment.t;
        default:
            return {};
        }
    }

private:
    QList<SessionTranscriber::Segment> segments_;
    std::optional<double> currentStart_;
    double audioStartOffset_ = 0.0;
};

namespace {

// One row: the time, then the text over at most two lines (the rest elided), on the accent's
// tint when current.
class SegmentDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return QSize(option.rect.width(), SessionTranscriptPanel::rowHeight());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool current = index.data(TranscriptSegmentList::currentRole).toBool();
        const QRect row = option.rect.adjusted(padding, padding / 2, -padding, -padding / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (current) {
            QColor tint = ReplayStyle::accent();
            tint.setAlphaF(0.22f);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(row), 5, 5);
            painter->fillPath(shape, tint);
        } else if (option.state & QStyle::State_MouseOver) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(row), 5, 5);
            painter->fillPath(shape, ReplayStyle::white(0.05));
        }
        const QRect inner = row.adjusted(10, 4, -10, -4);
        painter->setFont(ReplayStyle::font(10, QFont::Normal, true));
        painter->setPen(ReplayStyle::white(0.5));
        painter->drawText(QRect(inner.left(), inner.top(), timeWidth, inner.height()), Qt::AlignLeading | Qt::AlignTop,
            ReplayStyle::formatTime(index.data(TranscriptSegmentList::timeRole).toDouble()));
        const QRect textRect(inner.left() + timeWidth + 8, inner.top(), inner.width() - timeWidth - 8, inner.height());
        const QFont font = textFont(current);
        painter->setFont(font);
        painter->setPen(ReplayStyle::white(current ? 1.0 : 0.78));
        drawTwoLines(painter, textRect, index.data(Qt::DisplayRole).toString(), font);
        painter->restore();
    }

private:
    // Plain text wrapped at words over at most two lines; the second is elided when more is left.
    static void drawTwoLines(QPainter* painter, const QRect& area, const QString& text, const QFont& font)
    {
        if (area.width() <= 0)
            return;
        QTextLayout layout(text, font);
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        const QFontMetrics metrics(font);
        layout.beginLayout();
        int y = area.top();
        for (int lineNumber = 0; lineNumber < 2; ++lineNumber) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(area.width());
            const bool last = lineNumber == 1 && line.textStart() + line.textLength() < text.size();
            if (last) {
                const QString rest = metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, area.width());
                painter->drawText(QPoint(area.left(), y + metrics.ascent()), rest);
            } else {
                painter->drawText(
                    QPoint(area.left(), y + metrics.ascent()), text.mid(line.textStart(), line.textLength()));
            }
            y += metrics.lineSpacing();
        }
        layout.endLayout();
    }
};

} // namespace

int SessionTranscriptPanel::rowHeight()
{
    const QFontMetrics metrics(textFont(true));
    return 2 * metrics.lineSpacing() + 8 + padding;
}

SessionTranscriptPanel::SessionTranscriptPanel(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("replayTranscriptPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, panelBackground);
    colours.setColor(QPalette::Base, panelBackground);
    colours.setColor(QPalette::WindowText, ReplayStyle::white(0.85));
    colours.setColor(QPalette::Text, ReplayStyle::white(0.85));
    setPalette(colours);
    setStyleSheet(QStringLiteral("#replayTranscriptPanel { background: %1; }").arg(panelBackground.name()));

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
    title_->setObjectName(QStringLiteral("replayTranscriptTitle"));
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
        L::t(QStringLiteral("녹취록 없음"), QStringLiteral("No transcript"), QStringLiteral("គ្មានអត្ថបទ")), this);
    emptyText_->setTextFormat(Qt::PlainText);
    emptyText_->setFont(ReplayStyle::font(11));
    emptyText_->setContentsMargins(12, 12, 12, 12);
    emptyText_->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    emptyText_->setStyleSheet(QStringLiteral("color: %1;").arg(ReplayStyle::white(0.4).name(QColor::HexArgb)));
    // Takes the room the list leaves, so the header stays at the top.
    column->addWidget(emptyText_, 1);

    segments_ = new TranscriptSegmentList(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("replayTranscriptList"));
    list_->setModel(segments_);
    list_->setItemDelegate(new SegmentDelegate(list_));
    // Every row is as high as the others: the view places them without measuring each.
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->setPalette(colours);
    list_->viewport()->setAutoFillBackground(true);
    list_->setStyleSheet(
        QStringLiteral("QListView#replayTranscriptList { background: %1; border: none; }").arg(panelBackground.name()));
    connect(list_, &QListView::clicked, this,
        [this](const QModelIndex& index) { model_.seek(index.data(TranscriptSegmentList::timeRole).toDouble()); });
    column->addWidget(list_, 1);

    connect(&model_, &SessionReplayModel::transcriptChanged, this, &SessionTranscriptPanel::rebuild);
    connect(&model_, &SessionReplayModel::currentTimeChanged, this, &SessionTranscriptPanel::followClock);
    rebuild();
}

qsizetype SessionTranscriptPanel::rowCount() const
{
    return segments_->rowCount();
}

QString SessionTranscriptPanel::rowText(qsizetype row) const
{
    return segments_->index(int(row)).data(Qt::DisplayRole).toString();
}

QRect SessionTranscriptPanel::rowRect(qsizetype row) const
{
    return list_->visualRect(segments_->index(int(row)));
}

void SessionTranscriptPanel::rebuild()
{
    lastTrigger_ = -1;
    const auto state = model_.transcriptPanelState();
    const QString locale = state ? state->locale : QString();
    title_->setText(L::t(QStringLiteral("녹취록 · ") + locale, QStringLiteral("Transcript · ") + locale,
        QStringLiteral("អត្ថបទ · ") + locale));
    const bool empty = !state || state->segments.isEmpty();
    emptyText_->setVisible(empty);
    list_->setVisible(!empty);
    highlighted_ = state ? state->currentSegmentIndex : std::nullopt;
    highlightedStart_ = state ? state->currentSegmentStartTime : std::nullopt;
    segments_->setSegments(state ? state->segments : QList<SessionTranscriber::Segment>(), highlightedStart_,
        state ? state->audioStartOffset : 0.0);
    if (state)
        lastTrigger_ = state->scrollTrigger;
}

void SessionTranscriptPanel::followClock()
{
    const auto state = model_.transcriptPanelState();
    if (!state || state->segments.size() != segments_->rowCount() || state->scrollTrigger == lastTrigger_)
        return;
    lastTrigger_ = state->scrollTrigger;
    if (state->currentSegmentIndex == highlighted_ && state->currentSegmentStartTime == highlightedStart_)
        return;
    highlighted_ = state->currentSegmentIndex;
    highlightedStart_ = state->currentSegmentStartTime;
    segments_->setCurrentStart(highlightedStart_);
    if (!highlighted_ || !list_->isVisible())
        return;
    const QRect row = rowRect(*highlighted_);
    QScrollBar* bar = list_->verticalScrollBar();
    const int target
        = std::clamp(bar->value() + row.center().y() - list_->viewport()->height() / 2, bar->minimum(), bar->maximum());
    if (bar->value() == target)
        return;
    auto* animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(250);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->setEndValue(target);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
