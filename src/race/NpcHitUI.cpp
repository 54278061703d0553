// NpcHitUI: shows the level's knock-downs each time the counter is shown.
#include "race/NpcHitUI.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

void NpcHitUI::Visit(engine::FieldVisitor& v) { v("npcText", npcText); }

void NpcHitUI::OnEnable() {
    if (engine::Text* label = npcText.Get())
        label->SetText(std::to_string(Keldrin::Tools::GlobalPrefs::NpcHitCounter()));
}
