// ScriptedInput: parsing and timed playback of pointer scripts, and the input system's frame step.
#include "platform/render/ScriptedInput.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "platform/core/Application.h"
#include "platform/core/World.h"
#include "platform/render/Display.h"

namespace engine {

namespace {
// Scripted fingers use sources far from real devices.
long long SourceFor(int finger) { return 1000000 + finger; }

// Built on first use and then shared. Parse looks keys up here by exact lower-case spelling, so a
// script can press only the keys in this table.
const std::map<std::string, Key>& KeyNames() {
    static const std::map<std::string, Key> names = {{"escape", Key::Escape},
                                                     {"back", Key::Escape},
                                                     {"return", Key::Return},
                                                     {"space", Key::Space},
                                                     {"backspace", Key::Backspace},
                                                     {"tab", Key::Tab},
                                                     {"left", Key::Left},
                                                     {"right", Key::Right},
                                                     {"up", Key::Up},
                                                     {"down", Key::Down},
                                                     {"f11", Key::F11},
                                                     {"f12", Key::F12}};
    return names;
}
} // namespace

// Steps belong in the list before playback starts: Feed keeps its place as an index, and an
// insertion ahead of that index would shift which step comes next.
ScriptedInput& ScriptedInput::Add(Step s) {
    // Keep time order; equal times keep the order they were written in.
    auto at =
        std::upper_bound(steps_.begin(), steps_.end(), s.time, [](double t, const Step& x) { return t < x.time; });
    steps_.insert(at, s);
    return *this;
}

ScriptedInput& ScriptedInput::Down(double t, Vector2 p, int f) { return Add({Step::Kind::Down, t, p, f}); }
ScriptedInput& ScriptedInput::DragTo(double t, Vector2 p, int f) { return Add({Step::Kind::Drag, t, p, f}); }
// The zero position is a filler; Feed releases the finger at its last known point instead.
ScriptedInput& ScriptedInput::Up(double t, int f) { return Add({Step::Kind::Up, t, {0, 0}, f}); }
// One step stands for the whole press; Feed queues both the down and the up from it.
ScriptedInput& ScriptedInput::KeyPress(double t, Key k) { return Add({Step::Kind::Key, t, {0, 0}, 0, k}); }
ScriptedInput& ScriptedInput::Focus(double t, bool focused) {
    return Add({Step::Kind::Focus, t, {0, 0}, 0, Key::None, focused});
}
ScriptedInput& ScriptedInput::Network(double t, ReachabilityMode mode) {
    Step s{Step::Kind::Network, t, {0, 0}, 0};
    s.network = mode;
    return Add(s);
}

// Steps are added to out as lines are read, so out keeps what it held before, and after a failure
// it also holds the steps of the earlier lines. Blank and comment lines still count towards the
// reported line number.
bool ScriptedInput::Parse(const std::string& text, ScriptedInput& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // Cutting the comment first turns a comment-only line into a blank one, which is then
        // skipped below.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        double t;
        std::string verb;
        if (!(in >> t)) {
            // The \r lets blank lines of a file with Windows line endings pass as blank.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            error = "line " + std::to_string(number) + ": expected a time";
            return false;
        }
        if (t < 0 || !(in >> verb)) {
            error = "line " + std::to_string(number) + ": expected a time >= 0 and an action";
            return false;
        }
        float x = 0, y = 0;
        int finger = 0;
        if (verb == "down" || verb == "drag") {
            if (!(in >> x >> y)) {
                error = "line " + std::to_string(number) + ": " + verb + " needs x and y";
                return false;
            }
            // The finger is optional: "1.5 down 10 20" ends after y, the read fails, and finger 0
            // is used.
            if (!(in >> finger)) finger = 0;
            if (verb == "down")
                out.Down(t, {x, y}, finger);
            else
                out.DragTo(t, {x, y}, finger);
        } else if (verb == "up") {
            if (!(in >> finger)) finger = 0;
            out.Up(t, finger);
        } else if (verb == "key") {
            std::string name;
            in >> name;
            auto it = KeyNames().find(name);
            if (it == KeyNames().end()) {
                error = "line " + std::to_string(number) + ": unknown key '" + name + "'";
                return false;
            }
            out.KeyPress(t, it->second);
        } else if (verb == "focus") {
            std::string what;
            in >> what;
            if (what != "lost" && what != "gained") {
                error = "line " + std::to_string(number) + ": focus needs 'lost' or 'gained'";
                return false;
            }
            out.Focus(t, what == "gained");
        } else if (verb == "network") {
            std::string what;
            in >> what;
            if (what != "online" && what != "offline" && what != "auto") {
                error = "line " + std::to_string(number) + ": network needs 'online', 'offline' or 'auto'";
                return false;
            }
            out.Network(t, what == "online"    ? ReachabilityMode::Online
                           : what == "offline" ? ReachabilityMode::Offline
                                               : ReachabilityMode::Auto);
        } else {
            error = "line " + std::to_string(number) + ": unknown action '" + verb +
                    "' (down, drag, up, key, focus, network)";
            return false;
        }
        if (finger < 0 || finger > 9) {
            error = "line " + std::to_string(number) + ": finger must be 0..9";
            return false;
        }
    }
    return true;
}

