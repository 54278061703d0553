// Camera: a view into the scene: lens, clip planes, clear, depth order, layers and optional target texture.
#pragma once
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Components on a camera's object that want to act just before and after it renders
// (per-camera fog, for one) implement this.
class CameraRenderListener {
public:
    virtual ~CameraRenderListener() = default;
    virtual void OnPreRender(class Camera&) {}
    virtual void OnPostRender(class Camera&) {}
};

struct Ray {
    Vector3 origin{0}, direction{0, 0, 1};
};

class Camera : public Behaviour {
    SPOKES_COMPONENT(Camera)
public:
    float fieldOfView = 60; // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5; // half the view height in world units
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    float depth = 0;      // higher draws later, over the ones below
    int cullingMask = -1; // layers drawn (bit per layer)
    // Scene data names a shared target (RenderTexture::Named); empty draws to the screen.
    std::string targetTextureName;
    int targetWidth = 512, targetHeight = 512;

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera tagged "MainCamera" in the current world, or null.
    static Camera* main();

    const std::shared_ptr<RenderTexture>& targetTexture() const { return target_; }
    void SetTargetTexture(std::shared_ptr<RenderTexture> target);

    // Size of what it draws into: its target, or the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Matrix4 worldToCameraMatrix() const; // view: +z forward, +y up, +x right
    Matrix4 projectionMatrix() const;    // GL clip space, depth -1..1

    // Viewport: (0, 0) bottom left to (1, 1) top right, z = distance along the view.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Ray ViewportPointToRay(const Vector2& viewport) const;
    Ray ScreenPointToRay(const Vector2& screen) const;

    // Registration order breaks ties of equal depth.
    uint64_t order() const { return order_; }

private:
    std::shared_ptr<RenderTexture> target_;
    uint64_t order_ = 0;
};

} // namespace engine
