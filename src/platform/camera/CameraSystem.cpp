// CameraSystem: choosing the live virtual camera and stepping the brains once per frame.
#include "platform/camera/CameraSystem.h"

#include <algorithm>

#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

// Keeps the registered virtual cameras and brains as lists of plain pointers, each pointer at most
// once, so a second Add changes nothing and removing an unknown one does nothing. Best scans the
// cameras for the live view and gives null when none is enabled. After late update each enabled
// brain gets one Step through the world's Call, with scaled or unscaled time as it asks.
void CameraSystem::Add(VirtualCamera* c) {
    if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}
void CameraSystem::Remove(VirtualCamera* c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}
void CameraSystem::Add(CameraBrain* b) {
    if (std::find(brains_.begin(), brains_.end(), b) == brains_.end()) brains_.push_back(b);
}
void CameraSystem::Remove(CameraBrain* b) {
    brains_.erase(std::remove(brains_.begin(), brains_.end(), b), brains_.end());
}

VirtualCamera* CameraSystem::Best() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* c : cameras_) {
        if (!c->isActiveAndEnabled()) continue;
        if (!best || c->priority > best->priority ||
            (c->priority == best->priority && c->activationOrder() > best->activationOrder()))
            best = c;
    }
    return best;
}

void CameraSystem::OnAfterLateUpdate() {
    std::vector<CameraBrain*>& brains = stepping_; // a brain may switch cameras on and off while it runs
    brains.assign(brains_.begin(), brains_.end());
    for (CameraBrain* b : brains) {
        // The copy may still hold a brain that an earlier Step removed; the search compares
        // pointers only, so such a brain is skipped before it is dereferenced.
        if (std::find(brains_.begin(), brains_.end(), b) == brains_.end() || !b->isActiveAndEnabled()) continue;
        float dt = b->ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime();
        World::Current().Call(*b, "CameraBrain", [&] { b->Step(dt); });
    }
}

} // namespace engine
