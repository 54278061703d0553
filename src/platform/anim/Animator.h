// Animator: named states playing keyframe clips on child nodes, with an IK pass for hands and feet.
#pragma once
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/TwoBoneIK.h"
#include "platform/core/Component.h"

namespace engine {

enum class AvatarIKGoal { LeftFoot, RightFoot, LeftHand, RightHand };

// The joints one goal moves, as paths below the animator's object.
struct IKChain {
    AvatarIKGoal goal = AvatarIKGoal::RightHand;
    std::string upper, middle, end;
    void Visit(FieldVisitor& v);
};

// Evaluated by the animation system after the frame's update, before late update. A disabled
// animator is skipped entirely, so its nodes keep whatever pose they have.
class Animator : public Behaviour {
    SPOKES_COMPONENT(Animator)
public:
    // Scene data.
    std::vector<AnimatorState> states;
    std::string defaultState; // played when first enabled, if set
    float speed = 1;
    std::vector<IKChain> ikChains;

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Starts a state from normalizedTime (0 start, 1 end); an unknown name is logged and ignored.
    void Play(const std::string& stateName, float normalizedTime = 0);
    void AddState(AnimatorState state);
    bool HasState(const std::string& stateName) const;
    // "" when nothing plays.
    const std::string& currentState() const;
    // Time into the current state over its length; keeps growing while a loop repeats.
    float normalizedTime() const;
    // A state is playing and has not reached its end (a loop never does).
    bool IsPlaying() const;

    // IK goals and weights: set them from an IK handler; weights start at 0 every pass.
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    void SetIKHintPosition(AvatarIKGoal goal, const Vector3& position, float weight = 1);
    const TwoBoneGoal& ikGoal(AvatarIKGoal goal) const { return goals_[static_cast<size_t>(goal)]; }

    // Called in every IK pass, after the clip pose and before solving; dropped once owner dies.
    using IKHandler = std::function<void(Animator&)>;
    int AddIKHandler(const Object& owner, IKHandler handler);
    void RemoveIKHandler(int handle);

    // One step: sample the current state, run the IK pass. The animation system calls it.
    void Evaluate(float deltaTime);

private:
    struct Bound {
        Ref<Transform> node;
        bool missing = false; // reported once
    };
    Transform* Resolve(Bound& b, const std::string& path, const std::string* stateName); // null: an IK joint
    void ApplyPose();
    void RunIKPass();

    int current_ = -1;
    float time_ = 0;
    std::vector<std::vector<Bound>> bound_; // per state, per track
    std::vector<std::array<Bound, 3>> chainNodes_;
    std::array<TwoBoneGoal, 4> goals_{};
    struct Handler {
        int id;
        std::shared_ptr<bool> alive;
        IKHandler fn;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Handler>> handlers_;
    bool inPass_ = false;
    int nextHandler_ = 1;
};

} // namespace engine
