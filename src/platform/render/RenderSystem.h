// RenderSystem: draws every active camera in depth order, then the screen overlays, then presents.
#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/render/RenderBackend.h"

namespace engine {

class Camera;
class MeshRenderer;
class TextMesh;
class ParticleSystem;
class Light;
class ScreenBatch;

class RenderSystem : public EngineSystem {
public:
    RenderSystem();
    ~RenderSystem() override;
    int Order() const override { return 1000; } // after anything else that renders
    void OnRender() override;

    // Components register while enabled.
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(MeshRenderer* r);
    void Remove(MeshRenderer* r);
    void Add(TextMesh* t);
    void Remove(TextMesh* t);
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    void Add(Light* l);
    void Remove(Light* l);

    // Enabled cameras, in depth order (equal depths keep the order they were enabled in).
    std::vector<Camera*> ActiveCameras() const;
    // The same into a kept list (cleared first), so a frame allocates nothing.
    void ActiveCameras(std::vector<Camera*>& out) const;
    const std::vector<Camera*>& cameras() const { return cameras_; }
    // The light the scene is lit by: the first enabled directional light.
    Light* sun() const;

    // Screen-space drawing after all cameras (the interface). Lower order draws first.
    using Overlay = std::function<void(ScreenBatch&)>;
    int AddOverlay(int order, Overlay overlay);
    void RemoveOverlay(int id);

    // Draws one camera now into its target texture (item icons); false without a GPU.
    bool RenderNow(Camera& camera);

    // Draw calls and instances of the last frame.
    const RenderStats& lastStats() const { return stats_; }
    // Whether the last frame drew anything on the screen (false: no camera rendered).
    bool lastFrameHadCamera() const { return lastHadCamera_; }
    // Until a camera has drawn the scene, frames are kept off the screen (at most this many), so the
    // first frame a player sees is the scene, not the interface over black.
    static constexpr int kMaxHeldFrames = 30;

private:
    struct Impl;
    struct CameraView;
    // One camera: its view, then meshes, sky, see-through meshes, text and particles.
    void RenderCamera(RenderBackend& backend, Camera& camera, int frameWidth, int frameHeight);
    CameraView BeginView(RenderBackend& backend, Camera& camera, int frameWidth, int frameHeight);
    void CollectMeshes(const CameraView& view);
    void DrawOpaqueMeshes(RenderBackend& backend);
    static void DrawSky(RenderBackend& backend, const CameraView& view);
    void DrawTransparentMeshes(RenderBackend& backend);
    void DrawTexts(RenderBackend& backend, const CameraView& view);
    void DrawParticles(RenderBackend& backend, const CameraView& view);
    void DrawOverlays(RenderBackend& backend, int width, int height);
    static void RunHooks(Camera& camera, bool before);
    bool ShouldPresent();

    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> renderers_;
    std::vector<TextMesh*> texts_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Light*> lights_;
    struct OverlayEntry {
        int id, order;
        Overlay fn;
    };
    std::vector<OverlayEntry> overlays_;
    int nextOverlay_ = 1;
    uint64_t nextCameraOrder_ = 1;
    RenderStats stats_;
    bool lastHadCamera_ = false;
    int heldFrames_ = 0;
    std::unique_ptr<Impl> impl_;
    std::vector<Camera*> frameCameras_;
    friend class Camera;
};

} // namespace engine
