// AnimationSystem: steps every enabled animator once a frame, after update and the tweens.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace engine {

class Animator;

class AnimationSystem final : public EngineSystem {
public:
    int Order() const override { return 10; } // tweens (0) first: a tweened parent is in place
    void OnAfterUpdate() override;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t count() const;

private:
    std::vector<Animator*> animators_; // enable order; removed ones null until the pass ends
    int walking_ = 0;
};

} // namespace engine
