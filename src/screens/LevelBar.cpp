// LevelBar: numbers, flags and the highlight of the group of five.
#include "screens/LevelBar.h"

#include <algorithm>
#include <climits>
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
    // Wide arithmetic: the cells after the highest stored level stay at the top instead of wrapping.
    const long long first = static_cast<long long>(levelNo) - levelNo % 5 + 1;
    engine::Log::Debug("screens", std::to_string(currentLevel) + "--" + std::to_string(first));
    for (size_t i = 0; i < levelNumbers.size(); ++i) {
        LevelNumber* cell = levelNumbers[i].Get();
        if (!cell) continue;
        const int val = static_cast<int>(std::min<long long>(first + static_cast<long long>(i), INT_MAX));
        cell->SetLevelNoText(val);
        cell->ShowlevelNoTxt();
        if (val % 5 == 0) cell->ShowFlag();
        if (val == currentLevel) cell->ShowSelected();
    }
}
