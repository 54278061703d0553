// ConfigComponents: registers the configuration module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterConfigComponents(engine::ComponentRegistry& registry);
