#include "Replay/ReplayTimelineControls.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QuorlinCore/Design/SymbolIcon.h>
#include <QuorlinCore/Localization/L.h>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The marks of the loaded session, placed by time over the strip's width (not clamped). They are
// taken from the model when the session changes and drawn again only then (or at a new width),
// not with the clock; where several fall on one column of pixels one dot, and the last bookmark
// over it, stands for them all.
class MarkersStrip : public QWidget {
public:
    MarkersStrip(SessionReplayModel& model, ReplayTimelineControls& owner)
        : QWidget(&owner)
        , model_(model)
        , owner_(owner)
    {
        setFixedHeight(10);
        setMouseTracking(true);
        connect(&model_, &SessionReplayModel::sessionChanged, this, &MarkersStrip::reload);
        reload();
    }

    std::optional<SessionTimelineMarker> bookmarkAt(const QPointF& point) const
    {
        return markerAt(point, true);
    }

    // The mark nearest to `point` within reach of a click, of any kind or bookmarks only; at equal
    // distances a bookmark (the last listed) wins over a slide change (the first listed).
    std::optional<SessionTimelineMarker> markerAt(const QPointF& point, bool bookmarksOnly = false) const
    {
        const double w = width();
        if (!(w > 0) || byTime().empty())
            return std::nullopt;
        // Only the marks within reach, found among those in time order.
        const auto first = std::lower_bound(byTime().begin(), byTime().end(), (point.x() - reach - 1) / w,
            [this](qsizetype at, double fraction) { return model_.timelineFraction(markers().at(at)) < fraction; });
        std::optional<qsizetype> hit;
        double nearest = reach + 1;
        for (auto it = first; it != byTime().end(); ++it) {
            const SessionTimelineMarker& marker = markers().at(*it);
            const double x = xOf(marker);
            if (x > point.x() + reach + 1)
                break;
            if (bookmarksOnly && marker.kind != SessionTimelineMarker::Kind::bookmark)
                continue;
            const double distance = std::abs(x - point.x());
            const bool bookmark = marker.kind == SessionTimelineMarker::Kind::bookmark;
            bool better = distance < nearest;
            if (distance == nearest && hit) {
                const SessionTimelineMarker& held = markers().at(*hit);
                const bool heldBookmark = held.kind == SessionTimelineMarker::Kind::bookmark;
                better = bookmark && (!heldBookmark || *it > *hit);
                better = better || (!bookmark && !heldBookmark && *it < *hit);
            }
            if (better) {
                nearest = distance;
                hit = *it;
            }
        }
        return hit ? std::optional(markers().at(*hit)) : std::nullopt;
    }

    static constexpr double reach = 4;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (columnsWidth_ != width())
            placeColumns();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const qreal h = height();
        painter.setBrush(ReplayStyle::white(0.35));
        for (const Column& column : columns_) {
            if (column.dot >= 0)
                painter.drawEllipse(QPointF(xOf(markers().at(column.dot)), h / 2), 2, 2);
        }
        for (const Column& column : columns_) {
            if (column.bookmark < 0)
                continue;
            const SessionTimelineMarker& marker = markers().at(column.bookmark);
            painter.setBrush(ReplayStyle::bookmarkColor(marker.category));
            painter.drawRoundedRect(QRectF(xOf(marker) - 1, 1, 2, std::max<qreal>(0, h - 2)), 1, 1);
        }
    }

    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            if (const auto marker = bookmarkAt(help->pos()))
                QToolTip::showText(help->globalPos(), ReplayStyle::bookmarkMarkerHelp(*marker), this);
            else
                QToolTip::hideText();
            return true;
        }
        return QWidget::event(event);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        if (const auto marker = markerAt(event->position()))
            model_.seek(marker->elapsedSeconds);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const auto marker = bookmarkAt(event->pos());
        if (!marker)
            return;
        // Shown without a loop of its own, and its action runs once the menu is gone and this
        // press is handled: a modal prompt run from inside the press (and the menu's own loop)
        // keeps the press unfinished for as long as the prompt is up.
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("replayBookmarkMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* edit = menu->addAction(
            L::t(QStringLiteral("북마크 편집…"), QStringLiteral("Edit bookmark…"), QStringLiteral("កែចំណាំ…")));
        QPointer<ReplayTimelineControls> owner(&owner_);
        const SessionTimelineMarker chosen = *marker;
        connect(edit, &QAction::triggered, &owner_, [owner, chosen] {
            QTimer::singleShot(0, owner, [owner, chosen] {
                emit owner->editBookmarkRequested(chosen.elapsedSeconds, chosen.title, chosen.category);
            });
        });
        menu->popup(event->globalPos());
    }

private:
    qreal xOf(const SessionTimelineMarker& marker) const { return model_.timelineFraction(marker) * width(); }

    // The model's marks (kept by the model with its session, in list order), and the positions
    // of those of finite times in time order.
    const QList<SessionTimelineMarker>& markers() const { return model_.timelineMarkers(); }
    const std::vector<qsizetype>& byTime() const { return model_.timelineMarkersByTime(); }

    void reload()
    {
        columnsWidth_ = -1;
        update();
    }

    // Which marks a paint draws at this width: in each column of pixels the first slide change
    // (as a dot) and the last listed bookmark (drawn over the dots).
    void placeColumns()
    {
        columnsWidth_ = width();
        const int count = std::max(1, columnsWidth_) + 9;
        std::vector<Column> columns(static_cast<size_t>(count));
        for (const qsizetype at : byTime()) {
            const SessionTimelineMarker& marker = markers().at(at);
            const qreal x = xOf(marker);
            if (!(x >= -4 && x <= columnsWidth_ + 4))
                continue;
            Column& column = columns[size_t(std::clamp<qsizetype>(qsizetype(std::floor(x)) + 4, 0, count - 1))];
            if (marker.kind == SessionTimelineMarker::Kind::bookmark)
                column.bookmark = std::max(column.bookmark, at);
            else if (column.dot < 0 || at < column.dot)
                column.dot = at;
        }
        columns_.clear();
        for (const Column& column : columns) {
            if (column.dot >= 0 || column.bookmark >= 0)
                columns_.push_back(column);
        }
    }

    struct Column {
        qsizetype dot = -1;
        qsizetype bookmark = -1;
    };

    SessionReplayModel& model_;
    ReplayTimelineControls& owner_;
    // What a paint draws, for the width it was placed at.
    std::vector<Column> columns_;
    int columnsWidth_ = -1;
};

