// BikePreviewStage: the rig's life follows the stage; the texture is drawn over the stage's rectangle.
#include "screens/BikePreviewStage.h"

#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/SceneFile.h"
#include "platform/ui/RectTransform.h"

void BikePreviewStage::Visit(engine::FieldVisitor& v) {
    VisitGraphic(v);
    v("rig", rig)("textureName", textureName);
}

engine::GameObject* BikePreviewStage::Rig() {
    if (engine::GameObject* r = rig_.Get()) return r;
    if (rig.empty()) return nullptr;
    // The level's scene may own it and take it away on unload; then the next showing makes a new one.
    rig_.Reset(engine::Instantiate(rig, engine::Vector3(0, kRigDepth, 0), engine::Quaternion(1, 0, 0, 0)));
    return rig_.Get();
}

engine::Transform* BikePreviewStage::Holder() {
    engine::GameObject* r = Rig();
    if (!r) return nullptr;
    engine::Transform* holder = r->transform().Find("Holder");
    return holder ? holder : &r->transform();
}

void BikePreviewStage::OnEnable() {
    if (engine::GameObject* r = Rig()) r->SetActive(true);
    if (!textureName.empty()) texture_ = engine::RenderTexture::Named(textureName);
}

void BikePreviewStage::OnDisable() {
    if (engine::GameObject* r = rig_.Get()) r->SetActive(false);
}

void BikePreviewStage::Populate(engine::UiMeshBuilder& mesh, const engine::UiBuildContext&) {
    if (!texture_) return;
    mesh.AddRect(rectTransform().rect(), {0, 0}, {1, 1}, effectiveColor(), texture_.get());
}
