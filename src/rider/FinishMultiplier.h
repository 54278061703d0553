// FinishMultiplier: a run-out zone block; the first one the player touches fixes the level's reward multiplier.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace engine {
class Collider;
class Rigidbody;
class TextMesh;
class TweenAnimation;
} // namespace engine

class FinishMultiplier : public engine::Behaviour {
    SPOKES_COMPONENT(FinishMultiplier)
public:
    std::string playerTag = "Player";
    int multiplier = 1;                             // at least 1
    engine::Ref<engine::Collider> coll;             // a trigger until touched
    engine::Ref<engine::Rigidbody> rb;              // optional: the block is knocked away
    engine::Ref<engine::TextMesh> text;             // "x5"
    engine::Ref<engine::TweenAnimation> rotateAnim; // optional, on the block or an ancestor
    float forceToAdd = 200;

    // Shared by every zone of the level.
    static inline bool isTriggered = false;
    static inline int currentMultiplier = 0;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;

    // Authoring: takes collider, label, body and rotation animation, and sets them up.
    void CacheComponentsAndInitialize();

    // The zones' layer meets neither the track nor the other volumes (set once per level).
    static void IgnoreTrackAndVolumes(int layer);

private:
    // The "x5" label above the block.
    void VisitLabel(engine::FieldVisitor& v);
    void CacheLabel();
};
