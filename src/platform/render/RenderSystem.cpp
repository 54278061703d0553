// RenderSystem: per camera: hooks, culling, batching into instanced draws, text and particles; then overlays.
#include "platform/render/RenderSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/ScreenBatch.h"
#include "platform/render/TextMesh.h"

namespace engine {

namespace {

// Draws the cameras of a frame in order, then the overlays, through the active backend. Components
// are registered by raw pointer with Add and must be taken out with Remove before they die, as the
// lists do not own them. OnRender orders the cameras, and RenderCamera takes one through culling,
// batching and drawing, with the CameraView from BeginView carrying what those steps share. The
// working lists live in Impl and are emptied between uses, so their memory serves camera after
// camera. RenderNow runs the same path for a single camera outside the frame.
constexpr float kMinPixels = 0.35f;       // screen radius below which a mesh is not drawn
constexpr float kLowDetailPixels = 28.0f; // and below which round shapes use fewer triangles
constexpr float kMinTextPixels = 2.0f;    // text lines shorter than this are not drawn

// Matrices are indexed column first, so m[0][0], m[1][0], m[2][0], m[3][0] is one row. The fourth
// row of an affine matrix is fixed and is left out. Colour travels with the instance, so renderers
// with different tints can still share a batch.
InstanceData MakeInstance(const Matrix4& m, const Material& mat, Color tint) {
    InstanceData d;
    d.row0 = Vector4(m[0][0], m[1][0], m[2][0], m[3][0]);
    d.row1 = Vector4(m[0][1], m[1][1], m[2][1], m[3][1]);
    d.row2 = Vector4(m[0][2], m[1][2], m[2][2], m[3][2]);
    d.color = Vector4(mat.color.r * tint.r, mat.color.g * tint.g, mat.color.b * tint.b, mat.color.a * tint.a);
    d.emission = Vector4(mat.emission.r, mat.emission.g, mat.emission.b, 0);
    d.uvScaleOffset = Vector4(mat.mainTextureScale, mat.mainTextureOffset);
    return d;
}

// Alpha stays as it is; only the brightness changes.
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// One particle's four corners, facing the camera or spinning or stretched along its flight as its system says.
void AddParticleQuad(std::vector<QuadVertex>& quads, const ParticleSystem& ps, const Matrix4& toWorld,
                     const ParticleSystem::Particle& p, const Vector3& eye, const Vector3& camRight,
                     const Vector3& camUp) {
    const bool local = ps.space == ParticleSpace::Local;
    float life = p.age / p.lifetime;
    // Size moves linearly towards size times endSize: with size 2 and endSize 0.5, a particle at
    // half its life measures 1.5.
    float size = p.size * (1 + (ps.endSize - 1) * life);
    // fadeOut is the last fraction of life spent fading: at 0.25, a particle at life 0.9 has 0.4
    // of its alpha left. Zero turns fading off and must not reach the division.
    float fade = ps.fadeOut > 0 ? std::clamp((1 - life) / ps.fadeOut, 0.0f, 1.0f) : 1;
    Color c = p.color;
    c.a *= fade;
    uint32_t col = PackColor(c);
    Vector3 pos = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
    Vector3 ax, ay;
    if (ps.renderMode == ParticleRenderMode::Stretched) {
        // The zero w keeps the translation of the matrix out of a direction.
        Vector3 vel = local ? Vector3(toWorld * Vector4(p.velocity, 0)) : p.velocity;
        float speed = glm::length(vel);
        // A particle that hardly moves has no usable direction, so it points along the camera's
        // up.
        Vector3 dir = speed > 1e-5f ? vel / speed : camUp;
        // Perpendicular to both the flight and the line of sight, which turns the broad side to
        // the eye. For flight straight at the eye the product vanishes, and camRight steps in.
        Vector3 side = glm::cross(dir, pos - eye);
        float sl = glm::length(side);
        side = sl > 1e-6f ? side / sl : camRight;
        ax = side * size * 0.5f;
        // Size 0.2, speed 10 and stretch 0.05 give a streak 0.7 long; the half is there because
        // the axes run from the centre.
        ay = dir * (size + speed * ps.stretch) * 0.5f;
    } else if (ps.renderMode == ParticleRenderMode::Spinning) {
        // Ignores the camera: the quad starts in the XY plane and turns about the particle's own
        // axis.
        Quaternion q = math::AngleAxis(p.rotation, p.axis);
        ax = q * Vector3(size * 0.5f, 0, 0);
        ay = q * Vector3(0, size * 0.5f, 0);
    } else {
        float a = p.rotation * math::kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
        // Rolls the camera's axes by the rotation in degrees; the two stay perpendicular, so the
        // quad keeps facing the view.
        ax = (camRight * cs + camUp * sn) * size * 0.5f;
        ay = (camUp * cs - camRight * sn) * size * 0.5f;
    }
    // The corners go around the quad, as QuadBatch requires; swapping two of them would fold it.
    quads.push_back({pos - ax - ay, {0, 0}, col});
    quads.push_back({pos - ax + ay, {0, 1}, col});
    quads.push_back({pos + ax + ay, {1, 1}, col});
    quads.push_back({pos + ax - ay, {1, 0}, col});
}

} // namespace

struct RenderSystem::Impl {
    // The first five fields decide which draw an item can join, distance only sorts, and data goes
    // to the backend. The pointers are borrowed from the renderer and its material for one camera
    // pass.
    struct Item {
        const Mesh* mesh;
        const Texture* texture;
        Shading shading;
        BlendMode blend;
        CullMode cull;
        float distance;
        InstanceData data;
    };
    std::vector<Item> opaque, transparent;
    std::vector<InstanceData> instances;
    std::vector<QuadVertex> quads;
    // The index points into texts_ or particles_, so those lists must not change between the sort
    // and the drawing.
    struct Sorted {
        float distance;
        size_t index;
    };
    std::vector<Sorted> order;
    ScreenBatch screen;

