// RidingBot: rides the level as a player would: touches to start, holds, steers with joystick drags along the
// centre-line around obstacles, and goes through the screens by pressing their buttons: Next or the claim
// button after a completion, revive or Retry after a crash, and an answer to the boss prompt and the bonus
// offer, each a seeded choice (--autoplay and tests).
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
    float nextDelay = 4.0f;   // real seconds after a completion before Next (the spinner has faded in)
    float retryDelay = 1.5f;  // real seconds after a failure before Retry
    float lookAhead = 10;     // units ahead on the centre-line the bot aims at
    float steerGain = 0.07f;  // joystick deflection per degree of heading error
    float laneWidth = 3.2f;   // sideways step when dodging an obstacle
    float answerDelay = 1.5f; // real seconds the bot looks at a prompt or an offer before it answers
    float bossAcceptChance = 0.5f;
    float bonusAcceptChance = 0.5f;
    float claimChance = 0.4f;  // the claim button (an ad) instead of Next on the complete screen
    float reviveChance = 0.6f; // revive instead of Retry on the fail screen
    float giveUpSeconds = 30;  // real seconds a choice may take (an ad included) before the other button
    // Chance that an attempt at a level ends in a mistake: somewhere in its middle the bot steers off the
    // road, as players do, so crashes, revives and retries happen in a run too.
    float crashChance = 0;
    // A newcomer's first levels: no mistakes and no bonus detours before this many completions.
    int warmUpLevels = 3;
    bool moveOn = true; // press Next / Retry and answer the prompts by itself
    // Before a ride: the skin offer taken or declined, and now and then a look into the shop, where the bot
    // buys what its coins pay for (or, now and then, an item for an ad) and equips something.
    float offerAcceptChance = 0.5f;
    float shopVisitChance = 0.35f;
    float shopAdChance = 0.3f;

    // Paths of the buttons the bot presses (below the interface canvas).
    static constexpr const char* kNextButton = "NextButton";
    static constexpr const char* kClaimButton = "ClaimButton";
    static constexpr const char* kReviveButton = "ReviveButton";
    static constexpr const char* kRetryButton = "RetryButton";
    static constexpr const char* kPlayBossButton = "PlayBossButton";
    static constexpr const char* kNoThanksBossButton = "NoThanksBossButton";
    static constexpr const char* kPlayBonusButton = "PlayBonusButton";
    static constexpr const char* kSkipBonusButton = "SkipBonusButton";
    static constexpr const char* kOfferPanel = "OfferPanel";
    static constexpr const char* kGetOfferButton = "GetOfferButton";
    static constexpr const char* kNoThanksOfferButton = "NoThanksOfferButton";
    static constexpr const char* kShopButton = "ShopButton";
    static constexpr const char* kShopCloseButton = "Shop/CloseButton";

    // Creates the bot on an object that outlives level loads; the seed makes its choices repeat.
    static RidingBot& Attach(uint64_t seed = 0);
    void SetSeed(uint64_t seed) {
        rng_ = seed;
        crashRng_ = seed ^ 0x6a09e667f3bcc908ull; // its own stream: mistakes leave the answers as they were
        shopRng_ = seed ^ 0xbb67ae8584caa73bull;  // and the shop's and offers' own, for the same reason
    }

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
    // Buttons pressed so far, by what they do.
    int claims() const { return claims_; }
    int shopVisits() const { return shopVisits_; }
    int purchases() const { return purchases_; }
    int offersTaken() const { return offersTaken_; }
    int revives() const { return revives_; }
    int retries() const { return retries_; }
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
    static bool DrawFrom(uint64_t& state, float chance, double* value = nullptr);
    bool FindBike();
    void ReadTrack();
    void Touch();
    void Steer();
    // Projects a point onto the chain near segment `hint`: segment index, distance along, lateral offset.
    void Project(const engine::Vector3& p, int& segment, float& along, float& lateral) const;
    engine::Vector3 PointAt(float along, engine::Vector3* right) const;
    float ChooseLane(float along, float lateral) const;
    engine::Routine LeaveComplete(float delay);
    engine::Routine LeaveFail();
    engine::Routine AnswerBossPrompt(bool accept);
    engine::Routine AnswerBonusOffer(bool accept);
    // The skin offer and the shop, between a level's load and the first touch.
    engine::Routine BeforeRide();
    engine::Routine VisitShop(int ticket);
    // Presses a card of the open page, dragging the list until it is in view; false when it never is.
    engine::Routine PressCard(engine::GameObject* card, int ticket, bool* pressed);
    // Presses the button at path once it is there, pressable and on top; false when `seconds` pass first or
    // a new level has loaded.
    static bool TryPress(const char* path);
    bool Shown(const char* path) const;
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
    int claims_ = 0, revives_ = 0, retries_ = 0;
    int shopVisits_ = 0, purchases_ = 0, offersTaken_ = 0;
    bool beforeRide_ = false; // the offer or the shop still to go through before the first touch
    int ticket_ = 0;
    uint64_t rng_ = 0;
    uint64_t crashRng_ = 0x6a09e667f3bcc908ull;
    uint64_t shopRng_ = 0xbb67ae8584caa73bull;
    float crashAt_ = -1; // distance along the centre-line where this attempt's mistake comes; -1 none
    bool attemptDrawn_ = false;
    Answer bossAnswer_ = Answer::None, bonusAnswer_ = Answer::None;
};
