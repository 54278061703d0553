// LevelBuilder: a level scene from a track description: road, ramps, hazards, finish, scenery, player, flow.
#pragma once
#include <string>

#include "TrackDescription.h"
#include "TrackLayout.h"

namespace engine {
class Scene;
}

namespace author {

// Builds the level into scene (the world's active scene), running the authoring operations.
void BuildLevel(const TrackDescription& d, const TrackLayout& layout, uint32_t seed, engine::Scene& scene);

// Description file + seed → scene file. seed < 0 uses the description's own.
bool WriteLevel(const std::string& trackPath, long long seed, const std::string& outPath, std::string& error);

} // namespace author
