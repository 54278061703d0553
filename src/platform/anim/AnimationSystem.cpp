// AnimationSystem: the per-frame walk over enabled animators, on game time.
#include "platform/anim/AnimationSystem.h"

#include <algorithm>

#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

namespace engine {

// Steps the enabled animators once per frame in the order they were added. While walking_ is above
// zero, Remove nulls a slot instead of erasing it, so indexes stay valid, and the nulls are swept
// out after the loop. The size is read once, so an animator added mid-walk starts next frame.
void AnimationSystem::OnAfterUpdate() {
    const float dt = Time::deltaTime();
    ++walking_;
    for (size_t i = 0, n = animators_.size(); i < n; ++i) {
        Animator* a = animators_[i];
        if (!a) continue;
        World::Current().Call(*a, "Animator", [&] { a->Evaluate(dt); });
    }
    --walking_;
    std::erase(animators_, nullptr);
}

void AnimationSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}

void AnimationSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    if (walking_ > 0)
        *it = nullptr; // the walk is indexing the list
    else
        animators_.erase(it);
}

size_t AnimationSystem::count() const {
    // Slots nulled during a walk are not counted.
    return static_cast<size_t>(std::count_if(animators_.begin(), animators_.end(), [](auto* a) { return a; }));
}

} // namespace engine
