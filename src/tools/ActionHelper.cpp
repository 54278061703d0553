// ActionHelper: the delayed-action routine.
#include "tools/ActionHelper.h"

// Takes the action by value, so the suspended routine keeps its own copy throughout the delay.
engine::Routine ActionHelper::StartAction(std::function<void()> action, float delay) {
    co_await engine::WaitForSeconds(delay);
    if (action) action();
}
