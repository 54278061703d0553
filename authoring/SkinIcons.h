// SkinIcons: each item's card picture, its preview model rendered off-screen from a three-quarter view
// on a clean background (textures/skins/<Kind>_<i>.png), and a contact sheet of them all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "SkinCatalogue.h"

namespace author {

inline constexpr int kIconSize = 256;

struct SkinIcon {
    std::string name; // as the catalogue names the sprite
    std::vector<uint8_t> png;
};

// Needs an off-screen display with pixels (opened and closed here). One world for all of them.
bool RenderSkinIcons(const std::vector<SkinKindDescription>& kinds, std::vector<SkinIcon>& icons, std::string& error);
bool WriteSkinIcons(const std::string& assetsDir, const std::vector<SkinIcon>& icons, std::string& error);
// One row per kind, in catalogue order.
bool WriteContactSheet(const std::string& path, const std::vector<SkinKindDescription>& kinds,
                       const std::vector<SkinIcon>& icons, std::string& error);

} // namespace author
