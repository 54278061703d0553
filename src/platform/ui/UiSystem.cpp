// UiSystem: the canvas walk (layout, groups, masks, draw order), raycasts and pointer event routing.
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Display.h"
#include "platform/render/Input.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ScreenBatch.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace engine {

// Flattens the canvases into a list of elements in draw order, and serves both pointers and
// drawing from it. Rebuild sorts the canvases and Walk descends each object tree, turning
// inherited alpha, blocking, clip and press scale into one element per enabled graphic. Raycasts
// read the list from the back and drawing reads it from the front, so what is drawn last is hit
// first. Hits are tested against the latest walk, which is why OnInput rebuilds before it handles
// events. Each held pointer has a record in pointers_ from PointerDown until PointerUp or
// PointerCancel.
struct UiSystem::Element {
    Ref<Graphic> graphic;
    Matrix4 visual{1}; // press feedback of the controls above, in screen space
    float alpha = 1;
    bool blocks = true;
    bool hasClip = false;
    Rect clip;
    float scaleFactor = 1;
};

// Passed by value down the tree, so what one object changes reaches its descendants but not its
// siblings.
struct UiSystem::WalkState {
    Matrix4 visual{1};
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    bool hasClip = false;
    Rect clip;
    float scaleFactor = 1;
};

UiSystem::UiSystem() = default;

UiSystem::~UiSystem() {
    // The overlay's callback captures this, so it has to go before the system does; the world or
    // the renderer may already be gone.
    if (overlayId_)
        if (auto* w = World::CurrentOrNull())
            if (auto* rs = w->FindSystem<RenderSystem>()) rs->RemoveOverlay(overlayId_);
}

void UiSystem::Add(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}
void UiSystem::Remove(Canvas* c) { std::erase(canvases_, c); }

void UiSystem::ScreenSize(int& w, int& h) const {
    if (w > 0 && h > 0) return;
    w = Application::ScreenWidth(), h = Application::ScreenHeight();
    if ((w <= 0 || h <= 0) && Display::IsOpen()) w = Display::width(), h = Display::height();
}

namespace {
Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Rectangles that don't meet get zero size, not a negative one: 0 to 10 with 20 to 30 gives
    // width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}
} // namespace

void UiSystem::Rebuild(int w, int h) {
    ScreenSize(w, h);
    elements_.clear();
    std::vector<Canvas*>& order = canvasOrder_;
    order.assign(canvases_.begin(), canvases_.end());
    // Creation order breaks ties: a total order, which std::sort keeps without a buffer.
    std::sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder : a->order() < b->order();
    });
    for (Canvas* c : order) {
        if (!c->isActiveAndEnabled()) continue;
        // A canvas inside another canvas is laid out as part of it.
        Transform* p = c->transform().parent();
        if (p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        c->UpdateRoot(w, h);
        WalkState s;
        s.scaleFactor = c->scaleFactor();
        Walk(c->transform(), s);
    }
}

