#include "Replay/ReplayPageActivityRow.h"

#include "Replay/ReplayStyle.h"
#include "Replay/SessionReplayModel.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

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
    const QList<SessionReplayPageActivityBar> bars = model_.pageActivityBars();
    setVisible(!bars.isEmpty());
    for (const SessionReplayPageActivityBar& bar : bars) {
        auto* view = new QLabel(QString::number(bar.pageIndex + 1), this);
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
        view->setToolTip(ReplayStyle::pageBarHelp(bar.pageIndex, bar.drawings, bar.bookmarks, bar.dwellSeconds));
        view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        // The width follows the page's share of the session: stretch in thousandths.
        layout->addWidget(view, std::max(1, static_cast<int>(std::lround(bar.widthFraction * 1000))));
    }
}
