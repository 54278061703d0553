// ToolsComponents: the tool library's scene components, and the operations scene actions may call.
#include "tools/ToolsComponents.h"

#include <charconv>

#include "platform/serial/ComponentRegistry.h"
#include "platform/ui/UiEvent.h"
#include "tools/Checkpoints.h"
#include "tools/DeviceComponents.h"
#include "tools/EditingComponents.h"
#include "tools/EventRelays.h"
#include "tools/EventWithDelay.h"
#include "tools/GameEvent.h"
#include "tools/IKControl.h"
#include "tools/LookAt.h"
#include "tools/Movers.h"
#include "tools/RandomVariation.h"
#include "tools/Timer.h"
#include "tools/UIIndicatorPosition.h"

namespace {

// Makes the tool components known to the engine by type, and some of their methods callable by
// type name and method name. ToolAction wraps a typed lambda in the general component-and-text
// signature that UiActions takes, and RegisterToolsComponents uses it after filling the registry.
// Each action gets its argument as text, so any conversion happens in the lambda here.
template <class T, class Fn> void ToolAction(const char* method, Fn fn) {
    // The cast to T is unchecked, so this relies on UiActions passing a component of the type
    // registered under T::kTypeName.
    engine::UiActions::Register(T::kTypeName, method,
                                [fn](engine::Component& c, const std::string& arg) { fn(static_cast<T&>(c), arg); });
}

} // namespace

void RegisterToolsComponents(engine::ComponentRegistry& registry) {
    using namespace Keldrin::Tools;
    using Keldrin::Events::GameEventListener;
    // A component type added to this library needs a line in this list; it needs a ToolAction
    // below as well only if scene actions are to call its methods.
    registry.Register<EventWithDelay>();
    registry.Register<GameEventListener>();
    registry.Register<Timer>();
    registry.Register<CheckpointHandler>();
    registry.Register<Checkpoint>();
    registry.Register<CollisionEventHandler>();
    registry.Register<TriggerEventHandler>();
    registry.Register<DisableAfterTime>();
    registry.Register<OnEnableEvent>();
    registry.Register<OnDisableEvent>();
    registry.Register<LookAtCamera>();
    registry.Register<TargetLookAt>();
    registry.Register<RotateCameraAround>();
    registry.Register<RotateObject>();
    registry.Register<TranslateObject>();
    registry.Register<UVScroller>();
    registry.Register<IKControl>();
    registry.Register<UIIndicatorPosition>();
    registry.Register<RandomGreetingMsg>();
    registry.Register<RandomMatColor>();
    registry.Register<RandomNpc>();
    registry.Register<RandomObj>();
    registry.Register<NeverSleep>();
    registry.Register<AutoQualitySetting>();
    registry.Register<GridGenerator>();
    registry.Register<DebugLogStatus>();
    registry.Register<DoTweenCustomManager>();
    registry.Register<DoTweenRewindOnEnable>();
    registry.Register<DictionaryDuplicate>();

    // The text argument is ignored here, as in the other actions whose lambda leaves it unnamed.
    ToolAction<EventWithDelay>("DoEvents", [](EventWithDelay& e, const std::string&) { e.DoEvents(); });
    // A whole number picks by position, any other text by name.
    ToolAction<EventWithDelay>("DoEvent", [](EventWithDelay& e, const std::string& arg) {
        int index = 0;
        const auto [end, error] = std::from_chars(arg.data(), arg.data() + arg.size(), index);
        // The number must use up the whole text: "12" calls DoEvent(12) and "-1" calls
        // DoEvent(-1), but "12a", " 3", "+3" and a number too large for int go to the overload
        // that takes a name.
        if (!arg.empty() && error == std::errc() && end == arg.data() + arg.size())
            e.DoEvent(index);
        else
            e.DoEvent(arg);
    });
    ToolAction<Timer>("StartTimer", [](Timer& t, const std::string&) { t.StartTimer(); });
    ToolAction<Timer>("StopTimer", [](Timer& t, const std::string&) { t.StopTimer(); });
    ToolAction<Timer>("ResetTimer", [](Timer& t, const std::string&) { t.ResetTimer(); });
    ToolAction<CheckpointHandler>("LoadCheckpoints",
                                  [](CheckpointHandler& h, const std::string&) { h.LoadCheckpoints(); });
    // Only the exact texts "true" and "1" switch the state on; anything else, "True" included,
    // switches it off.
    ToolAction<IKControl>("SetIkState",
                          [](IKControl& k, const std::string& arg) { k.SetIkState(arg == "true" || arg == "1"); });
    ToolAction<GridGenerator>("GenerateGrid", [](GridGenerator& g, const std::string&) { g.GenerateGrid(); });
    ToolAction<GridGenerator>("ClearGrid", [](GridGenerator& g, const std::string&) { g.ClearGrid(); });
    ToolAction<DoTweenCustomManager>("Hide", [](DoTweenCustomManager& d, const std::string&) { d.Hide(); });
}
