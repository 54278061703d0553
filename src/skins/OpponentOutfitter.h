// OpponentOutfitter: in the game scene; when a level has loaded, every computer rider in it gets its
// catalogue bicycle and helmet (OpponentSkins). The boss and the bonus riders keep their own look.
#pragma once
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"

class NPC;
class OpponentSkins;

class OpponentOutfitter : public engine::Behaviour {
    SPOKES_COMPONENT(OpponentOutfitter)
public:
    int seed = 0; // another draw for every rider

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    // Every rider in the loaded scenes not dressed yet; returns how many were.
    int DressRiders();
    // The rider's outfit component, found or added with the rider's parts wired up.
    static OpponentSkins& OutfitOf(NPC& npc, int seed);

private:
    void OnLoaded() { DressRiders(); }
    ScopedSubscriptions subscriptions_;
};
