// UiSystem: lays out every canvas, routes the frame's pointer events to controls, and draws after the cameras.
#pragma once
#include <map>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/UiDrawList.h"

namespace engine {

class Canvas;
class Graphic;
class InputField;
class Selectable;
class ScreenBatch;
class Transform;

class UiSystem : public EngineSystem {
public:
    UiSystem();
    ~UiSystem() override;
    // After the input system rolls the frame's input, before anything else reads it.
    int Order() const override { return -500; }
    void OnInput() override;

    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    // The enabled canvases, in the order they were enabled.
    const std::vector<Canvas*>& canvases() const { return canvases_; }

    // Lays out every canvas for a screen of that size (the real screen when 0).
    void Rebuild(int screenWidth = 0, int screenHeight = 0);
    // The topmost raycast target under a screen point (after the last rebuild), or null.
    GameObject* Raycast(Vector2 screen) const;
    // Every target under the point, topmost first.
    std::vector<GameObject*> RaycastAll(Vector2 screen) const;

    // The same dispatch real fingers go through (tests and the bot call these directly).
    void PointerDown(int pointerId, Vector2 screen);
    void PointerMove(int pointerId, Vector2 screen);
    void PointerUp(int pointerId, Vector2 screen);
    void PointerCancel(int pointerId);
    // Lets go of every finger now down (something took the screen over): ups and drag ends, no clicks.
    void CancelAllPointers();
    bool IsPointerOverUi(Vector2 screen) const { return Raycast(screen) != nullptr; }

    // Screen pixels a finger must travel before a drag starts (controls may opt out).
    float dragThreshold = 10;

    InputField* focused() const;
    // Moves text focus; the field losing it raises its end-of-edit event.
    void SetFocus(InputField* field);

    // Builds this frame's geometry (the overlay does it just before drawing).
    const UiDrawList& BuildDrawList(int screenWidth = 0, int screenHeight = 0);
    const UiDrawList& drawList() const { return drawList_; }
    void Draw(ScreenBatch& batch);

private:
    struct Element;
    struct WalkState;
    struct Pointer;
    void Walk(Transform& t, WalkState s);
    void ProcessInput();
    void ScreenSize(int& w, int& h) const;

    std::vector<Canvas*> canvases_;
    std::vector<Element> elements_;
    std::map<int, PointerEventData> pointers_;
    Ref<InputField> focused_;
    UiDrawList drawList_;
    // Kept between frames so a steady frame allocates nothing.
    std::vector<Canvas*> canvasOrder_;
    std::vector<Selectable*> selectables_;
    std::vector<Graphic*> graphics_;
    UiMeshBuilder mesh_;
    int overlayId_ = 0;
    bool overlayTried_ = false;
};

} // namespace engine
