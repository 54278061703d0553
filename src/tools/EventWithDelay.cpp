// EventWithDelay: delayed runs are routines of this component, so disabling it cancels them.
#include "tools/EventWithDelay.h"

#include "platform/serial/FieldVisitor.h"

namespace Keldrin::Tools {

// Runs listed scene actions after their delays, one routine for each run. Start, enable or an
// outside call picks entries by index, by name or all together, and these paths meet in Run, which
// counts the run before its routine begins. The callers check the index first, since the routine
// reads the entry's delay without a check.
void EventWithDelay::vEventWithDelayObject::Visit(engine::FieldVisitor& v) {
    v("name", name)("delay", delay)("onDoEvent", onDoEvent.persistentCalls);
}

void EventWithDelay::Visit(engine::FieldVisitor& v) {
    v("triggerOnStart", triggerOnStart)("triggerOnEnable", triggerOnEnable)("all", all)("eventIndex", eventIndex);
    v("events", events);
}

void EventWithDelay::Trigger() {
    if (all)
        DoEvents();
    else
        DoEvent(eventIndex);
}

void EventWithDelay::Start() {
    if (triggerOnStart) Trigger();
}

void EventWithDelay::OnEnable() {
    if (triggerOnEnable) Trigger();
}

void EventWithDelay::OnDisable() {
    // Stopped routines never reach their own decrement, so the count has to be cleared here.
    StopAllRoutines();
    pending_ = 0;
}

void EventWithDelay::DoEvents() {
    if (!isActiveAndEnabled()) return;
    for (size_t i = 0; i < events.size(); ++i)
        Run(i);
}

void EventWithDelay::DoEvent(int index) {
    if (!isActiveAndEnabled() || index < 0 || static_cast<size_t>(index) >= events.size()) return;
    Run(static_cast<size_t>(index));
}

void EventWithDelay::DoEvent(const std::string& name) {
    if (!isActiveAndEnabled()) return;
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].name == name) {
            Run(i);
            return;
        }
}

void EventWithDelay::Run(size_t index) {
    ++pending_;
    StartRoutine(DelayedRun(index));
}

engine::Routine EventWithDelay::DelayedRun(size_t index) {
    co_await engine::WaitForSeconds(events[index].delay);
    // Lowered before the action runs: if the action disables this component, OnDisable sets the
    // count to 0 and nothing afterwards takes it to -1.
    --pending_;
    // Scene data may have shrunk the list meanwhile.
    if (index < events.size()) events[index].onDoEvent.Invoke();
}

} // namespace Keldrin::Tools