void UiSystem::Walk(Transform& t, WalkState s) {
    GameObject& go = t.gameObject();
    if (!go.activeInHierarchy()) return;
    auto* rt = go.GetComponent<RectTransform>();
    if (rt) rt->Sync();
    if (auto* g = go.GetComponent<CanvasGroup>(); g && g->enabled()) {
        // Nested groups multiply, so 0.5 inside 0.5 draws at 0.25. ignoreParentGroups starts
        // afresh from this group's values, though clip and press scale are still inherited.
        if (g->ignoreParentGroups)
            s.alpha = g->alpha, s.interactable = g->interactable, s.blocks = g->blocksRaycasts;
        else
            s.alpha *= g->alpha, s.interactable = s.interactable && g->interactable,
                                 s.blocks = s.blocks && g->blocksRaycasts;
    }
    // Runs before the children are walked, so they are already placed when their own turn comes.
    if (auto* layout = go.GetComponent<HorizontalLayoutGroup>(); layout && layout->enabled()) layout->Arrange();
    // The kept lists are read before the children are walked, so one pair serves every level.
    std::vector<Selectable*>& selectables = selectables_;
    selectables.clear();
    go.GetComponents(selectables);
    for (Selectable* sel : selectables) {
        sel->SetGroupsAllow(s.interactable);
        sel->RefreshVisual();
        if (rt && sel->isPressed() && sel->IsInteractable() && sel->pressedScale != 1) {
            Vector2 c = rt->WorldRect().center();
            // Scales about the control's centre: with the centre at 100 and a scale of 0.9, a
            // point at 200 moves to 190. The matrix is used for drawing only; RaycastAll doesn't
            // apply it, so the touch area doesn't shrink with the press.
            Matrix4 m = glm::translate(Matrix4(1), Vector3(c, 0));
            m = glm::scale(m, Vector3(sel->pressedScale, sel->pressedScale, 1));
            m = glm::translate(m, Vector3(-c, 0));
            s.visual = s.visual * m;
        }
    }
    if (auto* mask = go.GetComponent<RectMask2D>(); mask && mask->enabled() && rt) {
        Rect r = rt->WorldRect();
        // Set before the graphics are listed, so a mask clips its own object's graphics too, and
        // nested masks narrow each other.
        s.clip = s.hasClip ? Intersect(s.clip, r) : r;
        s.hasClip = true;
    }
    std::vector<Graphic*>& graphics = graphics_;
    graphics.clear();
    go.GetComponents(graphics);
    for (Graphic* g : graphics) {
        if (!g->enabled()) continue;
        // An object's own graphics come before its children's, so children draw over their parent
        // and later siblings over earlier ones.
        elements_.push_back({Ref<Graphic>(g), s.visual, s.alpha, s.blocks, s.hasClip, s.clip, s.scaleFactor});
    }
    for (Transform* child : t.children())
        Walk(*child, s);
}

std::vector<GameObject*> UiSystem::RaycastAll(Vector2 p) const {
    std::vector<GameObject*> hits;
    // Goes backwards through the draw order, topmost first. Graphics are checked again here
    // because a handler may have destroyed or disabled them since the walk.
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it) {
        Graphic* g = it->graphic.Get();
        if (!g || !g->raycastTarget || !it->blocks || !g->isActiveAndEnabled()) continue;
        if (it->hasClip && !it->clip.Contains(p)) continue;
        if (g->Raycast(p)) hits.push_back(&g->gameObject());
    }
    return hits;
}

GameObject* UiSystem::Raycast(Vector2 p) const {
    auto hits = RaycastAll(p);
    return hits.empty() ? nullptr : hits.front();
}

// ---- event routing ------------------------------------------------------------------------

namespace {

// The nearest object from start upwards with an enabled component implementing H.
template <class H> GameObject* FindHandler(GameObject* start) {
    // Climbs from the hit object, so a tap on a label inside a button reaches the button. Disabled
    // components don't count, and the search goes on to the parent.
    for (GameObject* o = start; o;) {
        for (auto& c : o->components())
            if (c && c->IsAlive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) return o;
        Transform* p = o->transform().parent();
        o = p ? &p->gameObject() : nullptr;
    }
    return nullptr;
}

template <class H, class F> void Execute(GameObject* target, F&& fn) {
    if (!target || !target->IsAlive()) return;
    std::vector<Component*> comps;
    // Gathers the handlers before calling them, since one may change the target's component list;
    // the alive test below skips those an earlier handler destroyed.
    for (auto& c : target->components())
        if (c && c->IsAlive() && c->isActiveAndEnabled() && dynamic_cast<H*>(c.get())) comps.push_back(c.get());
    for (Component* c : comps) {
        if (!c->IsAlive()) continue;
        World::Current().Call(*c, "pointer event", [&] { fn(*dynamic_cast<H*>(c)); });
    }
}

} // namespace

