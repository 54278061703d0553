// Image: geometry for simple, nine-sliced and filled images.
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/serial/FieldVisitor.h"
#include "platform/ui/RectTransform.h"

namespace engine {

// Turns a sprite or plain colour into quads and triangles. Populate is the entry: it picks the
// sprite through ActiveSprite and sends the rectangle down one path, a plain quad, nine slices or
// a fill, and a fill may come back to AddSliced with a cut or go on to the radial fan. Nothing is
// kept between builds, as the paths read the public fields afresh. The SetSprite overloads set the
// name and the pointer together, so the name written to a file follows the sprite shown.
void Image::Visit(FieldVisitor& v) {
    VisitGraphic(v);
    std::string name = spriteName_;
    v("sprite", name);
    // Only on reading: a lookup while writing would replace a sprite set by pointer with whatever
    // the library finds under its name.
    if (v.reading()) SetSprite(name);
    v.Enum("imageType", type, {{Type::Simple, "Simple"}, {Type::Sliced, "Sliced"}, {Type::Filled, "Filled"}});
    v.Enum("fillMethod", fillMethod,
           {{FillMethod::Horizontal, "Horizontal"},
            {FillMethod::Vertical, "Vertical"},
            {FillMethod::Radial360, "Radial360"}});
    v("fillOrigin", fillOrigin)("fillAmount", fillAmount)("fillClockwise", fillClockwise);
    v("preserveAspect", preserveAspect)("cornerRadius", cornerRadius)("pixelsPerUnitMultiplier",
                                                                      pixelsPerUnitMultiplier);
    // Reading fills the field directly, past the clamp in SetFillAmount.
    if (v.reading()) fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
}

void Image::SetSprite(const std::string& name) {
    spriteName_ = name;
    sprite_ = name.empty() ? nullptr : SpriteLibrary::Find(name);
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    // The name is taken before the move; afterwards the pointer is empty and the name would be
    // too.
    spriteName_ = sprite ? sprite->name : "";
    sprite_ = std::move(sprite);
}

void Image::SetFillAmount(float f) { fillAmount = std::clamp(f, 0.0f, 1.0f); }

const Sprite& Image::ActiveSprite() const {
    if (sprite_) return *sprite_;
    if (cornerRadius > 0) return *SpriteLibrary::Find(sprites::kRounded);
    return SpriteLibrary::White();
}

bool Image::Sliced() const {
    const Sprite& s = ActiveSprite();
    bool hasBorder = s.border != Vector4(0);
    // A Simple image with its own sprite stays one quad even if the sprite has a border. Filled
    // counts too, because AddFilled asks here whether it can keep the corners.
    return hasBorder && (type == Type::Sliced || (!sprite_ && cornerRadius > 0) || type == Type::Filled);
}

void Image::Populate(UiMeshBuilder& mesh, const UiBuildContext&) {
    Rect r = rectTransform().rect();
    Color c = effectiveColor();
    const Sprite& s = ActiveSprite();
    // Shrinks the longer side and centres the result: a 200 by 100 rectangle with aspect 1 becomes
    // 100 wide and starts 50 further right.
    if (preserveAspect && type == Type::Simple && r.height > 0) {
        float a = s.aspect();
        if (r.width / r.height > a) {
            float w = r.height * a;
            r.x += (r.width - w) * 0.5f, r.width = w;
        } else {
            float h = r.width / a;
            r.y += (r.height - h) * 0.5f, r.height = h;
        }
    }
    // Has to come before the Sliced() test, which is also true for a filled image with a border
    // and would draw it whole.
    if (type == Type::Filled) return AddFilled(mesh, r, c);
    if (Sliced()) return AddSliced(mesh, r, c, r.xMax(), r.yMax());
    mesh.AddRect(r, s.uvMin(), s.uvMax(), c, s.DrawTexture());
}

// Nine slices; clipXMax/clipYMax cut the geometry (horizontal and vertical fills of a sliced image).
void Image::AddSliced(UiMeshBuilder& mesh, Rect r, Color c, float clipXMax, float clipYMax) const {
    const Sprite& s = ActiveSprite();
    Vector4 b = s.border; // l, b, r, t in sprite pixels
    // A multiplier of 2 halves the borders; the floor avoids a division by zero.
    float k = 1 / std::max(pixelsPerUnitMultiplier, 1e-4f);
    // Makes the left border come out as cornerRadius: a border of 32 pixels and a radius of 16
    // give k = 0.5.
    if (!sprite_ && cornerRadius > 0) k = cornerRadius / std::max(b.x, 1.0f);
    Vector4 g = b * k; // in canvas units
    // Corners never overlap: shrink them together when the rectangle is small.
    float fx = (g.x + g.z) > r.width ? r.width / (g.x + g.z) : 1;
    float fy = (g.y + g.w) > r.height ? r.height / (g.y + g.w) : 1;
    // One factor serves both axes so corners keep their shape: left and right borders of 40 in a
    // width of 60 give 0.75, and all four borders shrink by it.
    float f = std::min(fx, fy);
    g *= f;
    float xs[4] = {r.xMin(), r.xMin() + g.x, r.xMax() - g.z, r.xMax()};
    float ys[4] = {r.yMin(), r.yMin() + g.y, r.yMax() - g.w, r.yMax()};
    // Uses the unscaled border b, not g, so a shrunken corner still shows its whole piece of the
    // sprite.
    float us[4] = {0, b.x, s.pixels.width - b.z, s.pixels.width};
    float vs[4] = {0, b.y, s.pixels.height - b.w, s.pixels.height};
    for (int iy = 0; iy < 3; ++iy)
        for (int ix = 0; ix < 3; ++ix) {
            float x0 = xs[ix], x1 = std::min(xs[ix + 1], clipXMax);
            float y0 = ys[iy], y1 = std::min(ys[iy + 1], clipYMax);
            // Drops slices with no area: a missing border, a middle squeezed to nothing, or a
            // slice wholly past the clip.
            if (x1 <= x0 || y1 <= y0) continue;
            // The uv follows the cut proportionally.
            float tx = (xs[ix + 1] > xs[ix]) ? (x1 - xs[ix]) / (xs[ix + 1] - xs[ix]) : 0;
            float ty = (ys[iy + 1] > ys[iy]) ? (y1 - ys[iy]) / (ys[iy + 1] - ys[iy]) : 0;
            Vector2 uv0 = s.UvAt({us[ix], vs[iy]});
            // A column from 30 to 70 clipped at 50 has tx = 0.5 and samples the first half of its
            // pixels, so the picture is cut and not squeezed.
            Vector2 uv1 = s.UvAt({us[ix] + (us[ix + 1] - us[ix]) * tx, vs[iy] + (vs[iy + 1] - vs[iy]) * ty});
            mesh.AddRect({x0, y0, x1 - x0, y1 - y0}, uv0, uv1, c, s.DrawTexture());
        }
}

void Image::AddFilled(UiMeshBuilder& mesh, Rect r, Color c) const {
    // The field is public and may have been set without SetFillAmount.
    float f = std::clamp(fillAmount, 0.0f, 1.0f);
    if (f <= 0) return;
    if (fillMethod == FillMethod::Radial360) return AddRadial(mesh, r, c);
    const Sprite& s = ActiveSprite();
    bool horizontal = fillMethod == FillMethod::Horizontal;
    bool fromEnd = fillOrigin == 1;
    // AddSliced can cut only the right and top sides, so it serves fills that start at the left or
    // bottom.
    if (Sliced() && !fromEnd) {
        // A rounded bar keeps its rounded start and is cut flat at the fill.
        return AddSliced(mesh, r, c, horizontal ? r.xMin() + r.width * f : r.xMax(),
                         horizontal ? r.yMax() : r.yMin() + r.height * f);
    }
    Vector2 uv0 = s.uvMin(), uv1 = s.uvMax();
    Rect part = r;
    if (horizontal) {
        part.width = r.width * f;
        // With width 200 and f = 0.25 a fill from the right starts 150 in, and its uv starts three
        // quarters across, so the picture stays in place as the fill grows.
        if (fromEnd)
            part.x = r.xMax() - part.width, uv0.x = uv1.x - (uv1.x - uv0.x) * f;
        else
            uv1.x = uv0.x + (uv1.x - uv0.x) * f;
    } else {
        part.height = r.height * f;
        if (fromEnd)
            part.y = r.yMax() - part.height, uv0.y = uv1.y - (uv1.y - uv0.y) * f;
        else
            uv1.y = uv0.y + (uv1.y - uv0.y) * f;
    }
    mesh.AddRect(part, uv0, uv1, c, s.DrawTexture());
}

// A fan from the centre sweeping fill × 360° from the origin edge, cut at the rectangle's border.
void Image::AddRadial(UiMeshBuilder& mesh, Rect r, Color c) const {
    const Sprite& s = ActiveSprite();
    Vector2 uv0 = s.uvMin(), uv1 = s.uvMax();
    Vector2 centre = r.center();
    Vector2 half = r.size() * 0.5f;
    auto vert = [&](Vector2 p) {
        // The floor keeps a rectangle without width or height from dividing by zero.
        Vector2 t = (p - r.min()) / glm::max(r.size(), Vector2(1e-6f));
        return UiVertex{p, uv0 + (uv1 - uv0) * t, c};
    };
    // Where a ray from the centre at angle a (radians, 0 = right, counter-clockwise) leaves the rectangle.
    auto edge = [&](float a) {
        Vector2 d{std::cos(a), std::sin(a)};
        // tx and ty are the distances along the ray to the vertical and horizontal sides; the
        // nearer one is the exit. A ray parallel to a side gets a huge distance, so the other side
        // wins.
        float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e9f;
        float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e9f;
        return centre + d * std::min(tx, ty);
    };
    const float originAngle[4] = {-math::kPi / 2, 0, math::kPi / 2, math::kPi}; // bottom, right, top, left
    float start = originAngle[std::clamp(fillOrigin, 0, 3)];
    // Negative is clockwise: a quarter fill from the top (π/2) ends at 0, the right.
    float sweep = std::clamp(fillAmount, 0.0f, 1.0f) * 2 * math::kPi * (fillClockwise ? -1.0f : 1.0f);
    // Break the sweep at every corner so each triangle lies against one edge.
    std::vector<float> angles{start};
    const float corners[4] = {std::atan2(half.y, half.x), std::atan2(half.y, -half.x), std::atan2(-half.y, -half.x),
                              std::atan2(-half.y, half.x)};
    // atan2 stays within −π..π but the sweep does not: a full counter-clockwise one from the left
    // runs from π to 3π. Copies of the corners shifted by whole turns are found there.
    for (int turn = -2; turn <= 2; ++turn)
        for (float k : corners) {
            float a = k + turn * 2 * math::kPi;
            if ((sweep > 0 && a > start && a < start + sweep) || (sweep < 0 && a < start && a > start + sweep))
                angles.push_back(a);
        }
    angles.push_back(start + sweep);
    std::sort(angles.begin(), angles.end());
    // Sorting puts a clockwise sweep's start last; reversing lets the fan run from the start
    // again.
    if (sweep < 0) std::reverse(angles.begin(), angles.end());
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        // Angles can coincide, as when a rectangle of no height brings its corners together; such
        // a triangle would be empty.
        if (angles[i] == angles[i + 1]) continue;
        mesh.AddTriangle(vert(centre), vert(edge(angles[i])), vert(edge(angles[i + 1])), s.DrawTexture());
    }
}

} // namespace engine
