// AnalyticsSender: picks the variant from the progress store at the moment of each hub event.
#include "analytics/AnalyticsSender.h"

#include "analytics/AnalyticsManager.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"

using Keldrin::Tools::GlobalPrefs;
using Keldrin::Tools::PlusOne;

namespace {

using LevelOp = void (*)(int);

// Boss first, then bonus, then normal; N is the matching counter + 1.
void SendVariant(LevelOp normal, LevelOp boss, LevelOp bonus) {
    // The boss flag wins if both flags are set. The three kinds count separately: with BossLevelNo
    // at 2 and LevelNo at 14, a boss level is reported as 3, not as 15.
    if (GlobalPrefs::IsBossLevel())
        boss(PlusOne(GlobalPrefs::BossLevelNo()));
    else if (GlobalPrefs::IsBonusLevel())
        bonus(PlusOne(GlobalPrefs::BonusLevelNo()));
    else
        normal(PlusOne(GlobalPrefs::LevelNo()));
}

// The one table of channel and handler pairs, used for both subscribing and unsubscribing, so a
// pair added here is covered in both directions. The handlers are built afresh on each pass, so
// Unsubscribe has to recognise them by object and method, not by identity.
template <class Fn> void ForEachChannel(AnalyticsSender* s, Fn fn) {
    fn(EventManager::OnLevelLoaded, EventHandler<void()>{s, &AnalyticsSender::SendLevelLoadEvent});
    fn(EventManager::OnLevelStarted, EventHandler<void()>{s, &AnalyticsSender::SendLevelStartEvent});
    fn(EventManager::OnLevelFailed, EventHandler<void()>{s, &AnalyticsSender::SendLevelFailEvent});
    fn(EventManager::OnClickRetry, EventHandler<void()>{s, &AnalyticsSender::SendLevelRetryEvent});
    fn(EventManager::OnFinishLineReached, EventHandler<void()>{s, &AnalyticsSender::SendFinishLineEvent});
    fn(EventManager::OnClickNextOnCompleteScreen,
       EventHandler<void()>{s, &AnalyticsSender::SendClickNextOnCompleteEvent});
    fn(EventManager::OnClickClaimOnCompleteScreen,
       EventHandler<void()>{s, &AnalyticsSender::SendClickClaimOnCompleteEvent});
}

} // namespace

void AnalyticsSender::OnEnable() {
    ForEachChannel(this, [](auto& channel, const auto& handler) { channel.Subscribe(handler); });
    // Counts full passes over the table, not single handlers, so that OnDestroy knows how many
    // copies are out there.
    ++subscriptions_;
}

void AnalyticsSender::OnDestroy() {
    // Runs one removal pass per earlier enable: after two enables the count is 2, and two passes
    // bring it to 0. An object that was never enabled skips the loop.
    for (; subscriptions_ > 0; --subscriptions_)
        ForEachChannel(this, [](auto& channel, const auto& handler) { channel.Unsubscribe(handler); });
}

void AnalyticsSender::SendLevelLoadEvent() {
    // The order normal, boss, bonus matters here and in the handlers below. The three pointers
    // have the same type, so a swapped pair would still compile and send the wrong event.
    SendVariant(AnalyticsManager::LogLevelLoadEvent, AnalyticsManager::LogBossLevelLoadEvent,
                AnalyticsManager::LogBonusLevelLoadEvent);
}
void AnalyticsSender::SendLevelStartEvent() {
    SendVariant(AnalyticsManager::LogLevelStartEvent, AnalyticsManager::LogBossLevelStartEvent,
                AnalyticsManager::LogBonusLevelStartEvent);
}
void AnalyticsSender::SendLevelFailEvent() {
    SendVariant(AnalyticsManager::LogLevelFail, AnalyticsManager::LogBossLevelFailEvent,
                AnalyticsManager::LogBonusLevelFailEvent);
}
// A retry is reported under the restart events; the variant is read from the store at the click,
// so the store must still describe the level being retried.
void AnalyticsSender::SendLevelRetryEvent() {
    SendVariant(AnalyticsManager::LogLevelRestartEvent, AnalyticsManager::LogBossLevelRestartEvent,
                AnalyticsManager::LogBonusLevelRestartEvent);
}
void AnalyticsSender::SendFinishLineEvent() {
    SendVariant(AnalyticsManager::LogFinishPointEvent, AnalyticsManager::LogBossFinishPointEvent,
                AnalyticsManager::LogBonusFinishPointEvent);
}
void AnalyticsSender::SendClickNextOnCompleteEvent() {
    SendVariant(AnalyticsManager::LogClickNextOnCompleteScreen, AnalyticsManager::LogClickBossNextOnCompleteScreen,
                AnalyticsManager::LogClickBonusNextOnCompleteScreen);
}
void AnalyticsSender::SendClickClaimOnCompleteEvent() {
    SendVariant(AnalyticsManager::LogClickClaimOnCompleteScreen, AnalyticsManager::LogClickBossClaimOnCompleteScreen,
                AnalyticsManager::LogClickBonusClaimOnCompleteScreen);
}
