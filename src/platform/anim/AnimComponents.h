// AnimComponents: registers the animation module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterAnimComponents(ComponentRegistry& registry);
} // namespace engine
