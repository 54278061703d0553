// BikeOffer: what the screens need of the skin catalogue: the bicycles, which are unlocked, their interface
// previews, granting one, and the boss bicycle. The skin module provides it; until one is set the screens
// offer nothing and grant nothing.
#pragma once
#include "platform/serial/FieldVisitor.h" // PrefabRef

class BikeOffer {
public:
    virtual ~BikeOffer() = default;
    virtual int BikeCount() const = 0;
    virtual bool IsBikeUnlocked(int index) const = 0;
    // The template shown in interface previews (the catalogue's skinPrefabUI).
    virtual engine::PrefabRef BikePreview(int index) const = 0;
    // Grants and equips the bicycle without an advertisement.
    virtual void GrantBike(int index) = 0;
    virtual void UnlockBossBike() = 0;

    // The offer of the first locked bicycle, or of the last one when all are unlocked; -1 without bicycles.
    int OfferedBike() const;

    // The one provider; nullptr when none is set. Not owned.
    static BikeOffer* Current();
    static void SetCurrent(BikeOffer* offer);
};
