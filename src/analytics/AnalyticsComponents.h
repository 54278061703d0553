// AnalyticsComponents: registers the analytics module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterAnalyticsComponents(engine::ComponentRegistry& registry);
