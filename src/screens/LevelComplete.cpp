// LevelComplete: reward arithmetic and the completion timeline (all delays in real time).
#include "screens/LevelComplete.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Math.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/tween/TweenSystem.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "screens/CoinsAnim.h"
#include "screens/CurrencyConverter.h"

using Keldrin::Tools::GlobalPrefs;

namespace {
// Runs the level-complete screen: it works out the reward, shows its parts, counts them down with
// flying coins, then counts the total up and fades in the buttons. Each enable starts the
// sequence, and After chains its steps: StartCompletionScene, PlayCoinAnimations, AddTotalAmount.
// The first step stores the part amounts in members and the total in GlobalPrefs, where the later
// steps read them. Every delay and tween started here goes into tweens_, so that disabling or
// restarting the screen can cancel whatever is pending.
void SetAmount(engine::Text* label, float value, CurrencyConverter::Icon icon, const char* lead = "") {
    if (!label) return;
    char buf[64];
    size_t lead_n = 0;
    // At most 8 characters of lead are copied, which leaves Format at least 56 bytes of the
    // buffer.
    while (lead[lead_n] && lead_n < 8)
        buf[lead_n] = lead[lead_n], ++lead_n;
    const size_t n = CurrencyConverter::Format(value, icon, buf + lead_n, sizeof buf - lead_n);
    label->SetText(std::string(buf, lead_n + n));
}
void SetPrefix(engine::Text* label, float value) { SetAmount(label, value, CurrencyConverter::Icon::Before); }
} // namespace

// The position reward counts once, plus once more for each multiplier step above 1, plus the hits.
// A position reward of 100 with multiplier 3 and 4 hits at 10 gives 100 + 200 + 40 = 340.
// Multipliers of 1 or less add nothing.
int LevelComplete::Reward(int finishMultiplier, int npcHits, int positionReward, int perHit) {
    const long long zone = static_cast<long long>(positionReward) * std::max(finishMultiplier - 1, 0);
    const long long hits = static_cast<long long>(npcHits) * perHit;
    // The sum is made in 64 bits and clamped, so a huge reward stops at the int limit instead of
    // wrapping.
    return static_cast<int>(std::clamp<long long>(positionReward + zone + hits, INT_MIN, INT_MAX));
}

int LevelComplete::RewardFor(int finishMultiplier, int npcHits) const {
    return Reward(finishMultiplier, npcHits, positionRewardAmount, npcHitMultiplier);
}

// The count-up lasts longer when there is more to add: 0.25 s for the position alone, up to 1.45 s
// with hits and a multiplier of 2 or more.
float LevelComplete::TotalCountSeconds(int finishMultiplier, int npcHits) {
    return (npcHits > 0 ? 0.85f : 0.25f) + (finishMultiplier >= 2 ? 0.6f : 0.0f);
}

void LevelComplete::Visit(engine::FieldVisitor& v) {
    v("positionRewardAmount", positionRewardAmount)("npcHitMultiplier", npcHitMultiplier);
    v("totalReward", totalReward)("positionReward", positionReward)("multiplierReward", multiplierReward);
    v("npcHitReward", npcHitReward)("prevCurrency", prevCurrency);
    v("positionCoinAnim", positionCoinAnim)("multiplierCoinAnim", multiplierCoinAnim)("npcHitCoinAnim", npcHitCoinAnim);
    v("spinnerGroup", spinnerGroup)("nextBtnGroup", nextBtnGroup)("bossUI", bossUI)("normalUI", normalUI);
    v("coinLoop", coinLoop);
}

void LevelComplete::OnEnable() { StartCompletionScene(); }

void LevelComplete::OnDisable() {
    // Pending steps must not fire on a hidden screen. Stopping the loop here matters too, because
    // a killed count-up may not reach the completion handler that normally stops it.
    for (engine::Tween& t : tweens_)
        t.Kill();
    tweens_.clear();
    if (engine::AudioSource* loop = coinLoop.Get()) loop->Stop();
}

// Schedules the next step in real time, so a changed game time scale does not stretch the
// sequence. The step runs only if the screen object still exists.
void LevelComplete::After(float seconds, void (LevelComplete::*step)()) {
    engine::Ref<LevelComplete> self(this);
    tweens_.push_back(engine::Tweens()
                          .DelayedCall(
                              seconds,
                              [self, step] {
                                  if (LevelComplete* me = self.Get()) (me->*step)();
                              },
                              engine::TimeMode::Real)
                          .SetTarget(*this));
}

void LevelComplete::StartCompletionScene() {
    // Clears the previous run first, or its late steps would mix with the new ones.
    for (engine::Tween& t : tweens_)
        t.Kill();
    tweens_.clear();
    const bool boss = GlobalPrefs::IsBossLevel();
    if (engine::GameObject* o = bossUI.Get()) o->SetActive(boss);
    if (engine::GameObject* o = normalUI.Get()) o->SetActive(!boss);
    SetPrefix(totalReward.Get(), 0);
    SetPrefix(positionReward.Get(), 0);
    SetPrefix(multiplierReward.Get(), 0);
    SetPrefix(npcHitReward.Get(), 0);
    SetPrefix(prevCurrency.Get(), static_cast<float>(GlobalPrefs::TotalCash()));
    // The spinner ignores input until the total has been counted; AddTotalAmount switches it on.
    if (engine::CanvasGroup* g = spinnerGroup.Get()) g->alpha = 0, g->interactable = false;
    if (engine::CanvasGroup* g = nextBtnGroup.Get()) g->alpha = 0; // Next stays pressable while it fades in

    const int fm = GlobalPrefs::FinishMultiplier();
    const int hits = GlobalPrefs::NpcHitCounter();
    // The same terms as in Reward, kept apart because each has its own label and countdown.
    multiplierRewardAmount = positionRewardAmount * std::max(fm - 1, 0);
    npcHitRewardAmount = hits * npcHitMultiplier;
    // Must be stored before AddTotalAmount runs, which takes its end value from here.
    GlobalPrefs::SetTotalLevelReward(RewardFor(fm, hits));
    SetPrefix(positionReward.Get(), static_cast<float>(positionRewardAmount));
    SetPrefix(multiplierReward.Get(), static_cast<float>(multiplierRewardAmount));
    SetPrefix(npcHitReward.Get(), static_cast<float>(npcHitRewardAmount));
    After(kCoinsDelay, &LevelComplete::PlayCoinAnimations);
}

