// PlayerSkinInGame: showing the equipped item's model, hiding the others.
#include "skins/PlayerSkinInGame.h"

#include "flow/EventManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"

// Switches between ready-made models already in the scene, keeping at most one as currentSkin.
// InitData hides them all, loads the catalogue and shows the saved choice; later changes arrive
// through OnPlayerSkinChange while the component is enabled. Changes missed while disabled are
// picked up from the saved keys on the next enable.
void PlayerSkinInGame::Visit(engine::FieldVisitor& v) {
    using K = SkinsData::ItemType;
    v.Enum("itemType", itemType,
           {{K::Cycle, "Cycle"}, {K::Glove, "Glove"}, {K::Helmet, "Helmet"}, {K::SpeedMeter, "SpeedMeter"}});
    v("skins", skins);
}

void PlayerSkinInGame::Awake() { InitData(); }

void PlayerSkinInGame::InitData() {
    for (auto& model : skins)
        if (model) model->SetActive(false);
    currentSkin.Reset();
    skinsData = SkinsData::Load();
    if (skinsData) ShopData::SetSkinsData(skinsData);
    const SkinsData::Skin* first = skinsData ? skinsData->Item(itemType, 0) : nullptr;
    // The first bicycle is marked unlocked before ShowSelected checks the keys. With nothing saved
    // the selection defaults to 0, so a new player still gets a bicycle, while other kinds may
    // show none.
    if (itemType == SkinsData::ItemType::Cycle)
        engine::Prefs::SetInt(first && !first->prefKey.empty() ? first->prefKey : UnlockKey(itemType, 0), 1);
    ShowSelected();
}

void PlayerSkinInGame::ShowSelected() {
    const SkinsData::Skin* first = skinsData ? skinsData->Item(itemType, 0) : nullptr;
    std::string selectionKey =
        first && !first->selectedPrefKey.empty() ? first->selectedPrefKey : SelectionKey(itemType);
    int i = engine::Prefs::GetInt(selectionKey, 0);
    if (skin_keys::IsUnlockedExactly(itemType, i)) {
        UnlockSkin(i, itemType);
    } else if (currentSkin) {
        currentSkin->SetActive(false);
        currentSkin.Reset();
    }
}

void PlayerSkinInGame::OnEnable() {
    // Changes made while this part of the rider was hidden (the whole rider, the ragdoll) apply now.
    if (awoken_) ShowSelected();
    awoken_ = true;
    change_ = ScopedSubscription(EventManager::OnPlayerSkinChange, {this, &PlayerSkinInGame::UnlockSkin});
}

void PlayerSkinInGame::OnDisable() { change_.Reset(); }

void PlayerSkinInGame::UnlockSkin(int skinNo, SkinsData::ItemType skinType) {
    // The event carries changes of every kind, so other kinds are dropped here.
    if (skinType != itemType) return;
    engine::Log::Debug("skins", "===> Helmet No : " + std::to_string(skinNo));
    // An index without a model leaves the current one showing.
    if (skinNo < 0 || skinNo >= static_cast<int>(skins.size()) || !skins[static_cast<size_t>(skinNo)]) {
        engine::Log::Warning("skins", gameObject().Path() + ": no " + ItemTypeName(itemType) + " model " +
                                          std::to_string(skinNo));
        return;
    }
    // Hide first, then show: when the same model is chosen again, the reverse order would leave it
    // hidden.
    if (currentSkin) currentSkin->SetActive(false);
    currentSkin = skins[static_cast<size_t>(skinNo)];
    currentSkin->SetActive(true);
}
