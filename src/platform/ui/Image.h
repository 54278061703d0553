// Image: a sprite or plain colour, simple, nine-sliced or filled (horizontal, vertical, radial).
#pragma once
#include <memory>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/Sprite.h"

namespace engine {

class Image : public Graphic {
    SPOKES_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    Type type = Type::Simple; // "imageType" in scene files ("type" names the component there)
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;
    // Rounded corners in canvas units; with no sprite this draws the built-in rounded panel.
    float cornerRadius = 0;
    // Scales nine-slice borders (sprite pixels to canvas units).
    float pixelsPerUnitMultiplier = 1;

    void Visit(FieldVisitor& v) override;

    // By name: a built-in sprite or assets/textures/<name>.png; empty: plain colour.
    void SetSprite(const std::string& name);
    void SetSprite(std::shared_ptr<const Sprite> sprite);
    const std::string& spriteName() const { return spriteName_; }
    const Sprite* sprite() const { return sprite_.get(); }
    void SetFillAmount(float f);

    void Populate(UiMeshBuilder& mesh, const UiBuildContext& ctx) override;

private:
    const Sprite& ActiveSprite() const;
    bool Sliced() const;
    void AddSliced(UiMeshBuilder& mesh, Rect r, Color c, float clipXMax, float clipYMax) const;
    void AddFilled(UiMeshBuilder& mesh, Rect r, Color c) const;
    void AddRadial(UiMeshBuilder& mesh, Rect r, Color c) const;

    std::string spriteName_;
    std::shared_ptr<const Sprite> sprite_;
};

} // namespace engine
