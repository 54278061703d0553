// FinishMultiplier: the run-out's multiplier zones.
#include "rider/FinishMultiplier.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/TextMesh.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenAnimation.h"
#include "sound/HapticImpact.h"

using namespace engine;
using Keldrin::Tools::GlobalPrefs;

void FinishMultiplier::Visit(FieldVisitor& v) {
    v("playerTag", playerTag);
    v("multiplier", multiplier);
    v("coll", coll);
    v("rb", rb);
    VisitLabel(v);
    v("rotateAnim", rotateAnim);
    v("forceToAdd", forceToAdd);
    if (v.reading() && multiplier < 1) v.Fail("multiplier", "must be at least 1");
}

// Each zone's first frame is the level's start: no zone has been touched yet.
void FinishMultiplier::Start() {
    isTriggered = false;
    IgnoreTrackAndVolumes(gameObject().layer());
}

// A waiting zone is a turning trigger that only the player's bicycle may touch: on its layer it
// need not meet the track, the boundaries or the other volumes (each such pair was a shape test
// every step). A touched zone leaves that layer for Default, where it lands like any block.
void FinishMultiplier::IgnoreTrackAndVolumes(int layer) {
    if (layer < 0 || layer > 31) return;
    for (const char* name : {"Ground", "Ramp", "Wall", "Obstacle", "Boundary"}) {
        const int other = Layers::NameToLayer(name);
        if (other >= 0 && other != layer && !Physics::GetIgnoreLayerCollision(layer, other))
            Physics::IgnoreLayerCollision(layer, other);
    }
    const int trigger = Layers::NameToLayer("Trigger");
    if (trigger == layer && !Physics::GetIgnoreLayerCollision(layer, layer))
        Physics::IgnoreLayerCollision(layer, layer);
}

void FinishMultiplier::OnTriggerEnter(Collider& other) {
    if (!other.CompareTag(playerTag)) return;
    if (!isTriggered) {
        currentMultiplier = multiplier;
        GlobalPrefs::SetFinishMultiplier(multiplier);
    }
    isTriggered = true;
    HapticImpact::MediumHapticImpact();
    Log::Debug("rider", "finish multiplier x" + std::to_string(currentMultiplier));
    if (rotateAnim) rotateAnim->Pause();
    if (rb) {
        if (coll) coll->isTrigger = false;
        if (gameObject().layer() == Layers::NameToLayer("Trigger")) gameObject().SetLayer(0);
        rb->isKinematic = false;
        rb->AddForce(other.transform().forward() * forceToAdd, ForceMode::VelocityChange);
    }
}

void FinishMultiplier::CacheComponentsAndInitialize() {
    coll.Reset(GetComponent<Collider>());
    if (coll) coll->isTrigger = true;
    CacheLabel();
    rb.Reset(GetComponent<Rigidbody>());
    if (rb) rb->isKinematic = true;
    rotateAnim.Reset(GetComponentInParent<TweenAnimation>());
}

// ---- the render side: cameras, effects ----
namespace {
// The first label below the block, the block itself excluded.
TextMesh* FirstTextBelow(Transform& t) {
    for (Transform* child : t.children()) {
        if (auto* label = child->GetComponent<TextMesh>()) return label;
        if (auto* label = FirstTextBelow(*child)) return label;
    }
    return nullptr;
}
} // namespace

void FinishMultiplier::VisitLabel(FieldVisitor& v) { v("text", text); }

void FinishMultiplier::CacheLabel() {
    text.Reset(FirstTextBelow(transform()));
    if (!text) return;
    std::string label = "x"; // built in two steps: GCC 12 warns falsely about "x" + string
    label += std::to_string(multiplier);
    text->SetText(label);
}
