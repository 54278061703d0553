// RidingBot: rides the level as a player would: touches to start, holds, steers with joystick drags along the
// centre-line around obstacles, and moves on after a completion or a crash (--autoplay and tests).
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class BicycleController;

class RidingBot : public engine::Behaviour {
    SPOKES_COMPONENT(RidingBot)
public:
    enum class Phase { Searching, Waiting, Riding, Finished };

    float startDelay = 0.6f; // real seconds between a ready level and the first touch
    float nextDelay = 2.5f;  // real seconds after a completion before Next
    float retryDelay = 1.5f; // real seconds after a failure before Retry
    float lookAhead = 10;    // units ahead on the centre-line the bot aims at
    float steerGain = 0.07f; // joystick deflection per degree of heading error
    float laneWidth = 3.2f;  // sideways step when dodging an obstacle
    bool moveOn = true;      // raise Next / Retry by itself

    // Creates the bot on an object that outlives level loads.
    static RidingBot& Attach();

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    Phase phase() const { return phase_; }
    int completions() const { return completions_; }
    int failures() const { return failures_; }
    // The joystick deflection sent last.
    float steering() const { return lastDx_; }
    // Where the bot thinks it is: distance along the centre-line, and the lane it aims for.
    float alongTrack() const { return along_; }
    float lane() const { return lane_; }

private:
    struct Hazard {
        float along;   // distance along the chain
        float lateral; // right of the centre-line
    };
    void OnComplete(bool canShowCompleteScreen);
    void OnFailed();
    void OnLoaded();
    bool FindBike();
    void ReadTrack();
    void Touch();
    void Steer();
    // Projects a point onto the chain near segment `hint`: segment index, distance along, lateral offset.
    void Project(const engine::Vector3& p, int& segment, float& along, float& lateral) const;
    engine::Vector3 PointAt(float along, engine::Vector3* right) const;
    float ChooseLane(float along, float lateral) const;
    engine::Routine After(float seconds, bool next);

    Phase phase_ = Phase::Searching;
    engine::Ref<BicycleController> bike_;
    std::vector<engine::Vector3> chain_;
    std::vector<float> chainAlong_;
    std::vector<Hazard> hazards_;
    int segment_ = 0;
    float waited_ = 0;
    float lastDx_ = 0;
    float lane_ = 0;
    float along_ = 0;
    int completions_ = 0, failures_ = 0;
};
