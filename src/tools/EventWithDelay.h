// EventWithDelay: named scene actions, each run after its own delay of game time.
#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/UiEvent.h"

namespace Keldrin::Tools {

class EventWithDelay : public engine::Behaviour {
    SPOKES_COMPONENT(EventWithDelay)
public:
    struct vEventWithDelayObject {
        std::string name = "EventName";
        float delay = 0; // game seconds
        engine::UiEvent<> onDoEvent;
        void Visit(engine::FieldVisitor& v);
    };

    bool triggerOnStart = false;
    bool triggerOnEnable = false;
    bool all = false;
    int eventIndex = 0;
    std::vector<vEventWithDelayObject> events;

    void Visit(engine::FieldVisitor& v) override;
    void Start() override;
    void OnEnable() override;
    // Pending runs die with the component's routines.
    void OnDisable() override;

    // Every entry at once, each after its own delay; nothing while disabled.
    virtual void DoEvents();
    // Nothing for an index outside the list.
    virtual void DoEvent(int index);
    // The first entry of that exact name.
    virtual void DoEvent(const std::string& name);

    // Delayed runs started and not yet finished or cancelled.
    int pendingCount() const { return pending_; }

private:
    void Trigger();
    void Run(size_t index);
    engine::Routine DelayedRun(size_t index);
    int pending_ = 0;
};

} // namespace Keldrin::Tools
