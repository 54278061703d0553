// AdsComponents: registration.
#include "ads/AdsComponents.h"

#include "ads/AdTestScript.h"
#include "ads/AdsManager.h"
#include "ads/EditorAdNetwork.h"
#include "ads/MaxAdNetwork.h"
#include "platform/serial/ComponentRegistry.h"

// Hands the four advertising component types to the registry, so it must run before a scene that
// uses them is read.
void RegisterAdsComponents(engine::ComponentRegistry& registry) {
    registry.Register<AdsManager>();
    registry.Register<MaxAdNetwork>();
    registry.Register<EditorAdNetwork>();
    registry.Register<AdTestScript>();
}
