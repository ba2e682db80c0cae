#include "Model/GroupRuntimeSettings.h"

namespace orvella
{
void GroupRuntimeSettings::resetModulationRoutes() noexcept
{
    filter1Matrix.fill (ModulationRoute {});
    filter2Matrix.fill (ModulationRoute {});
}
} // namespace orvella
