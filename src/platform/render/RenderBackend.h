// RenderBackend: the GPU interface the render system draws through; the GL ES 3 adapter implements it.
#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

// Everything one camera's pass needs besides the draws.
struct ViewSetup {
    RenderTexture* target = nullptr; // null: the frame
    int width = 0, height = 0;       // of the target
    Matrix4 view{1}, projection{1};
    Vector3 cameraPosition{0};
    bool clearColor = true, clearDepth = true;
    Color background = Color::Black();
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor = Color::White();
    float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
    Vector3 lightDirection{0, -1, 0}; // where the light travels
    Color lightColor = Color::Black();
    Color ambientSky = Color(0.5f, 0.5f, 0.5f), ambientGround = Color(0.5f, 0.5f, 0.5f);
};

struct SkyParams {
    Color top, horizon, bottom;
    float exposure = 1;
    Vector3 sunDirection{0, -1, 0}; // where the light travels
    Color sunColor = Color::Black();
    float sunSize = 0;
};

// One instance of a mesh: the affine model matrix as three rows, then its material values.
struct InstanceData {
    Vector4 row0, row1, row2;
    Vector4 color;
    Vector4 emission;
    Vector4 uvScaleOffset; // xy scale, zw offset
};

struct InstanceBatch {
    const Mesh* mesh = nullptr;
    const Texture* texture = nullptr; // null: white
    Shading shading = Shading::Lit;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    const InstanceData* instances = nullptr;
    size_t count = 0;
};

// Ready-made triangles in world space (text, particles) or in pixels (the screen overlay).
struct QuadVertex {
    Vector3 position;
    Vector2 uv;
    uint32_t color; // RGBA8, r in the lowest byte
};

struct QuadBatch {
    const Texture* texture = nullptr;
    BlendMode blend = BlendMode::Transparent;
    bool fog = true;
    bool depthTest = true;
    const QuadVertex* vertices = nullptr; // four per quad: corners in order around the quad
    size_t quadCount = 0;
};

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0; // pixels, origin bottom left
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;
    int triangles = 0;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Starts a frame of the given drawable size; clear when no camera will clear it.
    virtual void BeginFrame(int width, int height, bool clear) = 0;
    // Finishes the frame (a scaled 3D view is stretched over it); the display swaps afterwards.
    virtual void EndFrame() = 0;

    virtual void BeginView(const ViewSetup& view) = 0;
    virtual void DrawSky(const SkyParams& sky) = 0;
    virtual void DrawInstances(const InstanceBatch& batch) = 0;
    virtual void DrawQuads(const QuadBatch& batch) = 0;
    virtual void EndView() = 0;

    // Pixel-space quads over the frame, with an optional clip rectangle.
    virtual void BeginScreen(int width, int height) = 0;
    virtual void DrawScreenQuads(const QuadBatch& batch, const ScreenRect* clip) = 0;
    virtual void EndScreen() = 0;

    // The frame as drawn so far, rows bottom to top (a window's only until it is swapped).
    virtual bool ReadFrame(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    virtual bool ReadTarget(const RenderTexture& target, std::vector<uint8_t>& rgba) = 0;

    virtual RenderStats TakeStats() = 0;
    // Blocks until every submitted command has finished (benchmarks).
    virtual void Finish() = 0;
};

// Made in the GL adapter; needs a current GL ES 3 context. Frames go straight into the context's
// surface, so the frame is readable until the display swaps it (a window's) or for good (off-screen).
// Linked programs are kept in programCacheDir between runs when the driver allows (empty: never).
std::unique_ptr<RenderBackend> CreateGlBackend(const std::string& programCacheDir);

// The backend of the open display, or null (nothing open, or the null display).
RenderBackend* ActiveRenderBackend();

inline uint32_t PackColor(Color c) {
    auto b = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

} // namespace engine
