// OpponentSkins: the rider's draw and the catalogue models put in place of its plain parts.
#include "skins/OpponentSkins.h"

#include <cstdint>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/serial/SceneFile.h"
#include "race/NPC.h"
#include "skins/SkinsData.h"

// Gives a rider a repeatable random look. Dress builds a key from scene name and object id, Pick
// turns it into a bicycle and a helmet index, and the matching models are instantiated beside the
// plain parts, which are then hidden. A plain part is hidden only after its replacement exists, so
// a model that fails to load leaves the rider complete.
void OpponentSkins::Visit(engine::FieldVisitor& v) {
    v("cycle", cycle)("bikeOffset", bikeOffset)("helmet", helmet)("deadHelmet", deadHelmet);
    v("helmetOffset", helmetOffset)("helmetScale", helmetScale)("seed", seed);
}

int OpponentSkins::Pick(const std::string& key, int salt, int count) {
    if (count <= 0) return -1;
    uint64_t h = 1469598103934665603ull; // FNV-1a
    // Unsigned bytes keep the result equal on platforms where plain char is signed and where it is
    // not.
    for (unsigned char c : key)
        h = (h ^ c) * 1099511628211ull;
    h = (h ^ static_cast<uint32_t>(salt)) * 1099511628211ull;
    // Multiplication carries only upward, so the high bits are folded down before the remainder is
    // taken.
    h ^= h >> 29;
    return static_cast<int>(h % static_cast<uint64_t>(count));
}

void OpponentSkins::Dress() {
    if (dressed_) return;
    // Set ahead of the early returns, so a call that ends at one of them also counts as the single
    // attempt.
    dressed_ = true;
    if (const NPC* npc = gameObject().GetComponent<NPC>(); npc && (npc->isBoss || npc->isBonus)) return;
    auto catalogue = SkinsData::Load();
    if (!catalogue) return;
    // The place in the level names the rider: ids are unique in a scene and stay from build to build.
    std::string key = (gameObject().scene() ? gameObject().scene()->name() : std::string()) + "/" + gameObject().id();
    // The last bicycle is the boss's own.
    bikeIndex = Pick(key, seed * 4 + 1, catalogue->Count(SkinsData::ItemType::Cycle) - 1);
    helmetIndex = Pick(key, seed * 4 + 2, catalogue->Count(SkinsData::ItemType::Helmet));
    if (cycle && bikeIndex >= 0) {
        std::vector<engine::GameObject*> plain;
        // Listed before the new bicycle is added under the same parent, or it would be hidden with
        // the plain parts.
        for (engine::Transform* child : cycle->transform().children())
            plain.push_back(&child->gameObject());
        engine::GameObject* bike = engine::Instantiate(
            engine::PrefabRef{"skins/" + UnlockKey(SkinsData::ItemType::Cycle, bikeIndex)}, &cycle->transform());
        if (bike) {
            bike->transform().SetLocalPosition(bikeOffset);
            for (engine::GameObject* part : plain)
                part->SetActive(false);
        }
    }
    if (helmetIndex < 0) return;
    std::string helmetTemplate = "skins/" + UnlockKey(SkinsData::ItemType::Helmet, helmetIndex);
    for (engine::GameObject* plainHelmet : {helmet.Get(), deadHelmet.Get()})
        if (plainHelmet) Wear(helmetTemplate, *plainHelmet, helmetOffset, helmetScale);
}

engine::GameObject* OpponentSkins::Wear(const std::string& templateName, engine::GameObject& plain,
                                        engine::Vector3 offset, float scale) {
    engine::Transform* parent = plain.transform().parent();
    engine::GameObject* item = engine::Instantiate(engine::PrefabRef{templateName}, parent);
    if (!item) return nullptr;
    // Both share a parent, so local positions compare directly: a plain helmet at y 1.5 with
    // offset -0.08 puts the item at 1.42.
    item->transform().SetLocalPosition(plain.transform().localPosition() + offset);
    item->transform().SetLocalScale(engine::Vector3(scale));
    plain.SetActive(false);
    return item;
}
