// LevelBar: numbers, flags and the highlight of the group of five.
#include "screens/LevelBar.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "screens/LevelNumber.h"

void LevelBar::Visit(engine::FieldVisitor& v) { v("levelNumbers", levelNumbers); }

void LevelBar::OnEnable() { Refresh(); }

void LevelBar::Refresh() {
    const int levelNo = Keldrin::Tools::GlobalPrefs::LevelNo();
    currentLevel = Keldrin::Tools::PlusOne(levelNo);
    const int first = levelNo - levelNo % 5 + 1;
    engine::Log::Debug("screens", std::to_string(currentLevel) + "--" + std::to_string(first));
    for (size_t i = 0; i < levelNumbers.size(); ++i) {
        LevelNumber* cell = levelNumbers[i].Get();
        if (!cell) continue;
        const int val = first + static_cast<int>(i);
        cell->SetLevelNoText(val);
        cell->ShowlevelNoTxt();
        if (val % 5 == 0) cell->ShowFlag();
        if (val == currentLevel) cell->ShowSelected();
    }
}