// The seek slider, in milliseconds: a click on the bar moves the knob right there (and a drag may
// go on from it); the arrow keys move by a second, Page Up/Down by ten.
class SeekSlider : public QSlider {
public:
    explicit SeekSlider(QWidget* parent)
        : QSlider(Qt::Horizontal, parent)
    {
        setSingleStep(1000);
        setPageStep(10000);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && maximum() > minimum()) {
            QStyleOptionSlider option;
            initStyleOption(&option);
            const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
            if (!handle.contains(event->position().toPoint())) {
                const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
                const int span = std::max(1, groove.width() - handle.width());
                const int offset = static_cast<int>(std::lround(event->position().x())) - groove.x() - handle.width() / 2;
                setSliderPosition(QStyle::sliderValueFromPosition(minimum(), maximum(), offset, span, option.upsideDown));
            }
        }
        // With the knob now under the pointer, the press also starts a drag.
        QSlider::mousePressEvent(event);
    }
};

QToolButton* symbolButton(const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, 16, Qt::white, parent->devicePixelRatioF())));
    return button;
}

QLabel* timeLabel(double opacity, Qt::Alignment alignment, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ReplayStyle::font(11, QFont::Normal, true));
    label->setMinimumWidth(48);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ReplayStyle::white(opacity).name(QColor::HexArgb)));
    return label;
}

} // namespace

ReplayTimelineControls::ReplayTimelineControls(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(4);
    auto* strip = new MarkersStrip(model_, *this);
    markers_ = strip;
    auto* stripRow = new QHBoxLayout;
    stripRow->setContentsMargins(62, 0, 62, 0);
    stripRow->addWidget(strip);
    column->addLayout(stripRow);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(10);
    play_ = symbolButton(QStringLiteral("play.fill"), this);
    play_->setFixedSize(24, 24);
    play_->setObjectName(QStringLiteral("replayPlayPause"));
    connect(play_, &QToolButton::clicked, &model_, &SessionReplayModel::togglePlay);
    audio_ = new QLabel(this);
    audio_->setPixmap(SymbolIcon::pixmap(QStringLiteral("speaker.wave.2.fill"), 12, QColor(48, 209, 88, 178)));
    audio_->setToolTip(L::t(QStringLiteral("오디오 트랙 로드됨"), QStringLiteral("Audio track loaded")));
    current_ = timeLabel(0.7, Qt::AlignLeading, this);
    slider_ = new SeekSlider(this);
    slider_->setObjectName(QStringLiteral("replaySeekSlider"));
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (!updatingSlider_)
            model_.seek(value / 1000.0);
    });
    duration_ = timeLabel(0.5, Qt::AlignTrailing, this);
    split_ = symbolButton(QStringLiteral("scissors"), this);
    split_->setObjectName(QStringLiteral("replaySplit"));
    split_->setToolTip(
        L::t(QStringLiteral("현재 시점에서 세션 분할"), QStringLiteral("Split session at current time")));
    connect(split_, &QToolButton::clicked, this, &ReplayTimelineControls::splitRequested);
    row->addWidget(play_);
    row->addWidget(audio_);
    row->addWidget(current_);
    row->addWidget(slider_, 1);
    row->addWidget(duration_);
    row->addWidget(split_);
    column->addLayout(row);

    connect(&model_, &SessionReplayModel::currentTimeChanged, this, &ReplayTimelineControls::refresh);
    connect(&model_, &SessionReplayModel::isPlayingChanged, this, &ReplayTimelineControls::refresh);
    connect(&model_, &SessionReplayModel::sessionChanged, this, &ReplayTimelineControls::refresh);
    connect(&model_, &SessionReplayModel::audioURLChanged, this, &ReplayTimelineControls::refresh);
    refresh();
}

void ReplayTimelineControls::setSplitting(bool splitting)
{
    splitting_ = splitting;
    refresh();
}

void ReplayTimelineControls::refresh()
{
    const SessionReplayTimelineControlsState state = model_.timelineControlsState();
    play_->setIcon(QIcon(SymbolIcon::pixmap(state.playPauseSystemImage(), 16, Qt::white, devicePixelRatioF())));
    play_->setEnabled(state.canUsePlaybackControls);
    audio_->setVisible(state.showsAudioIndicator);
    current_->setText(ReplayStyle::formatTime(state.currentTime));
    duration_->setText(ReplayStyle::formatTime(state.duration));
    updatingSlider_ = true;
    slider_->setRange(0, static_cast<int>(std::lround(std::min(state.timelineDuration, 2.0e6) * 1000)));
    slider_->setValue(static_cast<int>(std::lround(std::min(state.currentTime, 2.0e6) * 1000)));
    updatingSlider_ = false;
    slider_->setEnabled(state.canUsePlaybackControls);
    split_->setEnabled(state.canSplitAtCurrentTime && !splitting_);
}
