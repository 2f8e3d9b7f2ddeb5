#include "Windows/FakeWindowSurface.h"

#include <utility>

QImage* FakeWindowSurface::beginFrame(const QSize& size)
{
    begun_ = -1;
    if (!available || size.isEmpty())
        return nullptr;
    for (int i = 0; i < int(buffers_.size()); ++i) {
        Buffer& buffer = buffers_[size_t(i)];
        if (buffer.busy)
            continue;
        if (buffer.image.size() != size)
            buffer.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        begun_ = i;
        return &buffer.image;
    }
    starved_ = true;
    return nullptr;
}

void FakeWindowSurface::present(const QRect& area, const QPoint& to)
{
    if (begun_ < 0)
        return;
    Buffer& buffer = buffers_[size_t(std::exchange(begun_, -1))];
    presented.append(Presented { buffer.image.copy(area & buffer.image.rect()), to });
    buffer.busy = holdsPresented && (!drawsWhileServerReads || ignoresDrawsWhileServerReads);
}

void FakeWindowSurface::giveBack()
{
    for (Buffer& buffer : buffers_)
        buffer.busy = false;
    if (std::exchange(starved_, false) && onBufferFree)
        onBufferFree();
}

void FakeWindowSurface::present(const QRegion& area)
{
    if (begun_ < 0)
        return;
    Buffer& buffer = buffers_[size_t(std::exchange(begun_, -1))];
    for (const QRect& part : area & buffer.image.rect())
        presented.append(Presented { buffer.image.copy(part), part.topLeft() });
    buffer.busy = holdsPresented && (!drawsWhileServerReads || ignoresDrawsWhileServerReads);
}