    // Must compare whatever DrawItems copies into the batch from its first item; a field left out
    // here would be drawn with the wrong value for the rest of the run.
    static bool SameBatch(const Item& a, const Item& b) {
        return a.mesh == b.mesh && a.texture == b.texture && a.shading == b.shading && a.blend == b.blend &&
               a.cull == b.cull;
    }

    // Reorders whole batches (runs of SameBatch) by their nearest item, keeping each run intact.
    std::vector<Item> scratch;
    // The nearest distance of a run, then its first index and the index just past its last.
    std::vector<std::pair<float, std::pair<size_t, size_t>>> runs;
    void SortBatchesByNearest() {
        runs.clear();
        for (size_t i = 0; i < opaque.size();) {
            size_t j = i;
            while (j < opaque.size() && SameBatch(opaque[i], opaque[j]))
                ++j;
            // The first item is the nearest, because DrawOpaqueMeshes has sorted each batch by
            // distance. Runs at 5, 9 and at 2, 20 therefore come out as 2, 20, 5, 9.
            runs.push_back({opaque[i].distance, {i, j}});
            i = j;
        }
        std::stable_sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        scratch.clear();
        for (auto& r : runs)
            scratch.insert(scratch.end(), opaque.begin() + static_cast<long>(r.second.first),
                           opaque.begin() + static_cast<long>(r.second.second));
        // Swapping keeps both buffers allocated for the next camera.
        opaque.swap(scratch);
    }

    // Consecutive items of one kind become one instanced draw.
    void DrawItems(RenderBackend& backend, const std::vector<Item>& items) {
        // Only neighbours merge, so the order of the list survives: kinds A, A, B, A make three
        // draws.
        for (size_t i = 0; i < items.size();) {
            size_t j = i;
            instances.clear();
            while (j < items.size() && SameBatch(items[i], items[j]))
                instances.push_back(items[j++].data);
            InstanceBatch b;
            b.mesh = items[i].mesh;
            b.texture = items[i].texture;
            b.shading = items[i].shading;
            b.blend = items[i].blend;
            b.cull = items[i].cull;
            // Points into a vector that the next run overwrites, so the data is valid only during
            // the DrawInstances call.
            b.instances = instances.data();
            b.count = instances.size();
            backend.DrawInstances(b);
            i = j;
        }
    }

