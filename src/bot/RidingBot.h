// RidingBot: rides the level as a player would: touches to start, holds, steers with joystick drags along the
// centre-line around obstacles, answers what the game asks (the boss prompt, the bonus offer) with a seeded
// choice, and moves on after a completion or a crash (--autoplay and tests).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class BicycleController;

class RidingBot : public engine::Behaviour {
    SPOKES_COMPONENT(RidingBot)
public:
    enum class Phase { Searching, Waiting, Riding, Answering, Finished };
    enum class Answer { None, Accepted, Declined };

    float startDelay = 0.6f;  // real seconds between a ready level and the first touch
    float nextDelay = 2.5f;   // real seconds after a completion before Next
    float retryDelay = 1.5f;  // real seconds after a failure before Retry
    float lookAhead = 10;     // units ahead on the centre-line the bot aims at
    float steerGain = 0.07f;  // joystick deflection per degree of heading error
    float laneWidth = 3.2f;   // sideways step when dodging an obstacle
    float answerDelay = 1.5f; // real seconds the bot looks at a prompt or an offer before it answers
    float bossAcceptChance = 0.5f;
    float bonusAcceptChance = 0.5f;
    bool moveOn = true; // raise Next / Retry and answer the boss prompt by itself

    // Creates the bot on an object that outlives level loads; the seed makes its choices repeat.
    static RidingBot& Attach(uint64_t seed = 0);
    void SetSeed(uint64_t seed) { rng_ = seed; }

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    Phase phase() const { return phase_; }
    int completions() const { return completions_; }
    int failures() const { return failures_; }
    // The last answers given.
    Answer bossAnswer() const { return bossAnswer_; }
    Answer bonusAnswer() const { return bonusAnswer_; }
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
    void OnBossPrompt();
    void OnBonusOffer();
    bool Draw(float chance);
    bool FindBike();
    void ReadTrack();
    void Touch();
    void Steer();
    // Projects a point onto the chain near segment `hint`: segment index, distance along, lateral offset.
    void Project(const engine::Vector3& p, int& segment, float& along, float& lateral) const;
    engine::Vector3 PointAt(float along, engine::Vector3* right) const;
    float ChooseLane(float along, float lateral) const;
    engine::Routine After(float seconds, bool next);
    engine::Routine AnswerBossPrompt(bool accept);
    engine::Routine AnswerBonusOffer(bool accept);
    // Each load starts a new level; a wait begun in an older one comes to nothing.
    bool Stale(int ticket) const { return ticket != ticket_; }

    Phase phase_ = Phase::Searching;
    Phase resumePhase_ = Phase::Riding; // the phase an offer interrupted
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
    int ticket_ = 0;
    uint64_t rng_ = 0;
    Answer bossAnswer_ = Answer::None, bonusAnswer_ = Answer::None;
};
