#include "Replay/ReplayPageFrame.h"

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QPainter>
#include <QUuid>

bool ReplayPageFrame::sameGround(const Ground& ground) const
{
    return !image_.isNull() && pixelSize_ == ground.pixelSize && devicePixelRatio_ == ground.devicePixelRatio
        && slideRect_ == ground.slideRect && key_ == ground.key;
}

void ReplayPageFrame::clear()
{
    image_ = QImage();
    index_.reset();
    target_ = {};
    drawn_ = 0;
}

bool ReplayPageFrame::render(const Ground& ground, const std::shared_ptr<const SessionReplayIndex>& index,
    const SessionReplayIndex::PageInk& ink, QDeadlineTimer deadline)
{
    lastDrawn_ = 0;
    // The picture goes on when the new ink is the one drawn (or being drawn) with drawings after.
    const bool goesOn = sameGround(ground) && index == index_ && ink.continues(target_).has_value();
    lastStartedOver_ = !goesOn;
    if (!goesOn) {
        const QSize size = ground.pixelSize.expandedTo(QSize(1, 1));
        if (image_.size() != size || image_.format() != QImage::Format_ARGB32_Premultiplied)
            image_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ground.devicePixelRatio);
        pixelSize_ = ground.pixelSize;
        devicePixelRatio_ = ground.devicePixelRatio;
        slideRect_ = ground.slideRect;
        key_ = ground.key;
        index_ = index;
        drawn_ = 0;
        QPainter painter(&image_);
        if (ground.paint)
            ground.paint(painter);
    }
    target_ = ink;
    const qsizetype count = target_.size();
    if (drawn_ >= count)
        return true;
    QPainter painter(&image_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SlideComposer::Mapping mapping(slideRect_);
    const double now = MediaClock::now();
    // Identities are of no use to a drawing only painted, and cost a random number each.
    const QUuid drawnOnly;
    do {
        SlideComposer::drawItem(target_.at(drawn_).drawnItem(drawnOnly), painter, mapping, now);
        ++drawn_;
        ++lastDrawn_;
    } while (drawn_ < count && !deadline.hasExpired());
    return drawn_ >= count;
}
