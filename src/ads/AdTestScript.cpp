// AdTestScript: binds its buttons while enabled.
#include "ads/AdTestScript.h"

#include "ads/AdsManager.h"
#include "platform/serial/FieldVisitor.h"

// Wires twelve scene-assigned buttons to the ads manager for as long as the script is enabled.
// OnEnable adds one listener per assigned button with this script as its owner, and OnDisable
// walks All() to remove them by that owner, so a button bound but absent from All() would keep its
// listener.
void AdTestScript::Visit(engine::FieldVisitor& v) {
    v("MaxCallRewarded", MaxCallRewarded)("MaxCallInterstitial", MaxCallInterstitial)("MaxCallBanner", MaxCallBanner);
    v("MaxHideBanner", MaxHideBanner)("MaxCallMrec", MaxCallMrec)("CallRewarded", CallRewarded);
    v("CallInterstitial", CallInterstitial)("CallBanner", CallBanner)("HideBanner", HideBanner)("CallMrec", CallMrec);
    v("HideMrec", HideMrec)("MaxHideMrec", MaxHideMrec);
}

std::vector<engine::Ref<engine::Button>*> AdTestScript::All() {
    return {&MaxCallRewarded,  &MaxCallInterstitial, &MaxCallBanner, &MaxHideBanner, &MaxCallMrec, &CallRewarded,
            &CallInterstitial, &CallBanner,          &HideBanner,    &CallMrec,      &HideMrec,    &MaxHideMrec};
}

void AdTestScript::OnEnable() {
    auto bind = [this](engine::Ref<engine::Button>& button, void (AdsManager::*hook)()) {
        if (engine::Button* b = button.Get())
            b->onClick.AddListener(this, [hook] {
                // The manager is looked up at each click, so the script may be enabled before one
                // exists.
                if (AdsManager* m = AdsManager::Instance(); m && hook) (m->*hook)();
            });
    };
    bind(MaxCallRewarded, &AdsManager::ShowRewarded);
    bind(MaxCallInterstitial, &AdsManager::ShowInter);
    bind(MaxCallBanner, &AdsManager::ShowMaxBanner);
    bind(MaxHideBanner, &AdsManager::HideMaxBanner);
    bind(MaxCallMrec, &AdsManager::ShowMrecBanner);
    // A null hook makes the click stop after the lookup.
    for (auto* lookOnly :
         {&CallRewarded, &CallInterstitial, &CallBanner, &HideBanner, &CallMrec, &HideMrec, &MaxHideMrec})
        bind(*lookOnly, nullptr);
}

void AdTestScript::OnDisable() {
    for (auto* button : All())
        if (engine::Button* b = button->Get()) b->onClick.RemoveListenersOf(this);
}
