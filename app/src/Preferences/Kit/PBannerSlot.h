#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class PBanner;

// The place of a page's conditional notice: the banner is there while its condition holds, built
// afresh when it starts to hold, and gone (no space left) when it does not. The condition is asked
// when the slot is made and again each time the page shows, so a permission granted or a device
// plugged in while the window was closed is seen on the next visit.
class PBannerSlot : public QWidget {
    Q_OBJECT
public:
    PBannerSlot(QWidget* page, std::function<bool()> condition, std::function<PBanner*()> makeBanner);

    // Asks the condition again and shows or removes the banner.
    void refresh();
    PBanner* banner() const { return banner_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> condition_;
    std::function<PBanner*()> makeBanner_;
    QPointer<PBanner> banner_;
};
