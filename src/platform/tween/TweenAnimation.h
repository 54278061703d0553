// TweenAnimation: a tween set up in scene data (what, to where, how long, how) that screens play.
#pragma once
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace engine {

// How a non-transform animation reaches its value; filled by a binder (see AddBinder).
struct TweenBinding {
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<Color()> getColor;
    std::function<void(const Color&)> setColor;
    const Object* owner = nullptr; // the component holding the value: key and lifetime of the tween
};

class TweenAnimation : public Behaviour {
    SPOKES_COMPONENT(TweenAnimation)
public:
    enum class Type { Move, LocalMove, Rotate, LocalRotate, Scale, Color, Fade, Fill, Float };

    // Scene data.
    Type animationType = Type::LocalMove; // "type" names the component in scene files
    Ref<GameObject> target;               // none: this object
    Vector3 endValue{0, 0, 0};            // Move, LocalMove, Scale; Euler degrees for the rotations
    float endFloat = 0;                   // Fade (alpha), Fill, Float
    Color endColor = Color::White();
    std::string property; // Float: the material property, e.g. "_Exposure"
    float duration = 1;
    float delay = 0;
    Ease ease = kDefaultEase;
    int loops = 1; // -1 forever
    LoopType loopType = LoopType::Restart;
    RotateMode rotateMode = RotateMode::Fast;
    bool relative = false;
    TimeMode timeMode = TimeMode::Game;
    std::string id;
    bool autoPlay = true;
    // Kept after completing so it can be rewound and played backwards.
    bool autoKill = false;

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;

    void Play();
    void PlayForward();
    void PlayBackwards();
    void Pause();
    void Rewind();
    void Restart();
    void Complete();
    // Every animation on this object whose id matches.
    void PlayById(const std::string& animationId);
    void PlayForwardById(const std::string& animationId);
    void RewindById(const std::string& animationId);
    void CompleteById(const std::string& animationId);
    bool IsPlaying() const { return tween_.IsPlaying(); }
    // The running tween, made on first use; empty when the target has nothing to animate.
    Tween tween();

    // A module owning a value kind (UI image fill, canvas alpha, material properties) adds a
    // binder; the first that answers true for a target object provides the accessors.
    using Binder = std::function<bool(GameObject& target, Type type, const std::string& property, TweenBinding& out)>;
    static int AddBinder(Binder binder);
    static void RemoveBinder(int handle);

private:
    Tween Create();
    template <class F> void ForMatching(const std::string& animationId, F fn);
    Tween tween_;
    bool created_ = false;
};

} // namespace engine
