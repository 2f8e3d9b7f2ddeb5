#include "Documents/OfficeDeckConverter.h"

#include "Documents/FakeOfficeDeckConverter.h"
#include "Documents/LibreOfficeDeckConverter.h"
#include "Platform/SharedService.h"

namespace {
using SharedOfficeDeckConverter = SharedService<OfficeDeckConverter, FakeOfficeDeckConverter, LibreOfficeDeckConverter>;
} // namespace

OfficeDeckConverter& OfficeDeckConverter::shared()
{
    return SharedOfficeDeckConverter::get();
}

void OfficeDeckConverter::setShared(std::unique_ptr<OfficeDeckConverter> converter)
{
    SharedOfficeDeckConverter::set(std::move(converter));
}
