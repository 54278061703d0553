// SkinCatalogue: the cosmetic items' descriptions (authoring/skins/<Kind>.json) turned into the game's
// files: the "SkinData" catalogue, one preview template per item (prefabs/skins/<Kind>_<i>.json), the
// items' models dressed onto the player template, and the card pictures (textures/skins/<Kind>_<i>.png).
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "SceneParts.h"

namespace author {

struct SkinItemDescription {
    std::string name;
    int price = 0;
    std::string purchase = "Currency";
    int ads = 1;
    std::vector<std::pair<std::string, int>> stats; // Speed, Handling, Coins, Merge: 0..100
    nlohmann::json model;
};

struct SkinKindDescription {
    int kind = 0; // Cycle 0, Glove 1, Helmet 2, SpeedMeter 3
    std::string kindName, typeName;
    std::vector<SkinItemDescription> items;
};

inline const char* kSkinsDir = "authoring/skins";
// The descriptions beside the assets folder in use: <assets>/../authoring/skins.
std::string SkinsDir();

// The four kinds, in order; an error names the file, the item and the key.
bool ReadSkinDescriptions(const std::string& dir, std::vector<SkinKindDescription>& kinds, std::string& error);

// The catalogue's text (resources/SkinData.json).
std::string CatalogueText(const std::vector<SkinKindDescription>& kinds);
// The template name of an item's preview model, e.g. "skins/Cycle_3"; its picture's sprite has the same name.
std::string SkinAssetName(const SkinKindDescription& kind, size_t index);
// Builds the preview model of one item under parent (a whole bicycle, a pair of gloves, ...).
bool BuildPreviewModel(SceneBuilder& b, GameObject& parent, const SkinKindDescription& kind, size_t index,
                       std::string& error);
// The preview template's text.
bool PreviewTemplateText(const SkinKindDescription& kind, size_t index, std::string& text, std::string& error);

// Replaces the rig's plain bicycle, hands, helmet and speedometer with every item's model, one
// PlayerSkinInGame per kind and place.
bool DressPlayerRig(SceneBuilder& b, GameObject& root, const std::vector<SkinKindDescription>& kinds,
                    std::string& error);

// Writes the catalogue and the preview templates under assetsDir.
bool WriteSkinAssets(const std::string& assetsDir, const std::vector<SkinKindDescription>& kinds, std::string& error);

} // namespace author
