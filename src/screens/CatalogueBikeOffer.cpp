// CatalogueBikeOffer: reads the shared catalogue and the stored keys each time, so it follows the shop.
#include "screens/CatalogueBikeOffer.h"

#include "platform/core/Log.h"
#include "skins/SkinsData.h"

namespace {
std::shared_ptr<SkinsData> Catalogue() {
    if (!ShopData::skinsData) ShopData::SetSkinsData(SkinsData::Load());
    return ShopData::skinsData;
}
} // namespace

int CatalogueBikeOffer::BikeCount() const {
    auto data = Catalogue();
    return data ? data->Count(SkinItemType::Cycle) : 0;
}

// The first bicycle is the player's from the start, whether or not the shop has written its key yet.
bool CatalogueBikeOffer::IsBikeUnlocked(int index) const {
    return index == 0 || skin_keys::IsUnlocked(SkinItemType::Cycle, index);
}

engine::PrefabRef CatalogueBikeOffer::BikePreview(int index) const {
    auto data = Catalogue();
    const SkinsData::Skin* bike = data ? data->Item(SkinItemType::Cycle, index) : nullptr;
    return bike ? bike->skinPrefabUI : engine::PrefabRef{};
}

void CatalogueBikeOffer::GrantBike(int index) {
    if (index < 0 || index >= BikeCount()) {
        engine::Log::Warning("screens", "no bicycle " + std::to_string(index) + " to grant");
        return;
    }
    skin_keys::Grant(SkinItemType::Cycle, index);
}

void CatalogueBikeOffer::UnlockBossBike() { GrantBike(BikeCount() - 1); }

CatalogueBikeOffer& CatalogueBikeOffer::Instance() {
    static CatalogueBikeOffer offer;
    return offer;
}
