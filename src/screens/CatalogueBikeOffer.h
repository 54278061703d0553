// CatalogueBikeOffer: the bicycles of the skin catalogue as the screens offer them.
#pragma once
#include "screens/BikeOffer.h"

class CatalogueBikeOffer : public BikeOffer {
public:
    int BikeCount() const override;
    bool IsBikeUnlocked(int index) const override;
    engine::PrefabRef BikePreview(int index) const override;
    void GrantBike(int index) override;
    void UnlockBossBike() override;

    // The game's one provider, set once at start-up.
    static CatalogueBikeOffer& Instance();
};
