// TweenComponents: registers the tween module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
void RegisterTweenComponents(ComponentRegistry& registry);
} // namespace engine
