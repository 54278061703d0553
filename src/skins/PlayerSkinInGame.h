// PlayerSkinInGame: on the player's bicycle, one per kind and place (frame, wheels, handlebar, hands,
// head): holds one model per catalogue item of its kind and shows the equipped one, at the start and
// at once when the equipped item changes.
#pragma once
#include <memory>
#include <vector>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "skins/SkinsData.h"

class PlayerSkinInGame : public engine::Behaviour {
    SPOKES_COMPONENT(PlayerSkinInGame)
public:
    SkinsData::ItemType itemType = SkinsData::ItemType::Cycle;
    std::vector<engine::Ref<engine::GameObject>> skins; // by item index
    std::shared_ptr<SkinsData> skinsData;
    engine::Ref<engine::GameObject> currentSkin;

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void InitData();
    void UnlockSkin(int skinNo, SkinsData::ItemType skinType);

private:
    // Steps 4 and 5 of the start: the kind's selected model if it is unlocked, else none.
    void ShowSelected();
    bool awoken_ = false;
    ScopedSubscription change_;
};
