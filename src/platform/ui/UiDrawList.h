// UiDrawList: the interface's geometry for one frame: screen-pixel quads grouped by texture and clip.
#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RenderBackend.h" // QuadVertex
#include "platform/ui/RectTransform.h"     // Rect

namespace engine {

class Texture;

struct UiVertex {
    Vector2 position; // the graphic's local space while building, screen pixels once drawn
    Vector2 uv;
    Color color;
};

// Geometry of one graphic in its own rectangle's space.
class UiMeshBuilder {
public:
    struct Quad {
        UiVertex v[4]; // corners in order around the quad
        const Texture* texture = nullptr;
    };
    void AddQuad(const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d, const Texture* tex);
    // An axis-aligned rectangle with a uv rectangle.
    void AddRect(Rect r, Vector2 uvMin, Vector2 uvMax, Color c, const Texture* tex);
    // A triangle, stored as a quad whose last corner repeats the third.
    void AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const Texture* tex);
    void Clear() { quads.clear(); }
    // Covered area of all quads (tests of fill geometry).
    float Area() const;

    std::vector<Quad> quads;
};

struct UiDrawCommand {
    const Texture* texture = nullptr;
    bool clipped = false;
    Rect clip; // screen pixels, origin bottom left
    size_t firstQuad = 0, quadCount = 0;
};

class UiDrawList {
public:
    void Clear() { vertices.clear(), commands.clear(); }
    // Adds a graphic's quads through its local-to-screen matrix, fading by alpha.
    void Append(const UiMeshBuilder& mesh, const Matrix4& toScreen, float alpha, const Rect* clip);
    size_t quadCount() const { return vertices.size() / 4; }

    std::vector<QuadVertex> vertices; // four per quad
    std::vector<UiDrawCommand> commands;
};

} // namespace engine
