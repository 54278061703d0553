// AnalyticsComponents: the analytics components by their scene-file names.
#include "analytics/AnalyticsComponents.h"

#include "analytics/AmplitudeManager.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSender.h"
#include "analytics/CheckInternet.h"
#include "analytics/FacebookObject.h"
#include "analytics/GAManager.h"
#include "analytics/InternetConnectivityChecker.h"
#include "analytics/RevenueEventsManager.h"
#include "platform/serial/ComponentRegistry.h"

// Makes the analytics components known to the registry, so that scene data naming them can be
// loaded. A further component of this module needs its own line here. AmplitudeManager is listed
// although it does nothing, because a scene may still name it.
void RegisterAnalyticsComponents(engine::ComponentRegistry& registry) {
    registry.Register<AnalyticsManager>();
    registry.Register<GAManager>();
    registry.Register<AnalyticsSender>();
    registry.Register<AmplitudeManager>();
    registry.Register<FacebookObject>();
    registry.Register<RevenueEventsManager>();
    registry.Register<CheckInternet>();
    registry.Register<InternetConnectivityChecker>();
}