void LevelComplete::PlayCoinAnimations() {
    const int fm = GlobalPrefs::FinishMultiplier();
    // The factors set the share of coins that fly. Multiplier 4 gives 3/6 = 0.5, and 7 or more
    // gives all of them; for hits, 10 or more gives all.
    multiplierFactor = engine::math::Clamp01(static_cast<float>(fm - 1) / 6.0f);
    npcHitFactor = engine::math::Clamp01(static_cast<float>(GlobalPrefs::NpcHitCounter()) / 10.0f);
    PlayPositionAnimation();
    // A multiplier part of 0 or 1 is not animated, and its label keeps the amount.
    if (multiplierRewardAmount > 1) PlayMultiplierAnimation();
    if (npcHitRewardAmount > 0) PlayNpcHitAnimation();
    // This delay runs from the start of the coin animations, not from the opening of the screen.
    After(kTotalDelay, &LevelComplete::AddTotalAmount);
}

void LevelComplete::PlayPositionAnimation() {
    // The position part has no factor of its own and uses half of the coins.
    CountDown(positionReward.Get(), positionCoinAnim.Get(), positionRewardAmount, 0.5f);
}
void LevelComplete::PlayMultiplierAnimation() {
    CountDown(multiplierReward.Get(), multiplierCoinAnim.Get(), multiplierRewardAmount, multiplierFactor);
}
void LevelComplete::PlayNpcHitAnimation() {
    CountDown(npcHitReward.Get(), npcHitCoinAnim.Get(), npcHitRewardAmount, npcHitFactor);
}

// Sends coins off from the label while its number runs down to zero. Without a label neither
// happens; without a usable coin effect the number still counts.
void LevelComplete::CountDown(engine::Text* label, CoinsAnim* anim, int amount, float factor) {
    if (anim && anim->gameObject().activeInHierarchy() && label) anim->Animate(label->transform().position(), factor);
    if (!label) return;
    engine::Ref<engine::Text> ref(label);
    // Starts at the full amount, which the label already shows, so the first text change comes at
    // the next lower integer. The shared pointer keeps this state alive between tween updates.
    auto shown = std::make_shared<int>(amount);
    tweens_.push_back(engine::Tweens()
                          .FromTo<float>(
                              [ref, shown](const float& v) {
                                  const int whole = static_cast<int>(v);
                                  if (whole == *shown) return; // one label change per new integer
                                  *shown = whole;
                                  SetPrefix(ref.Get(), static_cast<float>(whole));
                              },
                              static_cast<float>(amount), 0.0f, kCountSeconds)
                          .SetEase(engine::Ease::Linear)
                          .SetUpdate(engine::TimeMode::Real)
                          .SetTarget(*this));
}

void LevelComplete::AddTotalAmount() {
    const int total = GlobalPrefs::TotalLevelReward();
    const float d = TotalCountSeconds(GlobalPrefs::FinishMultiplier(), GlobalPrefs::NpcHitCounter());
    if (engine::AudioSource* loop = coinLoop.Get()) loop->Play();
    engine::Ref<engine::Text> label(totalReward.Get());
    engine::Ref<LevelComplete> self(this);
    // -1 differs from the first value, 0, so the opening "+0" is written and replaces the plain
    // zero set at the start.
    auto shown = std::make_shared<int>(-1);
    tweens_.push_back(engine::Tweens()
                          .FromTo<float>(
                              [label, shown](const float& v) {
                                  const int whole = static_cast<int>(v);
                                  if (whole == *shown) return;
                                  *shown = whole;
                                  SetAmount(label.Get(), static_cast<float>(whole), CurrencyConverter::Icon::After,
                                            "+");
                              },
                              0.0f, static_cast<float>(total), d)
                          .SetEase(engine::Ease::Linear)
                          .SetUpdate(engine::TimeMode::Real)
                          .SetTarget(*this)
                          .OnComplete([self] {
                              LevelComplete* me = self.Get();
                              if (!me) return;
                              // The sound loops for as long as the total climbs, so it ends with
                              // the count.
                              if (engine::AudioSource* loop = me->coinLoop.Get()) loop->Stop();
                              auto fade = [me](engine::CanvasGroup* g) {
                                  if (!g) return;
                                  engine::Ref<engine::CanvasGroup> gr(g);
                                  // Fades join tweens_ as well, so that OnDisable can cancel them.
                                  me->tweens_.push_back(engine::Tweens()
                                                            .FromTo<float>(
                                                                [gr](const float& a) {
                                                                    if (engine::CanvasGroup* c = gr.Get()) c->alpha = a;
                                                                },
                                                                0.0f, 1.0f, kFadeSeconds)
                                                            .SetUpdate(engine::TimeMode::Real)
                                                            .SetTarget(*me));
                              };
                              // Input is enabled before the fade begins, so the spinner can be
                              // used while it is still appearing.
                              if (engine::CanvasGroup* g = me->spinnerGroup.Get()) g->interactable = true;
                              fade(me->spinnerGroup.Get());
                              fade(me->nextBtnGroup.Get());
                          }));
}
