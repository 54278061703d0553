// StuntController: trick choice by height, the animated trick, slow motion and the rig's restore.
#include "rider/StuntController.h"

#include <algorithm>

#include "flow/EventManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"

using namespace engine;

namespace {
// Plays one trick at a time on the rider's rig. The perform event brings a height, GetCurrentStunt
// copies the matching entry into currentStunt, and PerformStunt saves the local poses, moves parts
// to other parents and starts the animations. A delayed call on game time then runs CompleteStunt,
// which puts parents and poses back. Slow motion runs beside this as separate tweens that send
// time scales through EventManager.
Ref<StuntController> gInstance;

StuntController::DummyTransform Save(const Transform& t) { return {t.localPosition(), t.localEulerAngles()}; }

void Restore(Transform& t, const StuntController::DummyTransform& pose) {
    t.SetLocalPosition(pose.pos);
    t.SetLocalEulerAngles(pose.rot);
}

// Lists a node before its children; PerformStunt saves the poses in the same order, so both lists
// match by index.
void CollectTree(Transform& t, std::vector<Ref<Transform>>& out) {
    out.emplace_back(&t);
    for (Transform* child : t.children())
        CollectTree(*child, out);
}
} // namespace

void StuntController::Stunt::Visit(FieldVisitor& v) {
    v("name", name);
    v.Enum("stuntType", stuntType,
           {{StuntType::SteeringRotate, "SteeringRotate"},
            {StuntType::BodyRotate, "BodyRotate"},
            {StuntType::BikePush, "BikePush"}});
    v("animStateName", animStateName);
    v("minHeight", minHeight);
    v("duration", duration);
    v("canAnimateHands", canAnimateHands);
    v("isBodyChildOfHandle", isBodyChildOfHandle);
    v("useSlomo", useSlomo);
    v("timeScale", timeScale);
    v("slomoStartFrame", slomoStartFrame);
    v("slomoStartDuration", slomoStartDuration);
    VisitEase(v, "slomoStartEase", slomoStartEase);
    v("slomoEndFrame", slomoEndFrame);
    v("slomoEndDuration", slomoEndDuration);
    VisitEase(v, "slomoEndEase", slomoEndEase);
    if (v.reading() && (timeScale < 0 || timeScale > 1)) v.Fail("timeScale", "must lie in 0..1");
}

void StuntController::DummyTransform::Visit(FieldVisitor& v) {
    v("pos", pos);
    v("rot", rot);
}

StuntController* StuntController::Instance() { return gInstance.Get(); }

void StuntController::Visit(FieldVisitor& v) {
    v("bikeParent", bikeParent);
    v("bikeAnimator", bikeAnimator);
    v("firstPersonCam", firstPersonCam);
    v("handle", handle);
    v("HandleParent", HandleParent);
    v("hand", hand);
    v("bodyParent", bodyParent);
    v("body", body);
    v("stunts", stunts);
    if (v.reading() && stunts.empty()) v.Fail("stunts", "needs at least one stunt");
}

void StuntController::Awake() {
    if (StuntController* old = Instance(); old && old != this) Destroy(*old);
    gInstance.Reset(this);
}

void StuntController::OnDestroy() {
    if (gInstance.Get() == this) gInstance.Reset();
}

void StuntController::OnEnable() { EventManager::OnPerformStunt.Subscribe({this, &StuntController::GetCurrentStunt}); }
void StuntController::OnDisable() {
    EventManager::OnPerformStunt.Unsubscribe({this, &StuntController::GetCurrentStunt});
}

void StuntController::GetCurrentStunt(float height) {
    // A height that comes during a trick is dropped; starting again would overwrite the saved
    // poses with mid-trick ones.
    if (isPlayingStunt) return;
    for (const Stunt& stunt : stunts) {
        // The first entry reached wins, hence the descending order: with minHeight 12, 8 and 5, a
        // height of 9 picks the 8, and 4 plays nothing.
        if (height < stunt.minHeight) continue;
        currentStunt = stunt;
        PerformStunt();
        return;
    }
}

float StuntController::GetMinimumHeight() const { return stunts.empty() ? 0 : stunts.back().minHeight; }

bool StuntController::CanPerformStunt() const { return Random::Value() >= 0.5f; }
bool StuntController::CanPerforSlowMo() const { return Random::Value() >= 0.5f; }

void StuntController::SortByHeightInDescendingOrder() {
    // Stable, so among entries of equal minHeight the one authored first stays the one chosen.
    std::stable_sort(stunts.begin(), stunts.end(),
                     [](const Stunt& a, const Stunt& b) { return a.minHeight > b.minHeight; });
}

