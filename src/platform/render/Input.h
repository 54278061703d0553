// Input: the frame's pointer (mouse as one finger, or real touches), keys and typed text.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// Positions are drawable pixels with the origin at the bottom left, y up (viewport order).
struct Touch {
    int fingerId = 0; // lowest free index when the finger went down
    Vector2 position{0, 0};
    Vector2 deltaPosition{0, 0};
    TouchPhase phase = TouchPhase::Began;
};

enum class PointerEventType { Down, Move, Up, Cancel };

struct PointerEvent {
    PointerEventType type = PointerEventType::Down;
    int fingerId = 0;
    Vector2 position{0, 0};
};

enum class Key : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Digit0 = '0',
    Digit1,
    Digit2,
    Digit3,
    Digit4,
    Digit5,
    Digit6,
    Digit7,
    Digit8,
    Digit9,
    A = 'a',
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Delete = 127,
    Left = 256,
    Right,
    Up,
    Down,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

// One device event as it waits for the next frame (what a window, a script or a replay queued).
struct QueuedInput {
    enum class Kind { Pointer, Key, Text } kind = Kind::Pointer;
    PointerEventType type = PointerEventType::Down;
    long long source = 0;
    Vector2 position{0, 0};
    Key key = Key::None;
    bool down = false;
    std::string text;
};

class Input {
public:
    // ---- reading (the interface toolkit reads first; the game hears pointers through it) ----
    static int touchCount();
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches();
    // This frame's pointer events in the order they happened (a quick tap keeps its down and up).
    static const std::vector<PointerEvent>& pointerEvents();
    // The first finger as a mouse: button 0 only.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static Vector2 mousePosition();

    static bool GetKey(Key key);
    static bool GetKeyDown(Key key);
    static bool GetKeyUp(Key key);
    // Text typed this frame (UTF-8), for input fields.
    static const std::string& inputString();
    // Escape on the desktop, the back button on a phone.
    static bool backPressed() { return GetKeyDown(Key::Escape); }

    // ---- feeding (the window's event pump, scripted input, tests) ----
    // source: the device's own id for the pointer (mouse 0, touch fingers their id + 1).
    static void QueuePointer(PointerEventType type, long long source, Vector2 position);
    static void QueueKey(Key key, bool down);
    static void QueueText(const std::string& utf8);
    static void Queue(const QueuedInput& event);
    // Drops what is queued and not yet read (a replay in a window plays its own events, not the mouse's).
    static void DiscardQueued();
    // Hears every frame's queued events just before they become the frame's state (a recording).
    static void SetFrameTap(std::function<void(const std::vector<QueuedInput>&)> tap);
    // Turns the queued events into this frame's state (the input system calls it first thing).
    static void BeginFrame();
    static void Reset();
};

} // namespace engine
