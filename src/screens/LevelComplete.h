// LevelComplete: the complete screen. It works the level's coin reward out of the finishing reward, the
// finish-line zone and the knock-downs, stores it, and plays the presentation: the three amounts count down
// while coins fly from them to the balance, the total counts up with the coin loop, then the spinner and
// Next fade in.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/tween/Tween.h"

namespace engine {
class Text;
class CanvasGroup;
class AudioSource;
} // namespace engine
class CoinsAnim;

class LevelComplete : public engine::Behaviour {
    SPOKES_COMPONENT(LevelComplete)
public:
    static constexpr float kCoinsDelay = 1.5f; // real seconds from showing to the coins
    static constexpr float kTotalDelay = 0.5f; // from the coins to the total's count
    static constexpr float kCountSeconds = 0.5f;
    static constexpr float kFadeSeconds = 0.5f;

    int positionRewardAmount = 219;
    int npcHitMultiplier = 20;
    // Worked out at each showing.
    int multiplierRewardAmount = 0;
    int npcHitRewardAmount = 0;
    float multiplierFactor = 0, npcHitFactor = 0;

    engine::Ref<engine::Text> totalReward, positionReward, multiplierReward, npcHitReward, prevCurrency;
    engine::Ref<CoinsAnim> positionCoinAnim, multiplierCoinAnim, npcHitCoinAnim;
    engine::Ref<engine::CanvasGroup> spinnerGroup, nextBtnGroup;
    engine::Ref<engine::GameObject> bossUI, normalUI;
    engine::Ref<engine::AudioSource> coinLoop;

    // The reward with the default amounts, and with this screen's.
    static int Reward(int finishMultiplier, int npcHits, int positionReward = 219, int perHit = 20);
    int RewardFor(int finishMultiplier, int npcHits) const;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void StartCompletionScene();
    void PlayPositionAnimation();
    void PlayMultiplierAnimation();
    void PlayNpcHitAnimation();

    // Seconds the total takes to count up for the stored multiplier and knock-downs.
    static float TotalCountSeconds(int finishMultiplier, int npcHits);

private:
    void PlayCoinAnimations();
    void AddTotalAmount();
    void CountDown(engine::Text* label, CoinsAnim* anim, int amount, float factor);
    void After(float seconds, void (LevelComplete::*step)());

    std::vector<engine::Tween> tweens_; // this showing's delays and counts, killed when it hides
};
