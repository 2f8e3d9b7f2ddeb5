#include "Preferences/Pages/RowAvailability.h"

#include <QGraphicsOpacityEffect>

RowAvailability::RowAvailability(QWidget* row, std::function<bool()> enabled, qreal disabledOpacity)
    : PBoundControl(row)
    , row_(row)
    , enabled_(std::move(enabled))
    , disabledOpacity_(disabledOpacity)
{
    setObjectName(QStringLiteral("RowAvailability"));
    setFixedSize(0, 0);
    if (disabledOpacity_ < 1) {
        effect_ = new QGraphicsOpacityEffect(row_);
        row_->setGraphicsEffect(effect_);
    }
    refresh();
}

void RowAvailability::refresh()
{
    const bool on = enabled_ && enabled_();
    row_->setEnabled(on);
    if (effect_)
        effect_->setOpacity(on ? 1.0 : disabledOpacity_);
}
