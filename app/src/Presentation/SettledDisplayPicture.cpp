#include "Presentation/SettledDisplayPicture.h"

#include <QuorlinCore/Logging/QuorlinLog.h>

#include <QScreen>

SettledDisplayPicture::SettledDisplayPicture(QObject* parent)
    : QObject(parent)
{
    timer_.setInterval(lookIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &SettledDisplayPicture::look);
}

void SettledDisplayPicture::start(QScreen* screen)
{
    screen_ = screen;
    lastLook_ = QImage();
    unchangedLooks_ = 0;
    waited_.start();
    timer_.start();
}

void SettledDisplayPicture::cancel()
{
    timer_.stop();
    lastLook_ = QImage();
    unchangedLooks_ = 0;
}

void SettledDisplayPicture::look()
{
    if (!screen_) {
        cancel();
        return;
    }
    const QPixmap picture = screen_->grabWindow(0);
    if (waited_.elapsed() >= ceilingMs) {
        quorlinLog(QStringLiteral("Quorlin Presentation: desktop picture taken at the %1-ms ceiling (the display kept "
                                  "changing)")
                       .arg(ceilingMs));
        finish(picture);
        return;
    }
    const QImage image = picture.toImage();
    if (!lastLook_.isNull() && image == lastLook_)
        ++unchangedLooks_;
    else
        unchangedLooks_ = 0;
    lastLook_ = image;
    if (unchangedLooks_ + 1 >= unchangedLooksNeeded)
        finish(picture);
}

void SettledDisplayPicture::finish(const QPixmap& picture)
{
    cancel();
    emit taken(picture);
}
