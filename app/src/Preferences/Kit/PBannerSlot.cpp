#include "Preferences/Kit/PBannerSlot.h"

#include "Preferences/Kit/PBanner.h"

#include <QEvent>
#include <QVBoxLayout>

PBannerSlot::PBannerSlot(QWidget* page, std::function<bool()> condition, std::function<PBanner*()> makeBanner)
    : condition_(std::move(condition))
    , makeBanner_(std::move(makeBanner))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (page)
        page->installEventFilter(this);
    refresh();
}

void PBannerSlot::refresh()
{
    const bool wanted = condition_ && condition_();
    if (wanted && !banner_ && makeBanner_) {
        banner_ = makeBanner_();
        if (banner_)
            layout()->addWidget(banner_);
    } else if (!wanted && banner_) {
        delete banner_.data();
    }
    setVisible(!banner_.isNull());
}

bool PBannerSlot::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show)
        refresh();
    return QWidget::eventFilter(watched, event);
}
