// RawImage: a texture drawn whole into its rectangle; with a render texture's name it shows what a
// camera draws into it (the shop's turning preview).
#pragma once
#include <memory>
#include <string>

#include "platform/render/Texture.h"
#include "platform/ui/Graphic.h"

namespace engine {

class RawImage : public Graphic {
    SPOKES_COMPONENT(RawImage)
public:
    // The shared render target by name (RenderTexture::Named); empty: a plain colour.
    std::string texture;
    Vector2 uvMin{0, 0}, uvMax{1, 1};

    void Visit(FieldVisitor& v) override;
    void Populate(UiMeshBuilder& mesh, const UiBuildContext& ctx) override;

    void SetTexture(std::shared_ptr<Texture> t);
    const Texture* shownTexture() const { return texture_.get(); }

private:
    std::shared_ptr<Texture> texture_;
};

} // namespace engine
