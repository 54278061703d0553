// StartupComponents: registers the splash and loading scenes' components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterStartupComponents(engine::ComponentRegistry& registry);