void StuntController::PerformStunt() {
    isPlayingStunt = true;
    // Saved before any part changes parent, because the poses are local. CompleteStunt applies
    // handle and body poses under bikeParent, so both are expected to hang there when a trick
    // starts.
    if (body) dummyBodyTransform = Save(*body);
    if (handle) dummyHandleTransform = Save(*handle);
    if (firstPersonCam) dummyCameraTransform = Save(*firstPersonCam);

    if (currentStunt.canAnimateHands && hand) {
        // The lists still hold the previous trick's hand nodes and must be emptied before they are
        // filled again.
        handTransforms.clear();
        dummyHandTransforms.clear();
        CollectTree(*hand, handTransforms);
        for (auto& t : handTransforms)
            dummyHandTransforms.push_back(Save(*t));
        handAnim.Reset(hand->gameObject().GetComponentInChildren<Animator>());
        // Takes the hand off the handle so that it no longer inherits the handle's motion;
        // CompleteStunt hangs it back there.
        hand->SetParent(bikeParent.Get());
        if (handAnim) handAnim->Play(currentStunt.animStateName);
    }
    if (body) body->SetParent(currentStunt.isBodyChildOfHandle ? HandleParent.Get() : bodyParent.Get());
    if (bikeAnimator) bikeAnimator->SetEnabled(true);
    if (handle) handle->SetParent(HandleParent.Get());
    if (bikeAnimator) bikeAnimator->Play(currentStunt.animStateName);

    if (currentStunt.useSlomo && CanPerforSlowMo()) HandleSlomo();
    // Not tied to this component: a crash mid-trick still completes it and resets the clock.
    Ref<StuntController> self(this);
    // The duration counts game time, so slow motion lengthens the trick on the real clock: a full
    // second at scale 0.5 takes two.
    Tweens().DelayedCall(
        currentStunt.duration,
        [self] {
            // If the component is gone there is no rig to restore, but the time scale must still
            // return to 1.
            if (self)
                self->CompleteStunt();
            else
                EventManager::DoFireSetTimeScale(1);
        },
        TimeMode::Game);
}

// Both calls count game time from the trick's start, so the second is stretched by the first.
void StuntController::HandleSlomo() {
    // The delayed calls capture this copy, so they depend neither on currentStunt nor on the
    // component. Both slomo "frame" values are passed as delays in game seconds, not as frame
    // counts.
    Stunt s = currentStunt;
    Tweens().DelayedCall(
        s.slomoStartFrame, [s] { StartSlomo(s); }, TimeMode::Game);
    Tweens().DelayedCall(
        s.slomoEndFrame, [s] { EndSlomo(s); }, TimeMode::Game);
}

void StuntController::StartSlomo(const Stunt& s) {
    Tweens()
        .FromTo<float>([](const float& t) { EventManager::DoFireSetTimeScale(t); }, 1.0f, s.timeScale,
                       s.slomoStartDuration)
        .SetEase(s.slomoStartEase)
        .SetUpdate(TimeMode::Game);
}

void StuntController::EndSlomo(const Stunt& s) {
    // Starts from the scale in force when the ramp begins, not from s.timeScale, so there is no
    // jump if the first ramp has not reached its end.
    Tweens()
        .FromTo<float>([](const float& t) { EventManager::DoFireSetTimeScale(t); }, Time::timeScale(), 1.0f,
                       s.slomoEndDuration)
        .SetEase(s.slomoEndEase)
        .SetUpdate(TimeMode::Game);
}

void StuntController::CompleteStunt() {
    // Cleared ahead of the rig check, so a missing handle or body cannot block later tricks.
    isPlayingStunt = false;
    EventManager::DoFireSetTimeScale(1);
    if (!handle || !body) return;
    // Parents go back first: the saved poses are local and only fit under the parent they were
    // taken from.
    handle->SetParent(bikeParent.Get());
    body->SetParent(bikeParent.Get());
    Restore(*handle, dummyHandleTransform);
    Restore(*body, dummyBodyTransform);
    if (firstPersonCam) Restore(*firstPersonCam, dummyCameraTransform);
    if (currentStunt.canAnimateHands && hand) {
        hand->SetParent(handle.Get());
        // Restores the whole hand tree, since the clip may have moved any node in it; nodes
        // destroyed meanwhile are skipped.
        for (size_t i = 0; i < handTransforms.size() && i < dummyHandTransforms.size(); ++i)
            if (handTransforms[i]) Restore(*handTransforms[i], dummyHandTransforms[i]);
    }
    // Raised last, so listeners find the rig already restored and isPlayingStunt false.
    EventManager::DoFireStuntComplete();
}
