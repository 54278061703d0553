// Timer: counts down on game time while running; the frame that finds it at zero completes it.
#include "tools/Timer.h"

#include <cmath>
#include <cstdio>

#include "platform/core/Time.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Text.h"

namespace Keldrin::Tools {

// Counts timeRemaining down while the timer runs and raises events at the start, at each step and
// at the end. StartTimer goes on from the time that is left, so a full new countdown takes
// ResetTimer first and StartTimer after it.
void Timer::Visit(engine::FieldVisitor& v) {
    v("timeRemaining", timeRemaining)("timerIsRunning", timerIsRunning)("timerText", timerText);
    v("timerStart", timerStart.persistentCalls)("timerComplete", timerComplete.persistentCalls);
    v("timerTick", timerTick.persistentCalls);
}

std::string Timer::Format(float seconds) {
    const int whole = static_cast<int>(std::trunc(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", whole / 60, whole % 60);
    return text;
}

void Timer::Update() {
    if (!timerIsRunning) return;
    if (timeRemaining > 0) {
        // The last step may pass zero: 0.01 - 0.016 sends listeners -0.006, which Format truncates
        // to "00:00".
        timeRemaining -= engine::Time::deltaTime();
        timerTick.Invoke(timeRemaining);
        if (auto* text = timerText.Get()) text->SetText(Format(timeRemaining));
    } else {
        // Cleared before the event, so a listener that calls StartTimer keeps the timer running.
        timerIsRunning = false;
        timerComplete.Invoke();
    }
}

void Timer::StartTimer() {
    timerIsRunning = true;
    timerStart.Invoke();
}

void Timer::StopTimer() { timerIsRunning = false; }

void Timer::ResetTimer() {
    timeRemaining = 60;
    timerIsRunning = false;
}

} // namespace Keldrin::Tools
