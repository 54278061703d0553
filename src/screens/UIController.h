// UIController: which panels of the game's interface are visible. It follows the level's events and the
// views' buttons, credits a completed level's coins when the player leaves the complete screen, and asks the
// advertising manager for interstitials between levels and rewarded ads behind the optional rewards.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "flow/EventChannel.h"
#include "flow/ScopedSubscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/serial/FieldVisitor.h"
#include "screens/View.h"

class UIController : public engine::Behaviour {
    SPOKES_COMPONENT(UIController)
public:
    struct ViewPanel {
        View view = View::Home;
        engine::Ref<engine::GameObject> panel;
        void Visit(engine::FieldVisitor& v);
    };

    static constexpr float kLeaveDelay = 0.5f; // real seconds from a choice to the load
    static constexpr float kTabDelay = 0.1f;   // real seconds from opening the shop to OnTabChanged

    // Scene data.
    std::vector<ViewPanel> views;
    engine::PrefabRef npcHitPrefab;
    engine::Ref<engine::GameObject> skinHolder;
    engine::Ref<engine::GameObject> bossCard;
    engine::Ref<engine::GameObject> shopBtn;

    // Per level: the level was completed, and the one-shot guards of its buttons.
    bool isLevelComplete = false;
    bool hasClickedNext = false, hasClickedRetry = false, hasClickedHideBossPrompt = false;
    bool hasClickedPlayBossLevel = false, hasClickedPlayBonusLevel = false, hasClickedReward = false;

    // Every credit of coins to TotalCash (the amount added), after the store has it.
    static inline EventChannel<void(int)> OnCoinsCredited;

    UIController();
    ~UIController() override;

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;

    void ShowView(View view, bool hideOthers);
    void HideView(View view);
    void HideAllViews();
    engine::GameObject* Panel(View view) const;
    bool IsShown(View view) const;

    // Hub handlers.
    void LevelComplete(bool canShowCompleteScreen);
    void LevelFailed();
    void ResetLevel();
    void ResetBossLevel() { ResetLevel(); }
    void ResetBonusLevel() { ResetLevel(); }
    void RevivePlayer();
    void ShowBossPrompt();
    void ShowNpcHitUI();
    void ViewBonusLevelOffer();
    void HideBossCard();

    // Buttons.
    void Retry();
    void Next();
    void RewardMultiplier();
    void PlayBossLevel();
    void HideBossPrompt();
    void UnlockBossBike();
    void PlayBonusLevel();
    void HideBonusLevelScreen();
    void ViewSetting();
    void HideSetting();
    void ViewShop();
    void HideShop();

    // The reward of the level just completed, from the stored finish multiplier and knock-downs, as the
    // complete screen works it out (with its amounts when the complete panel has one).
    int RewardOfCompletedLevel() const;

private:
    void Credit(int amount);
    // Through an interstitial when the pacing allows, then 0.5 s later the load cover and the raise.
    void Leave(void (*raise)());
    void After(float seconds, std::function<void()> fn);
    void ShowInGame();

    ScopedSubscriptions subscriptions_;
    // Grows at every level load: an answer (an ad's reward) that arrives after the level is gone is dropped.
    int levelTicket_ = 0;
};
