// UIController: view switching, the level's screen states, and the buttons with their one-shot guards.
#include "screens/UIController.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

#include "ads/AdsManager.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/pool/PoolSystem.h"
#include "platform/tween/TweenSystem.h"
#include "screens/BikeOffer.h"
#include "screens/LevelComplete.h"
#include "screens/Spinner.h"

using Keldrin::Tools::GlobalPrefs;

namespace {
constexpr const char* kUiTag = "screens";

// The names by which scene data selects a view. A panel added to View needs an entry here as well
// as in ViewName.
const std::initializer_list<std::pair<View, const char*>>& ViewNames() {
    // Static, so the array behind the initializer_list lives as long as the list itself; a plain
    // local returned by reference would dangle.
    static const std::initializer_list<std::pair<View, const char*>> names = {{View::Home, "Home"},
                                                                              {View::LevelStart, "LevelStart"},
                                                                              {View::InGame, "InGame"},
                                                                              {View::Complete, "Complete"},
                                                                              {View::Fail, "Fail"},
                                                                              {View::Joystick, "Joystick"},
                                                                              {View::Load, "Load"},
                                                                              {View::Pause, "Pause"},
                                                                              {View::Setting, "Setting"},
                                                                              {View::Rate, "Rate"},
                                                                              {View::Levels, "Levels"},
                                                                              {View::NoInternet, "NoInternet"},
                                                                              {View::Shop, "Shop"},
                                                                              {View::BossOffer, "BossOffer"},
                                                                              {View::BossReward, "BossReward"},
                                                                              {View::BonusLevel, "BonusLevel"}};
    return names;
}

// An empty reference is passed over, so optional objects such as the boss card may stay unwired.
void SetActive(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.Get()) g->SetActive(on);
}
} // namespace

void UIController::ViewPanel::Visit(engine::FieldVisitor& v) {
    v.Enum("view", view, ViewNames());
    v("panel", panel);
}

UIController::UIController() = default;
UIController::~UIController() = default;

void UIController::Visit(engine::FieldVisitor& v) {
    v("views", views)("npcHitPrefab", npcHitPrefab)("skinHolder", skinHolder)("bossCard", bossCard)("shopBtn", shopBtn);
}

void UIController::OnEnable() {
    using EM = EventManager;
    // The set holds these handlers only while the controller is enabled. OnDisable clears them all
    // together, so enabling it again does not make an event run its handler twice. The three load
    // events for normal, boss and bonus levels all end in ResetLevel.
    subscriptions_.Add(EM::OnLevelComplete, {this, &UIController::LevelComplete});
    subscriptions_.Add(EM::OnLevelFailed, {this, &UIController::LevelFailed});
    subscriptions_.Add(EM::OnLevelLoaded, {this, &UIController::ResetLevel});
    subscriptions_.Add(EM::OnBossLevelPromptLoaded, {this, &UIController::ShowBossPrompt});
    subscriptions_.Add(EM::OnBossLevelLoaded, {this, &UIController::ResetBossLevel});
    subscriptions_.Add(EM::OnNpcHit, {this, &UIController::ShowNpcHitUI});
    subscriptions_.Add(EM::OnClickUnlockBossBike, {this, &UIController::HideBossCard});
    subscriptions_.Add(EM::OnShowBonusLevelScreen, {this, &UIController::ViewBonusLevelOffer});
    subscriptions_.Add(EM::OnBonusLevelLoaded, {this, &UIController::ResetBonusLevel});
    subscriptions_.Add(EM::OnReviveBtnClick, {this, &UIController::RevivePlayer});
}

void UIController::OnDisable() { subscriptions_.Clear(); }

// ---- views -----------------------------------------------------------------------------------------------

engine::GameObject* UIController::Panel(View view) const {
    // The first entry for a view wins. If scene data lists a view twice, ShowView and HideView
    // reach only the first panel, while HideAllViews switches off both.
    for (const ViewPanel& p : views)
        if (p.view == view) return p.panel.Get();
    return nullptr;
}

bool UIController::IsShown(View view) const {
    engine::GameObject* p = Panel(view);
    // A view without a panel counts as not shown.
    return p && p->activeSelf();
}

void UIController::ShowView(View view, bool hideOthers) {
    // The time lets a screenshot script find the moment a view came up.
    if (engine::Log::DebugOn()) {
        char at[32];
        std::snprintf(at, sizeof at, " at %.3f s", engine::Time::unscaledTime());
        engine::Log::Debug(kUiTag, std::string(hideOthers ? "only " : "also ") + ViewName(view) + at);
    }
    // The wanted panel is hidden with the rest and then switched on again, even if it was already
    // visible. A view that has no panel leaves the screen empty in this mode.
    if (hideOthers) HideAllViews();
    if (engine::GameObject* p = Panel(view)) p->SetActive(true);
}

