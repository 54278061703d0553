// DisplayCurrentTime: the local clock turned into a countdown to midnight.
#include "screens/DisplayCurrentTime.h"

#include "platform/core/Clock.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

// Shows the time left in the day, read afresh from the local clock at each refresh. Counting from
// 23:59:59 avoids borrowing between fields: 21:05:30 gives "2h 54m 29s".
std::string DisplayCurrentTime::TimeLeftText(int hour, int minute, int second) {
    return std::to_string(23 - hour) + "h " + std::to_string(59 - minute) + "m " + std::to_string(59 - second) + "s";
}

void DisplayCurrentTime::OnEnable() {
    timeText.Reset(gameObject().GetComponent<engine::Text>());
    // Tick waits before its first refresh, so the label is filled here.
    Refresh();
    StartRoutine(Tick());
}

void DisplayCurrentTime::Refresh() {
    engine::Text* label = timeText.Get();
    if (!label) return;
    const engine::LocalTime now = engine::Clock::Now();
    label->SetText(TimeLeftText(now.hour, now.minute, now.second));
}

engine::Routine DisplayCurrentTime::Tick() {
    for (;;) {
        // Lateness does not add up, since Refresh reads the clock instead of counting ticks.
        co_await engine::WaitForRealSeconds(1);
        Refresh();
    }
}
