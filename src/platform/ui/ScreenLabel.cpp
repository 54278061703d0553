// ScreenLabel: the per-frame layout of the world's labels against the drawing camera and the interface.
#include "platform/ui/ScreenLabel.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/TextMesh.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"

namespace engine {

namespace {

constexpr float kReferenceHeight = 1920;
constexpr float kEdgeMargin = 8;       // reference pixels kept free along the screen's edges
constexpr float kGap = 6;              // reference pixels between a label and anything else
constexpr float kCoveringShare = 0.4f; // a visible widget this big is a panel over the view: no labels
constexpr float kVisibleAlpha = 0.02f;

bool Overlaps(const Rect& a, const Rect& b, float gap) {
    return a.xMin() < b.xMax() + gap && b.xMin() < a.xMax() + gap && a.yMin() < b.yMax() + gap &&
           b.yMin() < a.yMax() + gap;
}

// The camera whose picture ends up on top of the screen.
Camera* DrawingCamera(std::vector<Camera*>& scratch) {
    auto* rs = World::Current().FindSystem<RenderSystem>();
    if (!rs) return nullptr;
    scratch.clear();
    rs->ActiveCameras(scratch);
    Camera* top = nullptr;
    for (Camera* c : scratch)
        if (!c->targetTexture()) top = c;
    return top;
}

} // namespace

void ScreenLabel::Visit(FieldVisitor& v) {
    v("minHeight", minHeight)("maxHeight", maxHeight)("fadeStart", fadeStart)("fadeEnd", fadeEnd);
    v("group", group)("maxShown", maxShown)("faceCamera", faceCamera);
    if (v.reading() && (minHeight <= 0 || maxHeight < minHeight))
        v.Fail("maxHeight", "needs 0 < minHeight <= maxHeight");
    if (v.reading() && fadeEnd < fadeStart) v.Fail("fadeEnd", "must not be nearer than fadeStart");
}

TextMesh* ScreenLabel::text() const { return GetComponent<TextMesh>(); }

void ScreenLabel::OnEnable() {
    baseScale_ = transform().localScale();
    if (TextMesh* t = text()) baseAlpha_ = t->color.a;
    World::Current().GetSystem<ScreenLabelSystem>().Add(this);
}

void ScreenLabel::OnDisable() {
    if (auto* w = World::CurrentOrNull())
        if (auto* s = w->FindSystem<ScreenLabelSystem>()) s->Remove(this);
    Restore();
}

void ScreenLabel::Show(float fade) {
    shown_ = true;
    fade_ = fade;
    if (TextMesh* t = text()) {
        t->color.a = baseAlpha_ * fade;
        if (!t->enabled()) t->SetEnabled(true);
    }
}

void ScreenLabel::Hide() {
    shown_ = false;
    if (TextMesh* t = text(); t && t->enabled()) t->SetEnabled(false);
}

void ScreenLabel::Restore() {
    transform().SetLocalScale(baseScale_);
    if (TextMesh* t = text()) {
        t->color.a = baseAlpha_;
        if (!t->enabled()) t->SetEnabled(true);
    }
}

void ScreenLabelSystem::Add(ScreenLabel* l) {
    if (std::find(labels_.begin(), labels_.end(), l) == labels_.end()) labels_.push_back(l);
}

void ScreenLabelSystem::Remove(ScreenLabel* l) {
    labels_.erase(std::remove(labels_.begin(), labels_.end(), l), labels_.end());
}

void ScreenLabelSystem::InterfaceRects(int width, int height, std::vector<Rect>& out, bool& covered) {
    covered = false;
    const float screenArea = static_cast<float>(width) * static_cast<float>(height);
    auto* ui = World::Current().FindSystem<UiSystem>();
    if (!ui) return;
    // Only the canvases' own trees, not every object of the world: a level holds thousands.
    for (Canvas* canvas : ui->canvases()) {
        if (!canvas->isActiveAndEnabled()) continue;
        walk_.clear();
        walk_.push_back(&canvas->transform());
        while (!walk_.empty()) {
            Transform* t = walk_.back();
            walk_.pop_back();
            GameObject& go = t->gameObject();
            // The canvas is active in the hierarchy, and only active children are walked.
            if (!go.IsAlive() || !go.activeSelf()) continue;
            // A canvas inside this one has its graphics counted under its own entry.
            if (t != &canvas->transform() && go.GetComponent<Canvas>()) continue;
            graphics_.clear();
            go.GetComponents(graphics_);
            for (Graphic* g : graphics_) {
                if (!g->enabled() || g->effectiveColor().a < kVisibleAlpha) continue;
                Rect r = g->rectTransform().WorldRect();
                if (r.width <= 0 || r.height <= 0) continue;
                if (r.width * r.height > kCoveringShare * screenArea) covered = true;
                out.push_back(r);
            }
            for (Transform* c : t->children())
                walk_.push_back(c);
        }
    }
}

void ScreenLabelSystem::OnAfterLateUpdate() {
    if (labels_.empty()) return;
    // A run that draws nothing (headless, no picture wanted) has no screen to keep labels readable on.
    if (Display::IsOpen() && !Display::HasPixels()) return;
    Camera* cam = DrawingCamera(cameras_);
    // The screen the interface is laid out for; without one, the reference phone.
    int w = Application::ScreenWidth(), h = Application::ScreenHeight();
    if ((w <= 0 || h <= 0) && Display::IsOpen()) w = Display::width(), h = Display::height();
    if (w <= 0 || h <= 0) w = 1080, h = 1920;
    const float px = static_cast<float>(h) / kReferenceHeight;
    std::vector<Rect>& keepOut = keepOut_;
    keepOut.clear();
    bool covered = false;
    if (cam) InterfaceRects(w, h, keepOut, covered);
    for (ScreenLabel* l : labels_)
        l->pending_ = false;
    if (!cam || cam->orthographic || covered) {
        for (ScreenLabel* l : labels_)
            l->Hide();
        return;
    }
    const Transform& eye = cam->transform();
    const float pixelsPerUnit =
        static_cast<float>(h) * 0.5f / std::tan(std::clamp(cam->fieldOfView, 0.01f, 179.0f) * 0.5f * math::kDeg2Rad);

    std::vector<Candidate>& near = near_;
    near.clear();
    for (ScreenLabel* l : labels_) {
        TextMesh* t = l->text();
        if (!t || t->text.empty() || !l->gameObject().activeInHierarchy()) continue;
        const Vector3 p = l->transform().position();
        const Vector3 v = cam->WorldToViewportPoint(p);
        const float distance = glm::distance(p, eye.position());
        if (v.z <= cam->nearClipPlane || distance >= l->fadeEnd) continue;
        near.push_back({l, distance, v.z, {v.x * static_cast<float>(w), v.y * static_cast<float>(h)}, near.size()});
    }
    // Nearest first, ties in registration order (std::sort needs no buffer, unlike a stable sort).
    std::sort(near.begin(), near.end(), [](const Candidate& a, const Candidate& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.order < b.order;
    });

    std::vector<Rect>& placed = placed_;
    placed.clear();
    auto& counts = counts_;
    counts.clear();
    const Rect screen(kEdgeMargin * px, kEdgeMargin * px, static_cast<float>(w) - 2 * kEdgeMargin * px,
                      static_cast<float>(h) - 2 * kEdgeMargin * px);
    for (const Candidate& c : near) {
        ScreenLabel& l = *c.label;
        TextMesh& t = *l.text();
        auto count = std::find_if(counts.begin(), counts.end(), [&](const auto& e) { return *e.first == l.group; });
        if (count == counts.end()) count = counts.insert(counts.end(), {&l.group, 0});
        if (count->second >= l.maxShown) continue;

        // Size: the line as tall as it would be in the world, kept within the readable range.
        Transform& lt = l.transform();
        const float parentScale = lt.parent() ? std::abs(lt.parent()->lossyScale().y) : 1.0f;
        const float worldLine = std::max(t.characterSize * std::abs(l.baseScale_.y) * parentScale, 1e-4f);
        const float natural = worldLine * pixelsPerUnit / c.depth;
        const float line = std::clamp(natural, l.minHeight * px, l.maxHeight * px);
        lt.SetLocalScale(l.baseScale_ * (line / natural));
        if (l.faceCamera) lt.SetRotation(eye.rotation());
        const Vector2 size = t.size() / std::max(t.characterSize, 1e-4f) * line;
        const Rect r(c.at.x - size.x * 0.5f, c.at.y - size.y * 0.5f, size.x, size.y);
        l.rect_ = r;
        l.pixelHeight_ = line;

        bool fits = r.xMin() >= screen.xMin() && r.yMin() >= screen.yMin() && r.xMax() <= screen.xMax() &&
                    r.yMax() <= screen.yMax();
        for (const Rect& o : keepOut)
            fits = fits && !Overlaps(r, o, kGap * px);
        for (const Rect& o : placed)
            fits = fits && !Overlaps(r, o, kGap * px);
        if (!fits) continue;
        const float span = l.fadeEnd - l.fadeStart;
        const float fade = span <= 0 ? 1.0f : std::clamp((l.fadeEnd - c.distance) / span, 0.0f, 1.0f);
        if (fade <= kVisibleAlpha) continue;
        l.pending_ = true;
        l.pendingFade_ = fade;
        placed.push_back(r);
        ++count->second;
    }
    // Only the labels whose state changes are switched on or off.
    for (ScreenLabel* l : labels_)
        if (l->pending_)
            l->Show(l->pendingFade_);
        else
            l->Hide();
}

} // namespace engine
