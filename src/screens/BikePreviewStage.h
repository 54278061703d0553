// BikePreviewStage: the window on the fail screen through which the offered bicycle turns. A camera of its
// own rig, far from the track, draws the holder into a named texture, and this graphic shows that texture.
// The rig is made on first showing and runs only while the stage is shown.
#pragma once
#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/render/Texture.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/ui/Graphic.h"

class BikePreviewStage : public engine::Graphic {
    SPOKES_COMPONENT(BikePreviewStage)
public:
    // Far below any track, so the level's cameras never see it and its camera sees nothing else.
    static constexpr float kRigDepth = -5000;

    engine::PrefabRef rig;   // a camera drawing into textureName, and a child "Holder" for the model
    std::string textureName; // the camera's target

    void Visit(engine::FieldVisitor& v) override;
    void OnEnable() override;
    void OnDisable() override;
    void Populate(engine::UiMeshBuilder& mesh, const engine::UiBuildContext& ctx) override;

    // Where the preview model goes; null when the rig cannot be made.
    engine::Transform* Holder();

private:
    engine::GameObject* Rig();
    engine::Ref<engine::GameObject> rig_;
    std::shared_ptr<engine::RenderTexture> texture_;
};
