// ProgressBar: the riding interface's bar from the start to the finish volume, with a sliding marker.
#pragma once
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class RectTransform;
}

class ProgressBar : public engine::Behaviour {
    SPOKES_COMPONENT(ProgressBar)
public:
    engine::Ref<engine::RectTransform> progressBar;
    engine::Ref<engine::RectTransform> handle;
    float handleSpeed = 1;
    float handleOriginalX = -190; // the end is at +190
    float errorDistance = 5;      // taken off the first measured distance
    float maxFillWidth = 447;
    engine::Ref<engine::RectTransform> fillImg;
    engine::Vector3 handleTargetPos{0, 0, 0};
    float handleStartX = 0;
    float handleX = 0;
    float maxDistance = 0;
    float progress = 0;
    bool hasSetMaxDistance = false;
    bool canUpdateProgress = false;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void Initialize();
    void CheckCurrentProgress(engine::Vector3 playerPos);

private:
    void StopProgress() { canUpdateProgress = false; }
    void SetFillWidth(float width);
    void MoveHandleTowards(float x, float rate);
    ScopedSubscriptions subscriptions_;
    // The racers report progress from the level's first frame; the bar moves only once the ride has begun.
    bool hasStarted_ = false;
};