void UiSystem::PointerDown(int id, Vector2 p) {
    // A second down on a held id closes the first press, so its control still gets an up.
    if (pointers_.count(id)) PointerCancel(id);
    PointerEventData& e = pointers_[id];
    e.pointerId = id;
    e.position = e.pressPosition = p;
    e.delta = {0, 0};
    e.eligibleForClick = true;
    GameObject* hit = Raycast(p);
    e.rawHit.Reset(hit);
    // Tapping anywhere else ends text entry.
    if (InputField* f = focused()) {
        if (!hit || !(hit == &f->gameObject() || hit->transform().IsChildOf(f->transform()))) SetFocus(nullptr);
    }
    GameObject* press = FindHandler<PointerDownHandler>(hit);
    Execute<PointerDownHandler>(press, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    GameObject* click = FindHandler<PointerClickHandler>(hit);
    // The down handler takes precedence. PointerUp clicks only if this same object is also the
    // nearest click handler under the release.
    e.pointerPress.Reset(press ? press : click);
    GameObject* drag = FindHandler<DragHandler>(hit);
    e.pointerDrag.Reset(drag);
    // Set before the call, so a handler can clear it and have the drag begin on the first move.
    e.useDragThreshold = true;
    Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnInitializePotentialDrag(e); });
}

void UiSystem::PointerMove(int id, Vector2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerEventData& e = it->second;
    e.delta = p - e.position;
    e.position = p;
    GameObject* drag = e.pointerDrag.Get();
    // Distance is measured from the press, not per move: with a threshold of 10, three moves of 4
    // in one direction begin the drag at 12.
    if (drag && !e.dragging && (!e.useDragThreshold || glm::length(p - e.pressPosition) >= dragThreshold)) {
        Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnBeginDrag(e); });
        e.dragging = true;
        // A drag taken by a parent (a scroll view) cancels the press of the control under the finger.
        if (e.pointerPress.Get() && e.pointerPress.Get() != drag) {
            // Sending the up now and clearing the press keeps PointerUp from sending another up or
            // a click.
            Execute<PointerUpHandler>(e.pointerPress.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(e); });
            e.eligibleForClick = false;
            e.pointerPress.Reset();
        }
    }
    // Fetched again because OnBeginDrag may have destroyed or changed the drag object; the first
    // OnDrag follows in the same move.
    if (e.dragging && (drag = e.pointerDrag.Get())) Execute<DragHandler>(drag, [&](DragHandler& h) { h.OnDrag(e); });
}

