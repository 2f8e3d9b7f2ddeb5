#include "Media/VideoFrameReader.h"

#include "Media/FakeVideoFrameReader.h"
#include "Media/LinuxVideoFrameReader.h"
#include "Platform/SharedService.h"

namespace {
using SharedVideoFrameReader = SharedService<VideoFrameReader, FakeVideoFrameReader, LinuxVideoFrameReader>;
} // namespace

VideoFrameReader& VideoFrameReader::shared()
{
    return SharedVideoFrameReader::get();
}

void VideoFrameReader::setShared(std::unique_ptr<VideoFrameReader> reader)
{
    SharedVideoFrameReader::set(std::move(reader));
}
