// MultiplierEnabler: reads the level and the tuning record each time the complete screen shows.
#include "screens/MultiplierEnabler.h"

#include "config/RemoteConfig.h"
#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"

using Keldrin::Tools::GlobalPrefs;

// Picks which of two buttons a screen shows, deciding afresh at each enable and switching exactly
// one of them on.
void MultiplierEnabler::Visit(engine::FieldVisitor& v) { v("multiplierBtn", multiplierBtn)("normalBtn", normalBtn); }

bool MultiplierEnabler::MultiplierApplies() {
    // A bonus level skips the level threshold but not the remote switch. With multiplierLevel at
    // 5, level 5 qualifies and level 4 does not.
    return (GlobalPrefs::IsBonusLevel() || GlobalPrefs::LevelNo() >= RemoteConfig::multiplierLevel) &&
           RemoteConfig::enableMultiplier;
}

void MultiplierEnabler::OnEnable() {
    const bool multiplier = MultiplierApplies();
    if (engine::GameObject* b = multiplierBtn.Get()) b->SetActive(multiplier);
    if (engine::GameObject* b = normalBtn.Get()) b->SetActive(!multiplier);
}
