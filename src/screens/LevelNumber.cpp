// LevelNumber: the cell's three faces.
#include "screens/LevelNumber.h"

#include <string>

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

namespace {
// Switches a level-bar cell between its number, its highlight and its flag by activating or
// deactivating their objects, skipping a reference that is not set.
void Show(const engine::Ref<engine::GameObject>& o, bool on) {
    if (engine::GameObject* g = o.Get()) g->SetActive(on);
}
} // namespace

void LevelNumber::Visit(engine::FieldVisitor& v) { v("levelNoTxt", levelNoTxt)("selected", selected)("flag", flag); }

void LevelNumber::HideAll() {
    Show(levelNoTxt, false);
    Show(selected, false);
    Show(flag, false);
}

// Leaves the cell with no face showing: the text is written while its object is switched off, so
// ShowlevelNoTxt or ShowSelected has to follow.
void LevelNumber::SetLevelNoText(int val) {
    HideAll();
    if (engine::GameObject* g = levelNoTxt.Get())
        if (auto* label = g->GetComponent<engine::Text>()) label->SetText(std::to_string(val));
}

void LevelNumber::ShowlevelNoTxt() { Show(levelNoTxt, true); }
void LevelNumber::ShowSelected() { Show(selected, true); }

void LevelNumber::ShowFlag() {
    HideAll();
    Show(flag, true);
}