void UIController::HideView(View view) {
    if (engine::GameObject* p = Panel(view)) p->SetActive(false);
}

void UIController::HideAllViews() {
    for (const ViewPanel& p : views)
        if (engine::GameObject* g = p.panel.Get()) g->SetActive(false);
}

void UIController::ShowInGame() {
    // InGame must come first, because its call hides everything else; in the other order the
    // joystick would be switched off again.
    ShowView(View::InGame, true);
    ShowView(View::Joystick, false);
}

// ---- level events ----------------------------------------------------------------------------------------

void UIController::ResetLevel() {
    // A rewarded ad asked for at ticket 4 finds 5 once the next level has loaded. The multiplier
    // and the bonus level are then dropped; the boss bike is still granted, but no longer moves
    // the game on.
    ++levelTicket_;
    // The flag lives in the store, so the card comes back at every load until HideBossCard or the
    // bike's unlock clears it.
    SetActive(bossCard, GlobalPrefs::CanShowBossCard());
    isLevelComplete = false;
    // Within this class only a level load reopens the guards, so a spent button stays spent until
    // then.
    hasClickedNext = hasClickedRetry = hasClickedHideBossPrompt = false;
    hasClickedPlayBossLevel = hasClickedPlayBonusLevel = hasClickedReward = false;
    GlobalPrefs::SetNpcHitCounter(0);
    GlobalPrefs::SetFinishMultiplier(0);
    // LevelNo 2 keeps the shop button hidden, 3 shows it.
    SetActive(shopBtn, GlobalPrefs::LevelNo() > 2);
    // The shop goes on and at once off again: its components set themselves up once per level.
    ShowView(View::Shop, true);
    ShowInGame();
}

void UIController::LevelComplete(bool canShowCompleteScreen) {
    isLevelComplete = true;
    // Only the flag is set here; the card itself appears at the next ResetLevel, which reads it.
    if (GlobalPrefs::IsBossLevel()) GlobalPrefs::SetCanShowBossCard(true);
    // Without the complete screen a boss prompt is on its way; the views stay as they are.
    if (canShowCompleteScreen) ShowView(View::Complete, true);
    AdsManager* ads = AdsManager::Instance();
    // Nothing waits for this ad, so no action is passed and one that is not loaded is simply
    // skipped. Leave, by contrast, has to go on whatever the ad does.
    if (ads && ads->IsInterCanBeSeenAfterLastInter() && ads->IsInterstitialAdLoaded())
        ads->CallInterstitial(AdsPlacement::level_complete, nullptr, false);
}

void UIController::LevelFailed() { ShowView(View::Fail, true); }

void UIController::RevivePlayer() {
    // The riding panels are back before the event goes out, so its listeners find them visible.
    ShowInGame();
    EventManager::DoFireClickRevivePlayer();
}

void UIController::ShowBossPrompt() {
    HideAllViews();
    ShowView(View::BossOffer, true);
}

void UIController::ShowNpcHitUI() {
    // The count goes up even when no popup prefab is set, because RewardOfCompletedLevel works
    // from it.
    GlobalPrefs::SetNpcHitCounter(Keldrin::Tools::PlusOne(GlobalPrefs::NpcHitCounter()));
    if (engine::Log::DebugOn()) {
        char line[48];
        std::snprintf(line, sizeof line, "knock-down %d at %.3f s", GlobalPrefs::NpcHitCounter(),
                      engine::Time::unscaledTime());
        engine::Log::Debug(kUiTag, line);
    }
    if (npcHitPrefab.empty()) return;
    engine::GameObject* inGame = Panel(View::InGame);
    // The world's pool for the template: a popup hands itself back to it when its moment is over.
    engine::Pools().Spawn(npcHitPrefab, inGame ? &inGame->transform() : nullptr);
}

void UIController::ViewBonusLevelOffer() { ShowView(View::BonusLevel, true); }

void UIController::HideBossCard() {
    // Clearing the flag matters as much as hiding the object: with the flag left set, the next
    // ResetLevel would show the card again.
    GlobalPrefs::SetCanShowBossCard(false);
    SetActive(bossCard, false);
}

// ---- buttons ---------------------------------------------------------------------------------------------

