// SkinModels: low-poly models of the cosmetic items, built from their descriptions (authoring/skins/*.json).
// A bicycle comes in four parts (frame, two wheels, handlebar) hung on the rig's moving nodes; a glove
// is one hand's model (mirrored for the left); a helmet sits on the head's centre; a speedometer on
// the handlebar's stem.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "SceneParts.h"

namespace author {

// Where the bicycle's parts hang, in the bicycle's frame (the rig uses the same numbers).
inline const Vector3 kFrontAxle{0, 0, 0.62f};
inline const Vector3 kRearAxle{0, 0, -0.55f};
inline const Vector3 kHandleMount{0, 0.6f, 0.5f};
// The speedometer's seat on the handlebar (local to the handle node) and its tilt towards the rider.
inline const Vector3 kSpeedoMount{0, 0.35f, -0.01f};
inline const Vector3 kSpeedoTilt{-60, 0, 0};

enum class BikePart { Frame, FrontWheel, RearWheel, Handlebar };

// Each returns false with a message naming the item and key for a description it cannot build.
bool BuildBikePart(SceneBuilder& b, GameObject& parent, const nlohmann::json& model, BikePart part,
                   const std::string& where, std::string& error);
// side -1 left, +1 right.
bool BuildGlove(SceneBuilder& b, GameObject& parent, const nlohmann::json& model, int side, const std::string& where,
                std::string& error);
bool BuildHelmet(SceneBuilder& b, GameObject& parent, const nlohmann::json& model, const std::string& where,
                 std::string& error);
// withNeedle: a needle that follows the speed (the in-game one); the preview's stands still.
bool BuildSpeedometer(SceneBuilder& b, GameObject& parent, const nlohmann::json& model, bool withNeedle,
                      const std::string& where, std::string& error);

// A bare hand, worn under the gloves (and seen when none is equipped).
void BuildBareHand(SceneBuilder& b, GameObject& parent, int side);

} // namespace author
