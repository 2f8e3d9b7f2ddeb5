#include "Documents/OfficeDeckConverter.h"

#include "Documents/FakeOfficeDeckConverter.h"
#include "Documents/LibreOfficeDeckConverter.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<OfficeDeckConverter, FakeOfficeDeckConverter, LibreOfficeDeckConverter>;
} // namespace

OfficeDeckConverter& OfficeDeckConverter::shared()
{
    return Shared::get();
}

void OfficeDeckConverter::setShared(std::unique_ptr<OfficeDeckConverter> converter)
{
    Shared::set(std::move(converter));
}
