// ActionHelper: a routine that runs an action after a delay of game time.
#pragma once
#include <functional>

#include "platform/core/Routine.h"

class ActionHelper {
public:
    // The caller starts the routine on a behaviour; an empty action is skipped.
    static engine::Routine StartAction(std::function<void()> action, float delay);
};
