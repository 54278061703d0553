// OpponentOutfitter: dressing the field after each level load.
#include "skins/OpponentOutfitter.h"

#include <vector>

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "race/NPC.h"
#include "skins/OpponentSkins.h"

// Dresses computer riders whenever a normal, boss or bonus level reports that it has loaded.
// DressRiders collects the riders, OutfitOf finds or adds each one's outfit component, and the
// outfit then draws its own items. The seed is handed over when the component is added, before the
// draw that depends on it.
void OpponentOutfitter::Visit(engine::FieldVisitor& v) { v("seed", seed); }

void OpponentOutfitter::OnEnable() {
    subscriptions_.Add(EventManager::OnLevelLoaded, {this, &OpponentOutfitter::OnLoaded});
    subscriptions_.Add(EventManager::OnBossLevelLoaded, {this, &OpponentOutfitter::OnLoaded});
    subscriptions_.Add(EventManager::OnBonusLevelLoaded, {this, &OpponentOutfitter::OnLoaded});
}

void OpponentOutfitter::OnDisable() { subscriptions_.Clear(); }

OpponentSkins& OpponentOutfitter::OutfitOf(NPC& npc, int seed) {
    engine::GameObject& rider = npc.gameObject();
    // An existing outfit is returned as it stands; its seed and part references are not
    // overwritten.
    if (OpponentSkins* existing = rider.GetComponent<OpponentSkins>()) return *existing;
    auto& outfit = rider.AddComponent<OpponentSkins>();
    auto find = [&](const char* path) {
        engine::Transform* t = rider.transform().Find(path);
        // A rider without this part gets an empty reference, which the outfit skips when dressing.
        return t ? &t->gameObject() : nullptr;
    };
    outfit.cycle.Reset(find("Cycle"));
    outfit.helmet.Reset(find("Enemy/Helmet"));
    outfit.deadHelmet.Reset(find("Enemy_DiedBody/AI_rigged/Helmet"));
    outfit.seed = seed;
    return outfit;
}

int OpponentOutfitter::DressRiders() {
    std::vector<NPC*> riders;
    engine::World::Current().FindObjectsOfType(riders, true);
    int dressed = 0;
    for (NPC* npc : riders) {
        OpponentSkins& outfit = OutfitOf(*npc, seed);
        // A negative bikeIndex marks a rider with no draw yet, so riders that stay loaded across
        // several load events are not dressed again.
        if (outfit.bikeIndex < 0 && !npc->isBoss && !npc->isBonus) {
            outfit.Dress();
            ++dressed;
        }
    }
    return dressed;
}
