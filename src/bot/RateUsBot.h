// RateUsBot: the riding bot's answer to the rate-us panel and the store's review sheet: it looks at
// them a moment, then taps a star drawn from its own seeded generator, as a player would.
#pragma once
#include <cstdint>
#include <random>

#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class RateUsBot : public engine::Behaviour {
    SPOKES_COMPONENT(RateUsBot)
public:
    static constexpr const char* kPanelPath = "/RateUsPanel/Panel";
    static constexpr const char* kStarsPath = "/RateUsPanel/Panel/Card/Stars/Star";
    static constexpr const char* kSheetStarsPath = "/ReviewSheet/Sheet/Body/Form/Stars/Star";
    static constexpr const char* kSheetSubmitPath = "/ReviewSheet/Sheet/Body/Form/Buttons/Submit";

    float answerDelay = 1.5f; // real seconds the bot looks before it taps

    void SetSeed(uint64_t seed) { rng_.seed(seed ^ 0x52617465557342ull); }
    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // The stars given on the panel last (0 before any).
    int rating() const { return rating_; }

private:
    enum class Step { Watching, PanelUp, SheetUp, SheetStar };
    // The panel opens as a level loads: the bot looks for it once, on the frame after.
    void OnLevelLoaded() { lookForPanel_ = true; }

    ScopedSubscription loaded_;
    Step step_ = Step::Watching;
    bool lookForPanel_ = false;
    engine::Ref<engine::GameObject> panel_;
    float waited_ = 0;
    int rating_ = 0;
    std::mt19937_64 rng_{0x52617465557342ull};
};
