#include "Documents/VideoPosterReader.h"

#include "Documents/FakeVideoPosterReader.h"
#include "Documents/FfmpegVideoPosterReader.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<VideoPosterReader, FakeVideoPosterReader, FfmpegVideoPosterReader>;
} // namespace

VideoPosterReader& VideoPosterReader::shared()
{
    return Shared::get();
}

void VideoPosterReader::setShared(std::unique_ptr<VideoPosterReader> reader)
{
    Shared::set(std::move(reader));
}