void UIController::Credit(int amount) {
    // Coins only grow here; a sum past the int range stays at the top.
    const long long sum = static_cast<long long>(GlobalPrefs::TotalCash()) + amount;
    GlobalPrefs::SetTotalCash(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    engine::Log::Info(kUiTag, "credited " + std::to_string(amount) + " coins");
    RaiseEvent(OnCoinsCredited.Snapshot(), amount);
}

void UIController::After(float seconds, std::function<void()> fn) {
    // Real time, so the delay also runs out while the game is paused.
    engine::Tweens().DelayedCall(seconds, std::move(fn), engine::TimeMode::Real).SetTarget(*this);
}

// The common way out of a level for Retry and Next. The function passed as raise fires the event
// that follows the load cover. Callers set their guard first, as nothing in here stops a second
// call from scheduling a second event.
void UIController::Leave(void (*raise)()) {
    // The ad and the delay both outlast this call, so each later step looks the controller up
    // again instead of keeping a bare pointer.
    engine::Ref<UIController> self(this);
    auto load = [self, raise] {
        if (UIController* c = self.Get()) c->ShowView(View::Load, true);
        raise();
    };
    AdsManager* ads = AdsManager::Instance();
    if (ads && ads->IsInterCanBeSeenAfterLastInter()) {
        // Shared, because the callback may run inside CallInterstitial or long after Leave has
        // returned. If it has run inside a call that then answers false, the load is already
        // scheduled, and going on below would raise the event twice.
        auto ran = std::make_shared<bool>(false);
        auto afterAd = [self, load, ran] {
            *ran = true;
            if (UIController* c = self.Get()) c->After(kLeaveDelay, load);
        };
        // Started, or nothing loaded (the action has run): the action leads on. A refused call runs
        // nothing, and the player must still get on.
        if (ads->CallInterstitial(AdsPlacement::level_restart, afterAd, false) || *ran) return;
        engine::Log::Info(kUiTag, "interstitial refused; moving on without it");
    }
    // Without an ad the cover comes up at once and the event follows half a second later. After an
    // ad both come together at the end of the delay.
    ShowView(View::Load, true);
    After(kLeaveDelay, raise);
}

void UIController::Retry() {
    if (hasClickedRetry) return;
    hasClickedRetry = true;
    Leave(&EventManager::DoFireClickRetry);
}

void UIController::Next() {
    if (hasClickedNext) return;
    // Set before the credit: a second press, or a multiplier ad that ends later, finds it set and
    // cannot pay for the level again.
    hasClickedNext = true;
    if (isLevelComplete) EventManager::DoFireClickNextOnCompleteScreen();
    Credit(GlobalPrefs::TotalLevelReward());
    Leave(&EventManager::DoFireClickNext);
}

void UIController::RewardMultiplier() {
    // Next blocks the claim, but a claim does not block Next: while the ad is pending, or after it
    // brought no reward, the player can still leave with the plain reward.
    if (hasClickedReward || hasClickedNext) return;
    hasClickedReward = true;
    if (isLevelComplete) EventManager::DoFireClickClaimOnCompleteScreen();
    // Read at the press, because the spinner goes on updating this shared value as the needle
    // moves; the player gets the segment that was chosen.
    const int m = Spinner::CurrentMultiplier();
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    engine::Ref<UIController> self(this);
    const int ticket = levelTicket_;
    ads->ShowRewardedAd("rv_multiplier_reward", [self, ticket, m](bool success) {
        UIController* c = self.Get();
        if (!success || !c || c->levelTicket_ != ticket || c->hasClickedNext) return;
        // Spent at once: a Next in the half second before the load must not credit the level again.
        c->hasClickedNext = true;
        c->After(kLeaveDelay, [self, m] {
            UIController* c = self.Get();
            if (!c) return;
            // Multiplied wide: a reward of 1,000,000,000 times 3 does not fit an int and is
            // credited as 2,147,483,647, where a plain product would overflow.
            const long long amount = static_cast<long long>(GlobalPrefs::TotalLevelReward()) * m;
            c->Credit(static_cast<int>(std::clamp<long long>(amount, INT_MIN, INT_MAX)));
            c->ShowView(View::Load, true);
            // The event is raised directly, not through Next, so the multiplied amount replaces
            // the plain reward instead of being added to it.
            EventManager::DoFireClickNext();
        });
    });
}

int UIController::RewardOfCompletedLevel() const {
    engine::GameObject* complete = Panel(View::Complete);
    // The argument true includes inactive objects, since the complete panel is hidden while the
    // boss prompt is up. The leading colons name the screen's class; inside this class
    // LevelComplete is the method.
    const ::LevelComplete* screen = complete ? complete->GetComponentInChildren<::LevelComplete>(true) : nullptr;
    return screen ? screen->RewardFor(GlobalPrefs::FinishMultiplier(), GlobalPrefs::NpcHitCounter())
                  : ::LevelComplete::Reward(GlobalPrefs::FinishMultiplier(), GlobalPrefs::NpcHitCounter());
}

void UIController::PlayBossLevel() {
    // The prompt's two buttons exclude each other, so whichever is pressed first decides for this
    // level.
    if (hasClickedPlayBossLevel || hasClickedHideBossPrompt) return;
    hasClickedPlayBossLevel = true;
    // The prompt stands in for the complete screen, which never stored this level's reward.
    const int reward = RewardOfCompletedLevel();
    GlobalPrefs::SetTotalLevelReward(reward);
    Credit(reward);
    ShowView(View::Load, true);
    EventManager::DoFireClickPlayBossLevel();
}

void UIController::HideBossPrompt() {
    if (hasClickedHideBossPrompt || hasClickedPlayBossLevel) return;
    hasClickedHideBossPrompt = true;
    EventManager::DoFireClickHideBossLevelPrompt();
    HideView(View::BossOffer);
    // A prompt closed after a completed level leads to the complete screen, where Next pays the
    // reward; otherwise the ride goes on.
    if (isLevelComplete)
        ShowView(View::Complete, true);
    else
        ShowInGame();
}

void UIController::UnlockBossBike() {
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    engine::Ref<UIController> self(this);
    const int ticket = levelTicket_;
    ads->ShowRewardedAd("rv_unlock_boss_bike", [self, ticket](bool success) {
        if (!success) return;
        if (UIController* c = self.Get())
            c->After(kLeaveDelay, [self, ticket] {
                UIController* c = self.Get();
                if (!c) return;
                // Laid over the current views, which stay as they are, and taken off again as soon
                // as the unlock is done.
                c->ShowView(View::Shop, false); // the shop's components must be active for the unlock
                if (BikeOffer* offer = BikeOffer::Current()) offer->UnlockBossBike();
                c->HideView(View::Shop);
                EventManager::DoFireClickUnlockBossBike();
                // The same two steps as HideBossCard. Repeating them does no harm if the event has
                // already run that handler.
                GlobalPrefs::SetCanShowBossCard(false);
                SetActive(c->bossCard, false);
                // The bike is granted whichever level is on. Only the move to the next level needs
                // the same ticket and an unused Next, so a player who has already gone on is not
                // sent forward twice.
                if (c->levelTicket_ == ticket && c->isLevelComplete && !c->hasClickedNext) {
                    c->hasClickedNext = true;
                    EventManager::DoFireClickNext();
                }
            });
    });
}

// The game the bonus gate paused stays paused until the ad has paid: a full-screen ad does not stop the
// world, and a bicycle left riding under it would finish or crash unseen. Without the reward the offer stays,
// paused, with Skip to ride on.
void UIController::PlayBonusLevel() {
    if (hasClickedPlayBonusLevel) return;
    AdsManager* ads = AdsManager::Instance();
    if (!ads) return;
    engine::Ref<UIController> self(this);
    const int ticket = levelTicket_;
    ads->ShowRewardedAd("rv_bonus_level", [self, ticket](bool success) {
        UIController* c = self.Get();
        if (!success || !c || c->levelTicket_ != ticket || c->hasClickedPlayBonusLevel) return;
        // Set only once the ad has paid, so an attempt without a reward leaves the button usable,
        // while a second success for the same level is turned away above.
        c->hasClickedPlayBonusLevel = true;
        EventManager::DoFireResumeGame();
        c->ShowView(View::Load, true);
        EventManager::DoFireClickPlayBonusLevel();
    });
}

void UIController::HideBonusLevelScreen() {
    // Lifts the pause under which the offer was shown; without it the riding panels would return
    // over a standing game.
    EventManager::DoFireResumeGame();
    ShowInGame();
    EventManager::DoFireClickSkipBonusLevel();
}

void UIController::ViewSetting() {
    ShowView(View::Setting, false);
    // InGame stays visible under the settings; only the touch control goes.
    HideView(View::Joystick);
}

void UIController::HideSetting() {
    HideView(View::Setting);
    // This call hides everything else, so InGame has to be added after it. Closing the settings
    // ends in these two panels, whatever was visible before.
    ShowView(View::Joystick, true);
    ShowView(View::InGame, false);
}

void UIController::ViewShop() {
    ShowView(View::Shop, true);
    // The callback holds no controller and does not look at the shop, so closing the shop within
    // the 0.1 s does not by itself hold the event back.
    After(kTabDelay, [] { EventManager::DoFireTabChanged(); });
    // The holder is not one of the views, so HideAllViews does not reach it; ViewShop and HideShop
    // have to switch it themselves.
    SetActive(skinHolder, true);
}

void UIController::HideShop() {
    HideView(View::Shop);
    ShowView(View::Joystick, true);
    ShowView(View::InGame, false);
    SetActive(skinHolder, false);
}
