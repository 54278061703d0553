// DisplayCurrentTime: the time left until local midnight ("2h 54m 29s"), refreshed once a second.
#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {
class Text;
}

class DisplayCurrentTime : public engine::Behaviour {
    SPOKES_COMPONENT(DisplayCurrentTime)
public:
    engine::Ref<engine::Text> timeText;

    static std::string TimeLeftText(int hour, int minute, int second);

    void OnEnable() override;
    void Refresh();

private:
    engine::Routine Tick();
};
