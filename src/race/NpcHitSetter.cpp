// NpcHitSetter: shows the level's knock-downs whenever the screen opens.
#include "race/NpcHitSetter.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/ui/Text.h"

void NpcHitSetter::Awake() { text.Reset(GetComponent<engine::Text>()); }

void NpcHitSetter::OnEnable() {
    if (engine::Text* label = text.Get()) label->SetText(std::to_string(Keldrin::Tools::GlobalPrefs::NpcHitCounter()));
}
