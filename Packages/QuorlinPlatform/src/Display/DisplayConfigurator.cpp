#include "Display/DisplayConfigurator.h"

#include "Display/FakeDisplayConfigurator.h"
#include "Display/RandrDisplayConfigurator.h"
#include "Platform/SharedService.h"

namespace {
using Shared = SharedService<DisplayConfigurator, FakeDisplayConfigurator, RandrDisplayConfigurator>;
} // namespace

DisplayConfigurator& DisplayConfigurator::shared()
{
    return Shared::get();
}

void DisplayConfigurator::setShared(std::unique_ptr<DisplayConfigurator> configurator)
{
    Shared::set(std::move(configurator));
}
