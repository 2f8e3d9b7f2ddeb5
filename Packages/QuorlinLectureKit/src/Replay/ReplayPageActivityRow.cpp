#include "Replay/ReplayPageActivityRow.h"

#include "Replay/ReplayStyle.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

constexpr int sideMargin = 14;
constexpr int verticalMargin = 8;
constexpr int barHeight = 18;
constexpr int barSpacing = 4;

} // namespace

ReplayPageActivityRow::ReplayPageActivityRow(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setFont(ReplayStyle::font(9, QFont::Normal, true));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMouseTracking(true);
    connect(&model_, &SessionReplayModel::sessionChanged, this, &ReplayPageActivityRow::refresh);
    refresh();
}

QSize ReplayPageActivityRow::sizeHint() const
{
    return QSize(2 * sideMargin, barHeight + 2 * verticalMargin);
}

QSize ReplayPageActivityRow::minimumSizeHint() const
{
    return sizeHint();
}

void ReplayPageActivityRow::refresh()
{
    QList<SessionReplayPageActivityBar> bars = model_.pageActivityBars();
    if (bars.size() > maximumBars) {
        // The pages shown longest (then inked most), kept in page order.
        std::vector<qsizetype> order(size_t(bars.size()));
        std::iota(order.begin(), order.end(), 0);
        const auto longer = [&bars](qsizetype a, qsizetype b) {
            return std::tie(bars[b].dwellSeconds, bars[b].drawings, a)
                < std::tie(bars[a].dwellSeconds, bars[a].drawings, b);
        };
        std::nth_element(order.begin(), order.begin() + maximumBars, order.end(), longer);
        order.resize(size_t(maximumBars));
        std::sort(order.begin(), order.end());
        QList<SessionReplayPageActivityBar> kept;
        kept.reserve(maximumBars);
        for (const qsizetype at : order)
            kept.append(bars[at]);
        bars = std::move(kept);
    }
    bars_ = std::move(bars);
    // Each bar's share of the width follows its page's share of the session (in thousandths, at
    // least one).
    stretchBefore_.assign(1, 0.0);
    for (const SessionReplayPageActivityBar& bar : std::as_const(bars_))
        stretchBefore_.push_back(stretchBefore_.back() + std::max(1.0, std::round(bar.widthFraction * 1000)));
    toolTips_.clear();
    for (const SessionReplayPageActivityBar& bar : std::as_const(bars_)) {
        QString help = ReplayStyle::pageBarHelp(bar.deckPage, bar.drawings, bar.bookmarks, bar.dwellSeconds);
        // The page number alone does not tell two decks' pages apart: the deck is named too.
        if (bar.namesDeckPart)
            help = model_.deckPartName(bar.deckPart).value_or(QStringLiteral("—")) + QStringLiteral(" · ") + help;
        toolTips_.append(help);
    }
    setVisible(!bars_.isEmpty());
    update();
}

QRect ReplayPageActivityRow::barRect(qsizetype bar) const
{
    const qsizetype count = bars_.size();
    if (bar < 0 || bar >= count)
        return {};
    // The gaps narrow when the bars would not fit.
    const int inner = std::max(0, width() - 2 * sideMargin);
    const int gap = count > 1 ? std::clamp(int((inner - count) / (count - 1)), 0, barSpacing) : 0;
    const double room = std::max(0, inner - gap * int(count - 1));
    const double total = stretchBefore_.back();
    const int left = int(std::lround(room * stretchBefore_[size_t(bar)] / total));
    const int right = int(std::lround(room * stretchBefore_[size_t(bar) + 1] / total));
    return QRect(sideMargin + left + gap * int(bar), verticalMargin, std::max(0, right - left), barHeight);
}

QString ReplayPageActivityRow::barLabel(qsizetype bar) const
{
    return bar >= 0 && bar < bars_.size() ? bars_[bar].label() : QString();
}

QString ReplayPageActivityRow::barToolTip(qsizetype bar) const
{
    return toolTips_.value(bar);
}

std::optional<qsizetype> ReplayPageActivityRow::barAt(const QPoint& point) const
{
    for (qsizetype i = 0; i < bars_.size(); ++i) {
        if (barRect(i).contains(point))
            return i;
    }
    return std::nullopt;
}

void ReplayPageActivityRow::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(ReplayStyle::white(0.7));
    const QFontMetrics metrics(font());
    for (qsizetype i = 0; i < bars_.size(); ++i) {
        const QRect rect = barRect(i);
        if (rect.isEmpty() || !rect.intersects(event->rect()))
            continue;
        QColor fill = ReplayStyle::accent();
        fill.setAlphaF(static_cast<float>(0.2 + 0.7 * bars_[i].intensity));
        painter.fillRect(rect, fill);
        // A caption is written where it fits whole.
        const QString label = bars_[i].label();
        if (metrics.horizontalAdvance(label) <= rect.width())
            painter.drawText(rect, Qt::AlignCenter, label);
    }
}

void ReplayPageActivityRow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const std::optional<qsizetype> bar = barAt(event->position().toPoint());
    if (!bar)
        return;
    if (const std::optional<double> time = model_.firstShownTime(bars_[*bar].pageIndex))
        model_.seek(*time);
}

bool ReplayPageActivityRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<qsizetype> bar = barAt(help->pos()))
            QToolTip::showText(help->globalPos(), toolTips_.value(*bar), this, barRect(*bar));
        else
            QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::MouseMove) {
        auto* move = static_cast<QMouseEvent*>(event);
        setCursor(barAt(move->position().toPoint()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    return QWidget::event(event);
}
