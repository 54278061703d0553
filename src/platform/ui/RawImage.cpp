// RawImage: one quad over the whole rectangle, sampling the named target.
#include "platform/ui/RawImage.h"

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Draws one quad from texture_, which is looked up by name when a file is read, while SetTexture
// copies the name back for writing.
void RawImage::Visit(FieldVisitor& v) {
    VisitGraphic(v);
    v("texture", texture)("uvMin", uvMin)("uvMax", uvMax);
    if (v.reading()) texture_ = texture.empty() ? nullptr : RenderTexture::Named(texture);
}

void RawImage::SetTexture(std::shared_ptr<Texture> t) {
    texture_ = std::move(t);
    // Reads texture_ because t is already empty after the move.
    texture = texture_ ? texture_->name() : "";
}

void RawImage::Populate(UiMeshBuilder& mesh, const UiBuildContext&) {
    mesh.AddRect(rectTransform().rect(), uvMin, uvMax, effectiveColor(), texture_.get());
}

} // namespace engine