void UiSystem::PointerUp(int id, Vector2 p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // A release at a new point first counts as a move, so the drag gets its last position.
    if (it->second.position != p) PointerMove(id, p);
    PointerEventData e = it->second; // handlers may start a new press on this id
    pointers_.erase(it);
    GameObject* press = e.pointerPress.Get();
    Execute<PointerUpHandler>(press, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // Looked up again at the release, so sliding off the control before lifting gives no click.
    // Handlers see the up, then the click, then the end of the drag.
    GameObject* over = FindHandler<PointerClickHandler>(Raycast(p));
    if (press && press == over && e.eligibleForClick)
        Execute<PointerClickHandler>(press, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging) Execute<DragHandler>(e.pointerDrag.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
}

// Ends the press as PointerUp does, but with no final move and no click.
void UiSystem::PointerCancel(int id) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    PointerEventData e = it->second;
    pointers_.erase(it);
    Execute<PointerUpHandler>(e.pointerPress.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    if (e.dragging) Execute<DragHandler>(e.pointerDrag.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
}

void UiSystem::CancelAllPointers() {
    // PointerCancel erases from pointers_, so the ids are copied before looping.
    std::vector<int> ids;
    for (auto& [id, data] : pointers_)
        ids.push_back(id);
    for (int id : ids)
        PointerCancel(id);
}

InputField* UiSystem::focused() const { return focused_.Get(); }

void UiSystem::SetFocus(InputField* field) {
    InputField* old = focused_.Get();
    if (old == field) return;
    // Focus changes before onEndEdit runs, so listeners see the new focus and may set it again.
    focused_.Reset(field);
    if (old) old->onEndEdit.Invoke(old->text());
}

void UiSystem::ProcessInput() {
    for (const PointerEvent& pe : Input::pointerEvents()) {
        // One finger only when the game switched multi-touch off.
        if (!Application::MultiTouchEnabled() && pe.fingerId != 0) continue;
        switch (pe.type) {
        case PointerEventType::Down:
            PointerDown(pe.fingerId, pe.position);
            break;
        case PointerEventType::Move:
            PointerMove(pe.fingerId, pe.position);
            break;
        case PointerEventType::Up:
            PointerUp(pe.fingerId, pe.position);
            break;
        case PointerEventType::Cancel:
            PointerCancel(pe.fingerId);
            break;
        }
    }
    // Handled after the pointers, so a tap that moves the focus this frame decides which field
    // gets the typed text.
    if (InputField* f = focused()) {
        if (!Input::inputString().empty()) f->Type(Input::inputString());
        if (Input::GetKeyDown(Key::Backspace)) f->Backspace();
        if (Input::GetKeyDown(Key::Return)) f->Submit();
    }
}

void UiSystem::OnInput() {
    // The flag is set once a renderer is found, so one that appears later is still picked up and
    // the overlay is added just once.
    if (!overlayTried_) {
        // Draw after every camera when a renderer runs; headless worlds have none.
        if (auto* rs = World::Current().FindSystem<RenderSystem>()) {
            overlayId_ = rs->AddOverlay(0, [this](ScreenBatch& b) { Draw(b); });
            overlayTried_ = true;
        }
    }
    Rebuild();
    ProcessInput();
}

// ---- drawing ------------------------------------------------------------------------------

const UiDrawList& UiSystem::BuildDrawList(int w, int h) {
    // Walks again at the drawing size, so changes made after input show in this frame.
    Rebuild(w, h);
    drawList_.Clear();
    UiMeshBuilder& mesh = mesh_;
    for (auto& e : elements_) {
        Graphic* g = e.graphic.Get();
        if (!g || e.alpha <= 0) continue;
        mesh.Clear();
        g->Populate(mesh, UiBuildContext{e.scaleFactor});
        if (mesh.quads.empty()) continue;
        Matrix4 m = e.visual * g->transform().localToWorldMatrix();
        drawList_.Append(mesh, m, e.alpha, e.hasClip ? &e.clip : nullptr);
    }
    return drawList_;
}

void UiSystem::Draw(ScreenBatch& batch) {
    const UiDrawList& list = BuildDrawList(batch.width(), batch.height());
    for (const UiDrawCommand& cmd : list.commands) {
        if (cmd.clipped) {
            ScreenRect r{static_cast<int>(std::floor(cmd.clip.xMin())), static_cast<int>(std::floor(cmd.clip.yMin())),
                         static_cast<int>(std::ceil(cmd.clip.width)), static_cast<int>(std::ceil(cmd.clip.height))};
            batch.PushClip(r);
        }
        for (size_t q = cmd.firstQuad; q < cmd.firstQuad + cmd.quadCount; ++q) {
            const QuadVertex* v = &list.vertices[q * 4];
            Vector2 corners[4], uvs[4];
            for (int i = 0; i < 4; ++i)
                corners[i] = Vector2(v[i].position), uvs[i] = v[i].uv;
            // One colour serves the whole quad, taken from its first corner, with red in the
            // lowest byte: 0xFF0000FF unpacks to opaque red.
            uint32_t c = v[0].color;
            Color color((c & 255) / 255.0f, ((c >> 8) & 255) / 255.0f, ((c >> 16) & 255) / 255.0f,
                        ((c >> 24) & 255) / 255.0f);
            batch.DrawQuad(corners, uvs, cmd.texture, color);
        }
        if (cmd.clipped) batch.PopClip();
    }
}

} // namespace engine