    // The quads gathered so far become one draw.
    void FlushQuads(RenderBackend& backend, const Texture* texture, BlendMode blend) {
        if (quads.empty()) return;
        QuadBatch b;
        b.texture = texture;
        b.blend = blend;
        b.fog = true;
        b.vertices = quads.data();
        b.quadCount = quads.size() / 4;
        backend.DrawQuads(b);
        // Leaves the list empty for the next atlas or particle system, which append without
        // clearing first.
        quads.clear();
    }
};

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
RenderSystem::~RenderSystem() = default;

// Adding twice has no effect, so nothing is drawn double and one Remove is enough.
template <class T> static void AddUnique(std::vector<T*>& v, T* x) {
    if (std::find(v.begin(), v.end(), x) == v.end()) v.push_back(x);
}
// A pointer that is not listed is ignored. Erasing keeps the order of the rest, which sun()
// depends on.
template <class T> static void RemoveOne(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

void RenderSystem::Add(Camera* c) { AddUnique(cameras_, c); }
void RenderSystem::Remove(Camera* c) { RemoveOne(cameras_, c); }
void RenderSystem::Add(MeshRenderer* r) { AddUnique(renderers_, r); }
void RenderSystem::Remove(MeshRenderer* r) { RemoveOne(renderers_, r); }
void RenderSystem::Add(TextMesh* t) { AddUnique(texts_, t); }
void RenderSystem::Remove(TextMesh* t) { RemoveOne(texts_, t); }
void RenderSystem::Add(ParticleSystem* p) { AddUnique(particles_, p); }
void RenderSystem::Remove(ParticleSystem* p) { RemoveOne(particles_, p); }
void RenderSystem::Add(Light* l) { AddUnique(lights_, l); }
void RenderSystem::Remove(Light* l) { RemoveOne(lights_, l); }

std::vector<Camera*> RenderSystem::ActiveCameras() const {
    std::vector<Camera*> out;
    ActiveCameras(out);
    return out;
}

// Refills the caller's vector, which lets OnRender keep its capacity from frame to frame.
void RenderSystem::ActiveCameras(std::vector<Camera*>& out) const {
    out.clear();
    for (Camera* c : cameras_)
        if (c->isActiveAndEnabled()) out.push_back(c);
    // Enable order breaks ties, so the order is total and std::sort needs no buffer.
    std::sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) {
        return a->depth != b->depth ? a->depth < b->depth : a->order() < b->order();
    });
}

// The first active directional light in registration order wins. Callers must handle null, which
// means no such light is on.
Light* RenderSystem::sun() const {
    for (Light* l : lights_)
        if (l->isActiveAndEnabled() && l->type == LightType::Directional) return l;
    return nullptr;
}

// Lower orders run first, and equal orders run in the order they were added. The returned id is
// what RemoveOverlay takes.
int RenderSystem::AddOverlay(int order, Overlay overlay) {
    int id = nextOverlay_++;
    overlays_.push_back({id, order, std::move(overlay)});
    std::stable_sort(overlays_.begin(), overlays_.end(),
                     [](const auto& a, const auto& b) { return a.order < b.order; });
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    overlays_.erase(std::remove_if(overlays_.begin(), overlays_.end(), [id](const auto& o) { return o.id == id; }),
                    overlays_.end());
}

void RenderSystem::RunHooks(Camera& camera, bool before) {
    for (auto& c : camera.gameObject().components()) {
        if (!c || !c->IsAlive() || !c->enabled()) continue;
        // The listener is an interface apart from the component base, so a component is asked at
        // run time whether it has it.
        auto* l = dynamic_cast<CameraRenderListener*>(c.get());
        if (!l) continue;
        World::Current().Call(*c, before ? "OnPreRender" : "OnPostRender", [&] {
            if (before)
                l->OnPreRender(camera);
            else
                l->OnPostRender(camera);
        });
    }
}

