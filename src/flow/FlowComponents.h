// FlowComponents: registers the game-flow module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterFlowComponents(engine::ComponentRegistry& registry);
