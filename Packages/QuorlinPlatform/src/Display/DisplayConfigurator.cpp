#include "Display/DisplayConfigurator.h"

#include "Display/FakeDisplayConfigurator.h"
#include "Display/RandrDisplayConfigurator.h"
#include "Platform/SharedService.h"

namespace {
using SharedDisplayConfigurator = SharedService<DisplayConfigurator, FakeDisplayConfigurator, RandrDisplayConfigurator>;
} // namespace

DisplayConfigurator& DisplayConfigurator::shared()
{
    return SharedDisplayConfigurator::get();
}

void DisplayConfigurator::setShared(std::unique_ptr<DisplayConfigurator> configurator)
{
    SharedDisplayConfigurator::set(std::move(configurator));
}
