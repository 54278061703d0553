// PoolComponents: registers the pool module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterPoolComponents(ComponentRegistry& registry);
} // namespace engine
