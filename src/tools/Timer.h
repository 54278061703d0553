// Timer: a countdown shown as mm:ss, with start, tick and completion callbacks.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/UiEvent.h"

namespace engine {
class Text;
}

namespace Keldrin::Tools {

class Timer : public engine::Behaviour {
    SPOKES_COMPONENT(Timer)
public:
    float timeRemaining = 60;
    bool timerIsRunning = false;
    engine::Ref<engine::Text> timerText;
    engine::UiEvent<> timerStart;
    engine::UiEvent<> timerComplete;
    engine::UiEvent<float> timerTick; // the time left

    void Visit(engine::FieldVisitor& v) override;
    void Update() override;

    void StartTimer();
    void StopTimer();
    void ResetTimer();

    // "mm:ss" of the whole seconds: 125.7 -> "02:05".
    static std::string Format(float seconds);
};

} // namespace Keldrin::Tools