void RenderSystem::OnRender() {
    RenderBackend* backend = ActiveRenderBackend();
    std::vector<Camera*>& active = frameCameras_;
    ActiveCameras(active);
    // Cameras that draw into textures go first, so the screen cameras can show their results
    // (an insertion pass keeps both groups in depth order without a buffer).
    for (size_t i = 1; i < active.size(); ++i)
        for (size_t j = i; j > 0 && active[j]->targetTexture() && !active[j - 1]->targetTexture(); --j)
            std::swap(active[j], active[j - 1]);
    // At least one pixel each way, so the sizes derived from these never reach zero.
    const int w = std::max(Display::width(), 1), h = std::max(Display::height(), 1);
    lastHadCamera_ = false;
    // The first screen camera usually clears the frame itself.
    bool cleared = false;
    for (Camera* c : active)
        if (!c->targetTexture()) {
            // Only the first screen camera counts, as later ones draw over its result. If it keeps
            // the colour, or there is no screen camera, BeginFrame is told to clear.
            cleared = c->clearFlags == CameraClearFlags::Skybox || c->clearFlags == CameraClearFlags::SolidColor;
            break;
        }
    if (backend) backend->BeginFrame(w, h, !cleared);
    for (Camera* c : active) {
        // Hooks enclose the drawing, so a listener can change RenderSettings before BeginView
        // reads them and put them back afterwards. They run even without a backend.
        RunHooks(*c, true);
        if (backend) RenderCamera(*backend, *c, w, h);
        RunHooks(*c, false);
        if (!c->targetTexture()) lastHadCamera_ = true;
    }
    // Without a backend nothing would show the overlays: the interface is laid out by its own
    // system every frame, its drawing is left out.
    if (backend) DrawOverlays(*backend, w, h);
    if (backend) {
        // The frame is finished before its counts are taken, so they cover the cameras and
        // overlays together, and the swap comes last.
        backend->EndFrame();
        stats_ = backend->TakeStats();
        if (ShouldPresent()) Display::Present();
    }
}

// Holds back the first frames until a screen camera has drawn; once a frame has been presented,
// the answer stays true as long as that count is above zero. With a limit of 3, a scene without a
// camera would first show on the fourth call.
bool RenderSystem::ShouldPresent() {
    if (Display::framesPresented() > 0 || lastHadCamera_) return true;
    return ++heldFrames_ > kMaxHeldFrames; // a scene without any camera is shown all the same
}

void RenderSystem::DrawOverlays(RenderBackend& backend, int width, int height) {
    impl_->screen.Begin(width, height);
    for (auto& o : overlays_) {
        // Caught for each overlay, so one that throws does not keep the others from running or the
        // batch from being flushed.
        try {
            o.fn(impl_->screen);
        } catch (const std::exception& e) {
            Log::Error("render", std::string("overlay failed: ") + e.what());
        }
    }
    impl_->screen.Flush(backend);
}

// Draws a texture camera at once, outside OnRender, and returns false without running hooks when
// there is no backend or target.
bool RenderSystem::RenderNow(Camera& camera) {
    RenderBackend* backend = ActiveRenderBackend();
    if (!backend || !camera.targetTexture()) return false;
    RunHooks(camera, true);
    // The display size is only a filler here, since BeginView takes the size of the target.
    RenderCamera(*backend, camera, Display::width(), Display::height());
    RunHooks(camera, false);
    // Takes the counts of this draw and drops them; stats_ keeps those of the last full frame.
    backend->TakeStats();
    return true;
}

// What every step of one camera's drawing needs to know about its view.
struct RenderSystem::CameraView {
    // Six planes facing inwards, taken from the rows of projection times view, so they apply
    // directly to world positions.
    struct Frustum {
        Vector4 planes[6];
        explicit Frustum(const Matrix4& m) {
            auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
            Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
            // A visible point has x between -w and w in clip space; x >= -w means that its product
            // with r3 + r0 is not negative. The other five follow in the same way.
            Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
            for (int i = 0; i < 6; ++i) {
                // Dividing by the length of the normal turns the product in Sees into a distance
                // in world units, comparable with a radius.
                float len = glm::length(Vector3(p[i]));
                planes[i] = len > 0 ? p[i] / len : p[i];
            }
        }
        // Rejects a sphere only when it lies wholly behind one plane. Near a corner of the view, a
        // sphere outside may still pass, which costs a draw but loses nothing visible.
        bool Sees(const Vector3& c, float r) const {
            for (const auto& p : planes)
                if (glm::dot(Vector3(p), c) + p.w < -r) return false;
            return true;
        }
    };

