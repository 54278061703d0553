// FinishMuliplierSetter: shows the finish multiplier on the complete screen.
#include "rider/FinishMuliplierSetter.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

using Keldrin::Tools::GlobalPrefs;

// Writes prefix plus the current finish multiplier into its own object's Text whenever it is
// enabled, such as "x3" for 3; without a Text it does nothing.
void FinishMuliplierSetter::Visit(engine::FieldVisitor& v) { v("prefix", prefix); }

void FinishMuliplierSetter::Awake() { multiplierText.Reset(GetComponent<engine::Text>()); }

void FinishMuliplierSetter::OnEnable() {
    if (multiplierText) multiplierText->SetText(prefix + std::to_string(GlobalPrefs::FinishMultiplier()));
}
