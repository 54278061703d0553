// SplineComponents: the spline module's entries in the component registry.
#include "platform/spline/SplineComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"

namespace engine {

void RegisterSplineComponents(ComponentRegistry& registry) {
    registry.Register<SplinePath>();
    registry.Register<SplineFollower>();
}

} // namespace engine
