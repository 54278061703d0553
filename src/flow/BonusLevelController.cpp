// BonusLevelController: the gate is shown when LevelNo > 1.
#include "flow/BonusLevelController.h"

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"

// Sets the gate's state once, in Start: level 1 hides it, level 2 shows it; an unset reference is
// skipped.
void BonusLevelController::Visit(engine::FieldVisitor& v) { v("bonusLevelObj", bonusLevelObj); }

void BonusLevelController::Start() {
    if (bonusLevelObj) bonusLevelObj->SetActive(Keldrin::Tools::GlobalPrefs::LevelNo() > 1);
}
