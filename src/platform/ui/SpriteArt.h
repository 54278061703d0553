// SpriteArt: the built-in interface art (coin, star, flag, crown, icons, rounded panels) drawn into one atlas.
#pragma once
#include <memory>
#include <vector>

#include "platform/ui/Sprite.h"

namespace engine {

// Draws every built-in sprite into a shared atlas texture.
std::vector<std::shared_ptr<Sprite>> BuildSpriteArt();

} // namespace engine
