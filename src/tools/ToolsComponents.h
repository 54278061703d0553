// ToolsComponents: registers the tool library's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterToolsComponents(engine::ComponentRegistry& registry);