    // BeginView fills these members by position, so their order and its initialiser must change
    // together.
    Camera& camera;
    Vector3 eye;
    Frustum frustum;
    int mask;
    float pixelScale; // pixels per world unit at distance 1 (perspective) or anywhere (orthographic)
    Light* light;
    std::shared_ptr<Material> sky; // null unless the camera clears to the skybox and there is one

    // Perspective divides by the depth along the view direction, not by the straight distance. The
    // floor gives things beside or behind the eye a huge radius, so they are not dropped as too
    // small.
    float ScreenRadius(const Vector3& c, float r) const {
        return camera.orthographic ? r * pixelScale
                                   : r * pixelScale / std::max(glm::dot(c - eye, camera.transform().forward()), 1e-3f);
    }
};

// Opaque meshes come first to fill the depth that later steps are tested against, and blended
// things follow the sky because they need the finished background. CollectMeshes must run before
// both mesh steps, which draw from its lists.
void RenderSystem::RenderCamera(RenderBackend& backend, Camera& cam, int frameWidth, int frameHeight) {
    const CameraView view = BeginView(backend, cam, frameWidth, frameHeight);
    CollectMeshes(view);
    DrawOpaqueMeshes(backend);
    DrawSky(backend, view);
    DrawTransparentMeshes(backend);
    DrawTexts(backend, view);
    DrawParticles(backend, view);
    backend.EndView();
}

RenderSystem::CameraView RenderSystem::BeginView(RenderBackend& backend, Camera& cam, int frameWidth, int frameHeight) {
    ViewSetup v;
    v.target = cam.targetTexture().get();
    v.width = v.target ? v.target->width() : frameWidth;
    v.height = v.target ? v.target->height() : frameHeight;
    v.view = cam.worldToCameraMatrix();
    v.projection = cam.projectionMatrix();
    const Vector3 eye = cam.transform().position();
    v.cameraPosition = eye;
    v.clearColor = cam.clearFlags == CameraClearFlags::Skybox || cam.clearFlags == CameraClearFlags::SolidColor;
    v.clearDepth = cam.clearFlags != CameraClearFlags::Nothing;
    v.background = cam.backgroundColor;
    v.fog = RenderSettings::fog();
    v.fogMode = RenderSettings::fogMode();
    v.fogColor = RenderSettings::fogColor();
    v.fogStart = RenderSettings::fogStartDistance();
    v.fogEnd = RenderSettings::fogEndDistance();
    v.fogDensity = RenderSettings::fogDensity();
    v.ambientSky = RenderSettings::ambientSkyColor();
    v.ambientGround = RenderSettings::ambientGroundColor();
    // Without a light, the black default colour in ViewSetup remains and only the ambient light
    // counts.
    Light* light = sun();
    if (light) {
        v.lightDirection = light->direction();
        v.lightColor = Scale(light->color, light->intensity);
    }
    auto sky = cam.clearFlags == CameraClearFlags::Skybox ? RenderSettings::skybox() : nullptr;
    if (sky) v.background = sky->GetColor("_SkyHorizon", cam.backgroundColor);
    backend.BeginView(v);

    // Half the height divided by half the visible extent at distance 1: 1080 pixels and a 60
    // degree field give about 935, so radius 1 at depth 10 covers some 94 pixels. In orthographic
    // views size 5 gives 108 at any depth. The clamps keep the divisor above zero and the angle
    // short of 180 degrees.
    const float pixelScale = cam.orthographic
                                 ? static_cast<float>(v.height) * 0.5f / std::max(cam.orthographicSize, 1e-4f)
                                 : static_cast<float>(v.height) * 0.5f /
                                       std::tan(std::clamp(cam.fieldOfView, 0.01f, 179.0f) * 0.5f * math::kDeg2Rad);
    return CameraView{cam,   eye,           CameraView::Frustum(v.projection * v.view), cam.cullingMask, pixelScale,
                      light, std::move(sky)};
}

