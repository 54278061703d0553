// UiAutomation: object paths to screen points to the ui system's pointer dispatch.
#include "platform/ui/UiAutomation.h"

#include "platform/core/World.h"
#include "platform/render/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {
// Drives the interface from code by object path. Each action rebuilds the UiSystem first, so that
// positions and hits come from the current layout, and then works with screen points. Press and
// Drag call the pointer handlers at once under their own pointer id, while QueueTap goes through
// the Input queue and is handled later.
bool EndsWithPath(const std::string& full, const std::string& tail) {
    if (tail.size() > full.size()) return false;
    if (full.compare(full.size() - tail.size(), tail.size(), tail) != 0) return false;
    // The tail must begin at a slash: "Panel/Button" fits "/Canvas/Panel/Button" but not
    // "/Canvas/BigPanel/Button".
    return full.size() == tail.size() || full[full.size() - tail.size() - 1] == '/';
}
} // namespace

GameObject* UiAutomation::Find(const std::string& path) {
    if (path.empty()) return nullptr;
    for (auto& o : World::Current().objects()) {
        if (!o || !o->IsAlive() || !o->activeInHierarchy()) continue;
        std::string p = o->Path();
        if (path[0] == '/' ? p == path : (EndsWithPath(p, path) && o->GetComponentInParent<Canvas>())) return o.get();
    }
    return nullptr;
}

Vector2 UiAutomation::ScreenCentre(GameObject& o) {
    if (auto* rt = o.GetComponent<RectTransform>()) {
        Vector3 c[4];
        rt->GetWorldCorners(c);
        // The midpoint of a diagonal is the centre even when the rectangle is rotated.
        return Vector2((c[0] + c[2]) * 0.5f);
    }
    return Vector2(o.transform().position());
}

UiPressResult UiAutomation::Press(GameObject& o) {
    UiPressResult r;
    r.found = o.activeInHierarchy();
    if (!r.found) return r;
    auto& ui = World::Current().GetSystem<UiSystem>();
    ui.Rebuild();
    Vector2 at = ScreenCentre(o);
    GameObject* hit = ui.Raycast(at);
    if (hit) r.hitPath = hit->Path();
    // A hit on a descendant counts, since a button's label may lie over the button. The tap below
    // is sent either way, so a covering control receives it.
    r.reached = hit && (hit == &o || hit->transform().IsChildOf(o.transform()));
    ui.PointerDown(kPointerId, at);
    ui.PointerUp(kPointerId, at);
    return r;
}

UiPressResult UiAutomation::Press(const std::string& path) {
    GameObject* o = Find(path);
    if (!o) return {};
    return Press(*o);
}

bool UiAutomation::QueueTap(const std::string& path) {
    GameObject* o = Find(path);
    if (!o) return false;
    World::Current().GetSystem<UiSystem>().Rebuild();
    Vector2 at = ScreenCentre(*o);
    // Finger 0, because UiSystem::ProcessInput drops other ids when multi-touch is off.
    Input::QueuePointer(PointerEventType::Down, 0, at);
    Input::QueuePointer(PointerEventType::Up, 0, at);
    return true;
}

void UiAutomation::Drag(Vector2 from, Vector2 to, int steps) {
    auto& ui = World::Current().GetSystem<UiSystem>();
    ui.Rebuild();
    ui.PointerDown(kPointerId, from);
    // With 4 steps the moves land at 1/4, 2/4, 3/4 and 4/4 of the way, so the last one is already
    // at the end point.
    for (int i = 1; i <= steps; ++i)
        ui.PointerMove(kPointerId, from + (to - from) * (static_cast<float>(i) / steps));
    ui.PointerUp(kPointerId, to);
}

std::vector<std::string> UiAutomation::PressableControls() {
    auto& ui = World::Current().GetSystem<UiSystem>();
    ui.Rebuild();
    std::vector<std::string> out;
    std::vector<Selectable*> all;
    World::Current().FindObjectsOfType(all);
    for (Selectable* s : all) {
        if (!s->IsInteractable() || !s->isActiveAndEnabled()) continue;
        GameObject* hit = ui.Raycast(ScreenCentre(s->gameObject()));
        if (hit && (hit == &s->gameObject() || hit->transform().IsChildOf(s->transform())))
            out.push_back(s->gameObject().Path());
    }
    return out;
}

} // namespace engine
