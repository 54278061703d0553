// Input: queued device events become one frame's touches, pointer events and keys.
#include "platform/render/Input.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/Application.h"

namespace engine {

namespace {

using Queued = QueuedInput;

// Turns device events that arrive at any moment into input state that holds still until the next
// BeginFrame or Reset. The queueing functions only append to one shared State; BeginFrame then
// drops finished touches, clears last frame's changes, shows the queue to the tap, applies the
// events in order and rebuilds the touch list. The getters read that result, so an event queued
// after BeginFrame shows up one frame later. Active is the record of one pointer that lives across
// frames.
struct Active {
    int fingerId;
    Vector2 position, frameStart;
    bool began = false, moved = false, ended = false, canceled = false;
};

struct State {
    std::vector<Queued> queue;
    std::map<long long, Active> active; // by device source
    std::vector<Touch> touches;
    std::vector<PointerEvent> events;
    // held lasts across frames, while downs and ups keep only this frame's changes. A key pressed
    // and released within one frame is in both of those and not in held.
    std::set<Key> held, downs, ups;
    std::string text;
    Vector2 mouse{0, 0};
    std::function<void(const std::vector<Queued>&)> tap;
};

// A function-local static is built on first use, so callers do not depend on the order in which
// globals are initialised.
State& S() {
    static State s;
    return s;
}

// With ids 0 and 2 in use this returns 1. A touch that ended this frame still holds its id,
// because its record stays in active until the next BeginFrame.
int LowestFreeFinger(const State& s) {
    for (int id = 0;; ++id) {
        bool used = false;
        for (auto& [src, a] : s.active)
            if (a.fingerId == id) used = true;
        if (!used) return id;
    }
}

void ApplyPointer(State& s, const Queued& q) {
    auto it = s.active.find(q.source);
    if (q.type == PointerEventType::Down) {
        if (it != s.active.end()) return; // a second down from the same source is noise
        // Multi-touch off: only the first finger counts until it lifts.
        if (!Application::MultiTouchEnabled() && !s.active.empty()) return;
        Active a{LowestFreeFinger(s), q.position, q.position};
        a.began = true;
        s.active[q.source] = a;
        s.events.push_back({PointerEventType::Down, a.fingerId, q.position});
        return;
    }
    // Moves and lifts need an accepted down first. This drops a mouse that hovers with no button
    // pressed, and the later events of a finger that was turned away above.
    if (it == s.active.end() || it->second.ended) return;
    Active& a = it->second;
    if (q.type == PointerEventType::Move) {
        if (q.position == a.position) return;
        a.position = q.position;
        a.moved = true;
        s.events.push_back({PointerEventType::Move, a.fingerId, q.position});
        return;
    }
    // A lift may come at a new place with no move before it. Taking the position here lets
    // deltaPosition include that last step; no separate Move event is added.
    if (q.position != a.position) {
        a.position = q.position;
        a.moved = true;
    }
    a.ended = true;
    a.canceled = q.type == PointerEventType::Cancel;
    s.events.push_back({q.type, a.fingerId, q.position});
}

} // namespace

void Input::QueuePointer(PointerEventType type, long long source, Vector2 position) {
    Queued q{Queued::Kind::Pointer};
    q.type = type;
    q.source = source;
    q.position = position;
    S().queue.push_back(std::move(q));
}

void Input::QueueKey(Key key, bool down) {
    Queued q{Queued::Kind::Key};
    q.key = key;
    q.down = down;
    S().queue.push_back(std::move(q));
}

void Input::QueueText(const std::string& utf8) {
    Queued q{Queued::Kind::Text};
    q.text = utf8;
    S().queue.push_back(std::move(q));
}

void Input::Queue(const QueuedInput& event) { S().queue.push_back(event); }
void Input::DiscardQueued() { S().queue.clear(); }
void Input::SetFrameTap(std::function<void(const std::vector<QueuedInput>&)> tap) { S().tap = std::move(tap); }

void Input::BeginFrame() {
    State& s = S();
    // Touches that ended last frame are gone; the rest start the frame stationary.
    for (auto it = s.active.begin(); it != s.active.end();) {
        if (it->second.ended) {
            it = s.active.erase(it);
            continue;
        }
        Active& a = it->second;
        a.began = a.moved = false;
        a.frameStart = a.position;
        ++it;
    }
    s.events.clear();
    s.downs.clear();
    s.ups.clear();
    s.text.clear();
    // The tap runs before any filtering, so it also sees events that are ignored below, such as
    // repeated key downs.
    if (s.tap) s.tap(s.queue);
    std::vector<Queued> queue;
    queue.swap(s.queue);
    for (const Queued& q : queue) {
        switch (q.kind) {
        case Queued::Kind::Pointer:
            ApplyPointer(s, q);
            break;
        case Queued::Kind::Key:
            if (q.down) {
                // insert reports true only for a key that was not held, so a device's auto-repeat
                // does not raise GetKeyDown again.
                if (s.held.insert(q.key).second) s.downs.insert(q.key);
            } else if (s.held.erase(q.key)) {
                s.ups.insert(q.key);
            }
            break;
        case Queued::Kind::Text:
            s.text += q.text;
            break;
        }
    }
    s.touches.clear();
    for (auto& [src, a] : s.active) {
        Touch t;
        t.fingerId = a.fingerId;
        t.position = a.position;
        // Net movement over the frame, not the path: from x = 10 through 15 to 12 gives 2. A touch
        // that began this frame reports zero even if it has already moved.
        t.deltaPosition = a.began ? Vector2(0) : a.position - a.frameStart;
        // The order of the tests decides when several flags are set. A tap that begins and lifts
        // within one frame reads as Ended, and its start is visible only in the pointer events.
        t.phase = a.canceled ? TouchPhase::Canceled
                  : a.ended  ? TouchPhase::Ended
                  : a.began  ? TouchPhase::Began
                  : a.moved  ? TouchPhase::Moved
                             : TouchPhase::Stationary;
        s.touches.push_back(t);
    }
    // The map is ordered by device source, not by finger id. After sorting, the front touch is the
    // lowest finger, which drives the mouse position; with no touches the mouse stays where it
    // last was.
    std::sort(s.touches.begin(), s.touches.end(),
              [](const Touch& x, const Touch& y) { return x.fingerId < y.fingerId; });
    if (!s.touches.empty()) s.mouse = s.touches.front().position;
}

// Clears queued events, touches and held keys without reporting any release. The tap is carried
// over, so a listener stays attached.
void Input::Reset() {
    auto tap = std::move(S().tap);
    S() = State{};
    S().tap = std::move(tap);
}

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// as well.
const Touch& Input::GetTouch(int index) { return S().touches.at(static_cast<size_t>(index)); }
const std::vector<Touch>& Input::touches() { return S().touches; }
const std::vector<PointerEvent>& Input::pointerEvents() { return S().events; }

bool Input::GetMouseButton(int button) {
    if (button != 0) return false;
    // Reads phases, not events, so a tap that starts and ends within one frame gives false here
    // while the down and up queries both give true.
    for (auto& t : S().touches)
        if (t.fingerId == 0 && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

bool Input::GetMouseButtonDown(int button) {
    if (button != 0) return false;
    for (auto& e : S().events)
        if (e.fingerId == 0 && e.type == PointerEventType::Down) return true;
    return false;
}

bool Input::GetMouseButtonUp(int button) {
    if (button != 0) return false;
    for (auto& e : S().events)
        if (e.fingerId == 0 && (e.type == PointerEventType::Up || e.type == PointerEventType::Cancel)) return true;
    return false;
}

Vector2 Input::mousePosition() { return S().mouse; }
bool Input::GetKey(Key key) { return S().held.count(key) != 0; }
bool Input::GetKeyDown(Key key) { return S().downs.count(key) != 0; }
bool Input::GetKeyUp(Key key) { return S().ups.count(key) != 0; }
const std::string& Input::inputString() { return S().text; }

} // namespace engine
