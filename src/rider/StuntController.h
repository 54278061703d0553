// StuntController: plays the airborne trick that fits the jump height, with its slow motion, then restores the rig.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/tween/Ease.h"

namespace engine {
class Animator;
}

class StuntController : public engine::Behaviour {
    SPOKES_COMPONENT(StuntController)
public:
    // Labels the authored entries; the choice never branches on it.
    enum class StuntType : int32_t { SteeringRotate = 0, BodyRotate = 1, BikePush = 2 };

    // One trick, authored in scene data.
    struct Stunt {
        std::string name;
        StuntType stuntType = StuntType::SteeringRotate;
        std::string animStateName;
        float minHeight = 5;
        float duration = 1; // game seconds
        bool canAnimateHands = false;
        bool isBodyChildOfHandle = false;
        bool useSlomo = false;
        float timeScale = 0;
        float slomoStartFrame = 0;
        float slomoStartDuration = 0;
        engine::Ease slomoStartEase = engine::Ease::Linear;
        float slomoEndFrame = 0;
        float slomoEndDuration = 0;
        engine::Ease slomoEndEase = engine::Ease::Linear;
        void Visit(engine::FieldVisitor& v);
    };

    // A saved local pose: position and Euler degrees.
    struct DummyTransform {
        engine::Vector3 pos{0, 0, 0};
        engine::Vector3 rot{0, 0, 0};
        void Visit(engine::FieldVisitor& v);
    };

    // Rig, scene data.
    engine::Ref<engine::Transform> bikeParent;
    engine::Ref<engine::Animator> bikeAnimator;
    engine::Ref<engine::Transform> firstPersonCam;
    engine::Ref<engine::Transform> handle;
    engine::Ref<engine::Transform> HandleParent;
    engine::Ref<engine::Transform> hand;
    engine::Ref<engine::Transform> bodyParent;
    engine::Ref<engine::Transform> body;
    // Highest minHeight first (SortByHeightInDescendingOrder keeps it so).
    std::vector<Stunt> stunts;

    // Run-time state.
    DummyTransform dummyBodyTransform, dummyHandleTransform, dummyCameraTransform;
    Stunt currentStunt;
    engine::Ref<engine::Animator> handAnim;
    bool isPlayingStunt = false;
    std::vector<engine::Ref<engine::Transform>> handTransforms;
    std::vector<DummyTransform> dummyHandTransforms;

    // The live controller; a newer one destroys the older one's component.
    static StuntController* Instance();

    void Visit(engine::FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // OnPerformStunt handler: the first trick whose minHeight the height reaches.
    void GetCurrentStunt(float height);
    // minHeight of the last (smallest) entry; 0 without entries.
    float GetMinimumHeight() const;
    // Fresh 50 % draws.
    bool CanPerformStunt() const;
    bool CanPerforSlowMo() const;
    // Authoring: stable sort of stunts by minHeight, highest first.
    void SortByHeightInDescendingOrder();

    void PerformStunt();
    void CompleteStunt();

private:
    void HandleSlomo();
    // Value ramps of the time scale on the game clock; they need nothing of the component.
    static void StartSlomo(const Stunt& stunt);
    static void EndSlomo(const Stunt& stunt);
};
