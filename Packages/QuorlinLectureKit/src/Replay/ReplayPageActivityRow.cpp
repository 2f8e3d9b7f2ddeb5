#include "Replay/ReplayPageActivityRow.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QHBoxLayout>
#include <QLabel>

#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>

namespace {

// One page's bar: a click moves the replay to where the page first comes on screen (in its own
// deck part, for a session on several decks).
class PageBar : public QLabel {
public:
    PageBar(SessionReplayModel& model, const SessionReplayPageActivityBar& bar, QWidget* parent)
        : QLabel(bar.label(), parent)
        , model_(model)
        , pageIndex_(bar.pageIndex)
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QLabel::mousePressEvent(event);
            return;
        }
        if (const std::optional<double> time = model_.firstShownTime(pageIndex_))
            model_.seek(*time);
    }

private:
    SessionReplayModel& model_;
    qint64 pageIndex_;
};

} // namespace

ReplayPageActivityRow::ReplayPageActivityRow(SessionReplayModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(4);
    connect(&model_, &SessionReplayModel::sessionChanged, this, &ReplayPageActivityRow::refresh);
    refresh();
}

void ReplayPageActivityRow::refresh()
{
    auto* layout = static_cast<QHBoxLayout*>(this->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QList<SessionReplayPageActivityBar> bars = model_.pageActivityBars();
    if (bars.size() > maximumBars) {
        // The pages shown longest (then inked most), kept in page order.
        std::vector<qsizetype> order(size_t(bars.size()));
        std::iota(order.begin(), order.end(), 0);
        const auto longer = [&bars](qsizetype a, qsizetype b) {
            return std::tie(bars[b].dwellSeconds, bars[b].drawings, a) < std::tie(bars[a].dwellSeconds, bars[a].drawings, b);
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
    setVisible(!bars.isEmpty());
    for (const SessionReplayPageActivityBar& bar : bars) {
        auto* view = new PageBar(model_, bar, this);
        view->setObjectName(QStringLiteral("replayPageBar"));
        view->setTextFormat(Qt::PlainText);
        view->setAlignment(Qt::AlignCenter);
        view->setFixedHeight(18);
        view->setMinimumWidth(0);
        view->setFont(ReplayStyle::font(9, QFont::Normal, true));
        QColor fill = ReplayStyle::accent();
        fill.setAlphaF(static_cast<float>(0.2 + 0.7 * bar.intensity));
        view->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; }")
                                .arg(fill.name(QColor::HexArgb), ReplayStyle::white(0.7).name(QColor::HexArgb)));
        QString help = ReplayStyle::pageBarHelp(bar.deckPage, bar.drawings, bar.bookmarks, bar.dwellSeconds);
        // The page number alone does not tell two decks' pages apart: the deck is named too.
        if (bar.namesDeckPart)
            help = model_.deckPartName(bar.deckPart).value_or(QStringLiteral("—")) + QStringLiteral(" · ") + help;
        view->setToolTip(help);
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The width follows the page's share of the session: stretch in thousandths.
        layout->addWidget(view, std::max(1, static_cast<int>(std::lround(bar.widthFraction * 1000))));
    }
}
