// TrackNoBar: LevelNo less the offset, counted from 1.
#include "screens/TrackNoBar.h"

#include <string>

#include "flow/GlobalPrefs.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

void TrackNoBar::Visit(engine::FieldVisitor& v) { v("trackNoTxt", trackNoTxt)("offset", offset); }

int TrackNoBar::TrackNo() const { return Keldrin::Tools::GlobalPrefs::LevelNo() - offset + 1; }

void TrackNoBar::OnEnable() {
    if (engine::Text* t = trackNoTxt.Get()) t->SetText(std::to_string(TrackNo()));
}
