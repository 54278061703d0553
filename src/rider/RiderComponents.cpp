// RiderComponents: the rider module's components, by the names scene files use.
#include "rider/RiderComponents.h"

#include "platform/serial/ComponentRegistry.h"
#include "rider/Arrow.h"
#include "rider/BicycleController.h"
#include "rider/Boundary.h"
#include "rider/CameraFogSetting.h"
#include "rider/CameraShake.h"
#include "rider/FinishLine.h"
#include "rider/FinishMuliplierSetter.h"
#include "rider/FinishMultiplier.h"
#include "rider/ObstacleCollisionHandler.h"
#include "rider/Rain.h"
#include "rider/RiderArms.h"
#include "rider/SpeedTrigger.h"
#include "rider/SpeedometerNeedle.h"
#include "rider/StuntController.h"

// Adds the rider module's component types to the registry it is given, one call per type, and
// keeps no state of its own. The header only forward-declares the registry, so a caller need not
// include any component header. A new component that scene files are to name needs both its
// include above and its own call here.
void RegisterRiderComponents(engine::ComponentRegistry& registry) {
    registry.Register<BicycleController>();
    registry.Register<CameraShake>();
    registry.Register<StuntController>();
    registry.Register<FinishLine>();
    registry.Register<FinishMultiplier>();
    registry.Register<FinishMuliplierSetter>();
    registry.Register<Arrow>();
    registry.Register<Boundary>();
    registry.Register<ObstacleCollisionHandler>();
    registry.Register<SpeedTrigger>();
    registry.Register<SpeedometerNeedle>();
    registry.Register<Rain>();
    registry.Register<CameraFogSetting>();
    registry.Register<RiderArms>();
}
