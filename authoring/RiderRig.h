// RiderRig: the computer riders' templates (Rider, BossRider): a rounded low-poly person on a bicycle,
// pedalling, with the ragdoll the same person falls as.
#pragma once
#include <string>

#include "SceneParts.h"

namespace author {

enum class RiderKind { Ordinary, Boss };

// The template's root (the follower), ready to be saved as assets/prefabs/<Rider|BossRider>.json.
GameObject& BuildRiderRig(SceneBuilder& b, RiderKind kind);

// Builds the rig in a scratch scene, runs its authoring operations and writes the template, its merged
// meshes as files under meshDir (assets/meshes) that its renderers name.
bool WriteRiderTemplate(RiderKind kind, const std::string& path, const std::string& meshDir, std::string& error);

// The file name stem of each kind's template ("Rider", "BossRider").
const char* RiderTemplateName(RiderKind kind);

} // namespace author
