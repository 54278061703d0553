// TrackNoBar: LevelNo less the offset, counted from 1.
#include "screens/TrackNoBar.h"

#include <algorithm>
#include <climits>
#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

void TrackNoBar::Visit(engine::FieldVisitor& v) { v("trackNoTxt", trackNoTxt)("offset", offset); }

int TrackNoBar::TrackNo() const {
    // Counted wide: the highest stored level still shows a number.
    const long long n = static_cast<long long>(Keldrin::Tools::GlobalPrefs::LevelNo()) - offset + 1;
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}

void TrackNoBar::OnEnable() {
    if (engine::Text* t = trackNoTxt.Get()) t->SetText(std::to_string(TrackNo()));
}