void RenderSystem::CollectMeshes(const CameraView& view) {
    Impl& im = *impl_;
    im.opaque.clear();
    im.transparent.clear();
    for (MeshRenderer* r : renderers_) {
        // The cheap tests come first, before bounds are fetched and checked against six planes.
        if (!r->mesh() || !math::InMask(view.mask, r->gameObject().layer())) continue;
        Vector3 c = r->worldCenter();
        if (!view.frustum.Sees(c, r->worldRadius())) continue;
        // Sub-pixel things are skipped; small round things use their low-detail mesh.
        float px = view.ScreenRadius(c, r->worldRadius());
        if (px < kMinPixels) continue;
        const Mesh* mesh = r->mesh().get();
        // A mesh without a low-detail version keeps its full one however small it appears.
        if (mesh->lowDetail && px < kLowDetailPixels) mesh = mesh->lowDetail.get();
        const Material& mat = r->sharedMaterial() ? *r->sharedMaterial() : *Material::Default();
        Impl::Item it{mesh,
                      mat.mainTexture.get(),
                      mat.shading,
                      mat.blend,
                      mat.cull,
                      0,
                      MakeInstance(r->localToWorld(), mat, r->tint)};
        // By centre: a huge ground plane then draws after the track that covers it.
        it.distance = glm::length(c - view.eye);
        // Anything that is not opaque depends on draw order and goes to the list sorted far to
        // near.
        if (mat.blend == BlendMode::Opaque)
            im.opaque.push_back(it);
        else
            im.transparent.push_back(it);
    }
}

// Batches nearest first and each batch front to back, so hidden pixels fail the depth test early.
void RenderSystem::DrawOpaqueMeshes(RenderBackend& backend) {
    Impl& im = *impl_;
    // Comparing addresses only brings equal meshes and textures together; which comes first has no
    // meaning. Blend is left out because this list holds opaque items only. Distance must stay the
    // last key, as SortBatchesByNearest takes the first item of a run for its nearest.
    std::sort(im.opaque.begin(), im.opaque.end(), [](const Impl::Item& a, const Impl::Item& b) {
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.texture != b.texture) return a.texture < b.texture;
        if (a.shading != b.shading) return a.shading < b.shading;
        if (a.cull != b.cull) return a.cull < b.cull;
        return a.distance < b.distance;
    });
    im.SortBatchesByNearest();
    im.DrawItems(backend, im.opaque);
}

// The sky goes in after the opaque meshes, so it only shades the pixels they left uncovered.
void RenderSystem::DrawSky(RenderBackend& backend, const CameraView& view) {
    // Null also when the camera clears in another way; its background is then already in place.
    if (!view.sky) return;
    SkyParams s;
    s.top = view.sky->GetColor("_SkyTop");
    s.horizon = view.sky->GetColor("_SkyHorizon");
    s.bottom = view.sky->GetColor("_SkyBottom");
    s.exposure = view.sky->GetFloat("_Exposure", 1);
    if (view.light) {
        s.sunDirection = view.light->direction();
        s.sunColor = Scale(view.light->color, view.light->intensity);
    }
    backend.DrawSky(s);
}

// Far to near, over what is already drawn.
void RenderSystem::DrawTransparentMeshes(RenderBackend& backend) {
    Impl& im = *impl_;
    // Blending needs strict distance order, so items are not grouped by kind. The stable sort
    // keeps equal distances in registration order, so they do not swap from frame to frame.
    std::stable_sort(im.transparent.begin(), im.transparent.end(),
                     [](const Impl::Item& a, const Impl::Item& b) { return a.distance > b.distance; });
    im.DrawItems(backend, im.transparent);
}

