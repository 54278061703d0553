// ProgressBar: progress as the shrinking straight distance to the finish volume.
#include "race/ProgressBar.h"

#include "flow/EventManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"
#include "race/WaypointsManager.h"
#include "rider/FinishLine.h"

using engine::math::Clamp01;

namespace {
// Three events drive the bar: the level start resets it, progress reports move it, and the finish
// switches it to a run-out. The first report after a start fixes the full distance, and later ones
// are measured against it. Distance is taken to the nearest point of the finish collider, or
// counts as 0 when there is none.
float DistanceToFinish(const engine::Vector3& p) {
    engine::Collider* finish = FinishLine::Collider();
    return finish ? glm::length(p - finish->ClosestPoint(p)) : 0.0f;
}
} // namespace

void ProgressBar::Visit(engine::FieldVisitor& v) {
    v("progressBar", progressBar)("handle", handle)("handleSpeed", handleSpeed)("handleOriginalX", handleOriginalX);
    v("errorDistance", errorDistance)("maxFillWidth", maxFillWidth)("fillImg", fillImg);
}

void ProgressBar::OnEnable() {
    subscriptions_.Add(EventManager::OnLevelStarted, {this, &ProgressBar::Initialize});
    subscriptions_.Add(EventManager::OnToggleCurrentProgress, {this, &ProgressBar::CheckCurrentProgress});
    subscriptions_.Add(EventManager::OnFinishLineReached, {this, &ProgressBar::StopProgress});
}

void ProgressBar::OnDisable() { subscriptions_.Clear(); }

void ProgressBar::Initialize() {
    hasStarted_ = true;
    // Makes the next report measure the full distance afresh.
    hasSetMaxDistance = false;
    canUpdateProgress = true;
    if (engine::RectTransform* h = handle.Get()) {
        engine::Vector3 p = h->transform().localPosition();
        h->transform().SetLocalPosition({handleOriginalX, p.y, p.z});
        handleStartX = handleOriginalX;
    }
    SetFillWidth(0);
}

void ProgressBar::CheckCurrentProgress(engine::Vector3 playerPos) {
    if (!WaypointsManager::instance || !hasStarted_) return;
    if (!canUpdateProgress) {
        // After the finish the marker runs out to the end and the fill grows towards full.
        MoveHandleTowards(-handleStartX, handleSpeed * 0.5f);
        // progress no longer changes here and serves as the share of the gap closed per report: at
        // 0.9 a fill of 400 grows to 442.3 of 447.
        if (engine::RectTransform* fill = fillImg.Get())
            SetFillWidth(fill->sizeDelta.x + (maxFillWidth - fill->sizeDelta.x) * progress);
        return;
    }
    if (!hasSetMaxDistance) {
        // Progress stays at 0 until errorDistance has been covered: a first reading of 205 stores
        // 200, so 205 clamps to 0 and 100 gives 0.5.
        maxDistance = DistanceToFinish(playerPos) - errorDistance;
        hasSetMaxDistance = true;
    }
    const float d = DistanceToFinish(playerPos);
    // A stored distance of 0 would divide by zero, so it counts as no progress.
    progress = maxDistance == 0 ? 0.0f : Clamp01((d - maxDistance) / (0 - maxDistance));
    // The end mirrors the start about 0: from -190, progress 0.5 gives 0 and progress 1 gives 190.
    handleX = handleStartX + progress * (-2 * handleStartX);
    MoveHandleTowards(handleX, handleSpeed);
    SetFillWidth(maxFillWidth * progress);
}

void ProgressBar::SetFillWidth(float width) {
    if (engine::RectTransform* fill = fillImg.Get()) fill->SetSizeDelta({width, fill->sizeDelta.y});
}

void ProgressBar::MoveHandleTowards(float x, float rate) {
    engine::RectTransform* h = handle.Get();
    if (!h) return;
    engine::Transform& t = h->transform();
    const engine::Vector3 current = t.localPosition();
    const engine::Vector3 target{x, current.y, current.z};
    handleTargetPos = target;
    // Covers a fraction of the remaining gap, so the marker slows as it nears the target; the
    // clamp keeps a long frame from overshooting it.
    t.SetLocalPosition(glm::mix(current, target, Clamp01(rate * engine::Time::deltaTime())));
}
