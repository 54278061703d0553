// RiderComponents: registers the rider module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterRiderComponents(engine::ComponentRegistry& registry);
