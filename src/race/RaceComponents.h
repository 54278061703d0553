// RaceComponents: registers the race module's scene components.
#pragma once

namespace engine {
class ComponentRegistry;
}

void RegisterRaceComponents(engine::ComponentRegistry& registry);
