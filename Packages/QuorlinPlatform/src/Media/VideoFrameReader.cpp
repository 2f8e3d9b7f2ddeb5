#include "Media/VideoFrameReader.h"

#include "Media/FakeVideoFrameReader.h"
#include "Media/LinuxVideoFrameReader.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<VideoFrameReader, FakeVideoFrameReader, LinuxVideoFrameReader>;
} // namespace

VideoFrameReader& VideoFrameReader::shared()
{
    return Shared::get();
}

void VideoFrameReader::setShared(std::unique_ptr<VideoFrameReader> reader)
{
    Shared::set(std::move(reader));
}
