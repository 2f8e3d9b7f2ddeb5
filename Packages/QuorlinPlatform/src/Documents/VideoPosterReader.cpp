#include "Documents/VideoPosterReader.h"

#include "Documents/FakeVideoPosterReader.h"
#include "Documents/FfmpegVideoPosterReader.h"
#include "Platform/SharedService.h"

namespace {
using SharedVideoPosterReader = SharedService<VideoPosterReader, FakeVideoPosterReader, FfmpegVideoPosterReader>;
} // namespace

VideoPosterReader& VideoPosterReader::shared()
{
    return SharedVideoPosterReader::get();
}

void VideoPosterReader::setShared(std::unique_ptr<VideoPosterReader> reader)
{
    SharedVideoPosterReader::set(std::move(reader));
}
