// ScriptedInput: a timed list of pointer downs, drags and ups, played into Input (headless runs, tests).
#pragma once
#include <string>
#include <vector>

#include "platform/core/Application.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/render/Input.h"

namespace engine {

// Times are real seconds of the world's clock (unscaled, so a paused game still gets input);
// positions are drawable pixels, origin bottom left.
class ScriptedInput {
public:
    ScriptedInput& Down(double time, Vector2 position, int finger = 0);
    // Moves from the previous point (at its time) to position, arriving at time, a step each frame.
    ScriptedInput& DragTo(double time, Vector2 position, int finger = 0);
    ScriptedInput& Up(double time, int finger = 0);
    ScriptedInput& Tap(double time, Vector2 position, int finger = 0) {
        return Down(time, position, finger).Up(time + 0.05, finger);
    }
    ScriptedInput& KeyPress(double time, Key key);
    // The window loses or regains focus, through the display's event path (pause and resume notices).
    ScriptedInput& Focus(double time, bool focused);
    // The device's network goes to the mode (what network.reachability sets at start).
    ScriptedInput& Network(double time, ReachabilityMode mode);

    // Lines of "<time> down <x> <y> [finger]", "<time> drag <x> <y> [finger]", "<time> up [finger]",
    // "<time> key <name>", "<time> focus lost|gained", "<time> network online|offline|auto" ('#' starts a
    // comment). False with the line number and reason.
    static bool Parse(const std::string& text, ScriptedInput& out, std::string& error);

    // Queues every event due by now (and the drag positions in between).
    void Feed(double now);
    bool finished() const { return next_ >= steps_.size() && drags_.empty(); }

private:
    struct Step {
        enum class Kind { Down, Drag, Up, Key, Focus, Network } kind;
        double time;
        Vector2 position;
        int finger;
        Key key = Key::None;
        bool focused = true;
        ReachabilityMode network = ReachabilityMode::Auto;
    };
    struct LiveDrag {
        int finger;
        double t0, t1;
        Vector2 p0, p1;
    };
    ScriptedInput& Add(Step s);
    Vector2& LastOf(int finger);
    void AdvanceDrags(double until);
    void StartFollowingDrag(size_t index);
    std::vector<Step> steps_;
    size_t next_ = 0;
    std::vector<LiveDrag> drags_;
    std::vector<std::pair<int, Vector2>> last_; // finger -> last position
};

// Feeds the script (if any) and rolls Input into the new frame, before anything reads it.
class InputSystem : public EngineSystem {
public:
    int Order() const override { return -1000; }
    void OnInput() override;
    void SetScript(ScriptedInput script) {
        script_ = std::move(script);
        hasScript_ = true;
    }
    void ClearScript() { hasScript_ = false; }
    bool scriptFinished() const { return !hasScript_ || script_.finished(); }

private:
    ScriptedInput script_;
    bool hasScript_ = false;
};

} // namespace engine