// Text, far to near, one run per atlas.
void RenderSystem::DrawTexts(RenderBackend& backend, const CameraView& view) {
    Impl& im = *impl_;
    im.order.clear();
    for (size_t i = 0; i < texts_.size(); ++i) {
        TextMesh* t = texts_[i];
        if (t->text.empty() || !math::InMask(view.mask, t->gameObject().layer())) continue;
        Vector3 p = t->transform().position();
        Vector3 s = t->transform().lossyScale();
        // Uses the whole diagonal, not half, so a text box that starts at the position is still
        // covered. The largest scale is taken, with abs for mirrored objects.
        float r = (glm::length(t->size()) + 0.01f) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        // The pixel test looks at the height of a line, not at the radius: at scale 1, size 0.5 at
        // depth 300 with a pixel scale of 935 is about 1.6 pixels and is skipped.
        if (!view.frustum.Sees(p, r) || view.ScreenRadius(p, t->characterSize * std::abs(s.y)) < kMinTextPixels)
            continue;
        im.order.push_back({glm::length(p - view.eye), i});
    }
    std::stable_sort(im.order.begin(), im.order.end(),
                     [](const auto& a, const auto& b) { return a.distance > b.distance; });
    im.quads.clear();
    const Texture* atlas = nullptr;
    for (auto& o : im.order) {
        TextMesh* t = texts_[o.index];
        const auto& font = t->font();
        if (!font) continue;
        // Quads gathered so far belong to the old atlas and must go out before the switch; on the
        // first text the list is empty and the flush does nothing. Keeping the distance order
        // means that atlases A, B, A take three draws.
        if (font->atlas().get() != atlas) {
            im.FlushQuads(backend, atlas, BlendMode::Transparent);
            atlas = font->atlas().get();
        }
        const Matrix4 m = t->transform().localToWorldMatrix();
        const uint32_t col = PackColor(t->color);
        for (const auto& q : t->LocalQuads()) {
            // Glyph quads lie in the plane z = 0 of the text; w = 1 applies the position as well.
            auto at = [&](float x, float y) { return Vector3(m * Vector4(x, y, 0, 1)); };
            im.quads.push_back({at(q.min.x, q.min.y), {q.uvMin.x, q.uvMin.y}, col});
            im.quads.push_back({at(q.min.x, q.max.y), {q.uvMin.x, q.uvMax.y}, col});
            im.quads.push_back({at(q.max.x, q.max.y), {q.uvMax.x, q.uvMax.y}, col});
            im.quads.push_back({at(q.max.x, q.min.y), {q.uvMax.x, q.uvMin.y}, col});
        }
    }
    // The loop flushes only when the atlas changes, so the last run is still waiting here.
    im.FlushQuads(backend, atlas, BlendMode::Transparent);
}

// Particles, system by system, far to near.
void RenderSystem::DrawParticles(RenderBackend& backend, const CameraView& view) {
    Impl& im = *impl_;
    im.order.clear();
    for (size_t i = 0; i < particles_.size(); ++i) {
        ParticleSystem* p = particles_[i];
        if (p->particles().empty() || !math::InMask(view.mask, p->gameObject().layer())) continue;
        // Sorted by the position of the system; particles within it keep their own order.
        im.order.push_back({glm::length(p->transform().position() - view.eye), i});
    }
    std::stable_sort(im.order.begin(), im.order.end(),
                     [](const auto& a, const auto& b) { return a.distance > b.distance; });
    const Vector3 camRight = view.camera.transform().right(), camUp = view.camera.transform().up();
    for (auto& o : im.order) {
        ParticleSystem* ps = particles_[o.index];
        const Matrix4 toWorld = ps->simulationToWorld();
        for (const auto& p : ps->particles())
            AddParticleQuad(im.quads, *ps, toWorld, p, view.eye, camRight, camUp);
        // The local keeps its hold on the texture until the flush, because the batch carries only
        // a raw pointer.
        auto tex = Texture2D::Find(ps->texture);
        // Flushed per system, since the texture and blend mode belong to it.
        im.FlushQuads(backend, tex.get(), ps->blend);
    }
}

} // namespace engine