// An unseen finger gets an entry at (0, 0). Use the returned reference at once, since a later call
// that adds a finger may move the list's storage.
Vector2& ScriptedInput::LastOf(int finger) {
    for (auto& [k, v] : last_)
        if (k == finger) return v;
    last_.push_back({finger, Vector2(0)});
    return last_.back().second;
}

// Queues one Move per live drag at its point on the straight line between its ends. A drag from x
// 0 at time 1 to x 100 at time 2 gives x 25 for until = 1.25. The clamp holds a drag at its end
// once its time has passed; drags are removed only by Feed.
void ScriptedInput::AdvanceDrags(double until) {
    for (auto& d : drags_) {
        double span = d.t1 - d.t0;
        // Two steps at the same time leave no span to divide by, so the drag jumps straight to its
        // end.
        double k = span <= 0 ? 1 : std::clamp((until - d.t0) / span, 0.0, 1.0);
        Vector2 p = d.p0 + (d.p1 - d.p0) * static_cast<float>(k);
        Input::QueuePointer(PointerEventType::Move, SourceFor(d.finger), p);
        LastOf(d.finger) = p;
    }
}

// Looks ahead for the step that decides what the finger does next, and starts interpolating now if
// it is a Drag. LastOf must already hold the finger's current point, because it becomes the start
// of the line.
void ScriptedInput::StartFollowingDrag(size_t index) {
    const Step& s = steps_[index];
    for (size_t j = index + 1; j < steps_.size(); ++j) {
        // Key and Focus steps carry finger 0 only as a filler, so they must not cut short the
        // search for finger 0.
        if (steps_[j].finger != s.finger || steps_[j].kind == Step::Kind::Key || steps_[j].kind == Step::Kind::Focus)
            continue;
        if (steps_[j].kind == Step::Kind::Drag)
            drags_.push_back({s.finger, s.time, steps_[j].time, LastOf(s.finger), steps_[j].position});
        return;
    }
}

// Plays due steps in time order, so one long frame still yields every event. With a down at 1.0, a
// drag to 1.2 and an up at 1.3, a single Feed(1.5) queues the press, the moves and the release at
// the drag's end.
void ScriptedInput::Feed(double now) {
    while (next_ < steps_.size() && steps_[next_].time <= now) {
        size_t index = next_++;
        const Step& s = steps_[index];
        // Live drags are brought to the step's own time first, so other fingers are where they
        // should be when this event is queued.
        AdvanceDrags(s.time);
        auto removeDrags = [&] {
            drags_.erase(
                std::remove_if(drags_.begin(), drags_.end(), [&](const LiveDrag& d) { return d.finger == s.finger; }),
                drags_.end());
        };
        switch (s.kind) {
        case Step::Kind::Down:
            Input::QueuePointer(PointerEventType::Down, SourceFor(s.finger), s.position);
            LastOf(s.finger) = s.position;
            StartFollowingDrag(index);
            break;
        case Step::Kind::Drag:
            // The segment that led here is finished. Left in the list, it would keep queueing
            // moves to its old end beside the next segment.
            removeDrags();
            // The exact end point is queued whatever the frame times were, so a drag never stops
            // short of its target.
            Input::QueuePointer(PointerEventType::Move, SourceFor(s.finger), s.position);
            LastOf(s.finger) = s.position;
            StartFollowingDrag(index);
            break;
        case Step::Kind::Up:
            removeDrags();
            Input::QueuePointer(PointerEventType::Up, SourceFor(s.finger), LastOf(s.finger));
            break;
        case Step::Kind::Key:
            Input::QueueKey(s.key, true);
            Input::QueueKey(s.key, false);
            break;
        case Step::Kind::Focus:
            Display::QueueFocus(s.focused);
            break;
        case Step::Kind::Network:
            Application::SetReachabilityMode(s.network);
            break;
        }
    }
    // Drags that are still running move on to the present, which gives a step each frame even when
    // no scripted step is due.
    AdvanceDrags(now);
}

// Feeding comes before BeginFrame so that events due now are already queued when Input rolls into
// the new frame.
void InputSystem::OnInput() {
    if (hasScript_) script_.Feed(World::Current().time().unscaledTime);
    Input::BeginFrame();
}

} // namespace engine
