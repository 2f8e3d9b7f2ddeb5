#include "Replay/ReplayPageFrame.h"

#include <QuorlinCore/Drawing/SlideComposer.h>
#include <QuorlinCore/Time/MediaClock.h>

#include <QPainter>
#include <QUuid>

#include <utility>
#include <vector>

bool ReplayPageFrame::Picture::sameGround(const Ground& ground) const
{
    return !image.isNull() && pixelSize == ground.pixelSize && devicePixelRatio == ground.devicePixelRatio
        && slideRect == ground.slideRect && key == ground.key;
}

QImage ReplayPageFrame::Picture::keep(std::vector<Picture>& kept)
{
    QImage spare;
    if (image.isNull() || drawn < target.size()) {
        spare = std::move(image);
    } else {
        if (kept.size() >= size_t(keptPictures)) {
            spare = std::move(kept.front().image);
            kept.erase(kept.begin());
        }
        kept.push_back(std::move(*this));
    }
    *this = {};
    return spare;
}

void ReplayPageFrame::clear()
{
    shown_ = {};
    kept_.clear();
}

bool ReplayPageFrame::render(const Ground& ground, const std::shared_ptr<const SessionReplayIndex>& index,
    const SessionReplayIndex::PageInk& ink, QDeadlineTimer deadline)
{
    lastDrawn_ = 0;
    // The picture goes on when the new ink is the one drawn (or being drawn) with drawings after.
    const auto goesOn = [&](const Picture& picture) {
        return picture.sameGround(ground) && picture.index == index && ink.continues(picture.target).has_value();
    };
    lastStartedOver_ = !goesOn(shown_);
    if (lastStartedOver_) {
        // A whole picture kept from before that this ink goes on from (the one showing most), or
        // the ground alone. Those of another session go (they hold its events).
        QImage spare = shown_.index == index ? shown_.keep(kept_) : std::exchange(shown_, {}).image;
        std::erase_if(kept_, [&index](const Picture& picture) { return picture.index != index; });
        auto nearest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (goesOn(*it) && (nearest == kept_.end() || it->drawn > nearest->drawn))
                nearest = it;
        }
        if (nearest != kept_.end()) {
            shown_ = std::move(*nearest);
            kept_.erase(nearest);
        } else {
            // The picture that went out of use lends its pixels when it has the size.
            const QSize size = ground.pixelSize.expandedTo(QSize(1, 1));
            const bool lends
                = spare.size() == size && spare.format() == QImage::Format_ARGB32_Premultiplied && spare.isDetached();
            shown_.image = lends ? std::move(spare) : QImage(size, QImage::Format_ARGB32_Premultiplied);
            shown_.image.setDevicePixelRatio(ground.devicePixelRatio);
            shown_.pixelSize = ground.pixelSize;
            shown_.devicePixelRatio = ground.devicePixelRatio;
            shown_.slideRect = ground.slideRect;
            shown_.key = ground.key;
            shown_.index = index;
            shown_.drawn = 0;
            QPainter painter(&shown_.image);
            if (ground.paint)
                ground.paint(painter);
        }
    }
    shown_.target = ink;
    const qsizetype count = shown_.target.size();
    if (shown_.drawn >= count)
        return true;
    QPainter painter(&shown_.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const SlideComposer::Mapping mapping(shown_.slideRect);
    const double now = MediaClock::now();
    // Identities are of no use to a drawing only painted, and cost a random number each.
    const QUuid drawnOnly;
    do {
        SlideComposer::drawItem(shown_.target.at(shown_.drawn).drawnItem(drawnOnly), painter, mapping, now);
        ++shown_.drawn;
        ++lastDrawn_;
    } while (shown_.drawn < count && !deadline.hasExpired());
    return shown_.drawn >= count;
}
