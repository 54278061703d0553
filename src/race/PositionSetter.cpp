// PositionSetter: writes the place with its English ordinal suffix.
#include "race/PositionSetter.h"

#include <cstdlib>

#include "flow/EventManager.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

// While the component is enabled, each place sent by the current-position event reaches
// SetPlayerPosition, which turns it into text, with or without the ordinal suffix, and writes it
// to the label.
void PositionSetter::Visit(engine::FieldVisitor& v) {
    v("canAssignSuffix", canAssignSuffix)("positionText", positionText);
}

void PositionSetter::Awake() {
    // An authored reference wins; the label on the same object is only the fallback.
    if (!positionText) positionText.Reset(GetComponent<engine::Text>());
}

void PositionSetter::OnEnable() {
    EventManager::OnToggleCurrentPosition.Subscribe(EventHandler<void(int)>(this, &PositionSetter::SetPlayerPosition));
}

void PositionSetter::OnDisable() {
    EventManager::OnToggleCurrentPosition.Unsubscribe(
        EventHandler<void(int)>(this, &PositionSetter::SetPlayerPosition));
}

std::string PositionSetter::Ordinal(int place) {
    // The sign is dropped because a negative remainder would miss the cases below. 112 gives 12
    // and keeps "th"; 122 gives 22 and ends in "nd".
    const int lastTwo = std::abs(place) % 100;
    const char* suffix = "th";
    // 11, 12 and 13 (also 111, 212, ...) read "th" whatever their last digit.
    if (lastTwo < 11 || lastTwo > 13) {
        switch (lastTwo % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(place) + suffix;
}

void PositionSetter::SetPlayerPosition(int playerPlace) {
    engine::Text* label = positionText.Get();
    if (!label) return;
    label->SetText(canAssignSuffix ? Ordinal(playerPlace) : std::to_string(playerPlace));
}
