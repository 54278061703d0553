// UiAutomation: finds controls by object path and presses them as a finger would (tests and the bot).
#pragma once
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace engine {

class GameObject;

struct UiPressResult {
    bool found = false;   // an active object at that path
    bool reached = false; // the finger landed on it (nothing covered it)
    std::string hitPath;  // what the finger landed on, if anything
    explicit operator bool() const { return reached; }
};

class UiAutomation {
public:
    // "/Canvas/Panel/Button" (from the scene root) or "Panel/Button" (below any canvas); active objects only.
    static GameObject* Find(const std::string& path);
    // Down and up at the centre of the object's rectangle, through the ui system's dispatch, now.
    // Whatever lies on top at that point gets the tap, exactly as with a real finger.
    static UiPressResult Press(const std::string& path);
    static UiPressResult Press(GameObject& object);
    // Queues the same tap as a real pointer for the next frame's input.
    static bool QueueTap(const std::string& path);
    // A drag from one screen point to another in steps, now.
    static void Drag(Vector2 from, Vector2 to, int steps = 8);
    // Paths of the controls that can take a tap right now (interactable and on top at their centre).
    static std::vector<std::string> PressableControls();
    // Screen centre of an object's rectangle.
    static Vector2 ScreenCentre(GameObject& object);

    static constexpr int kPointerId = 90; // apart from real fingers
};

} // namespace engine
