// PlayerRig: builds the player's bicycle and rider template (model, rig nodes, cameras, ragdoll, effects, stunts).
#pragma once
#include <string>

#include "SceneParts.h"

namespace author {

// The template's root: the bicycle, ready to be saved as assets/prefabs/Player.json.
GameObject& BuildPlayerRig(SceneBuilder& b);

// Builds the rig in a scratch scene, runs its authoring operations and writes the template.
bool WritePlayerTemplate(const std::string& path, std::string& error);

} // namespace author
