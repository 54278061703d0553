// UiDrawList: building graphic geometry and merging it into texture/clip runs.
#include "platform/ui/UiDrawList.h"

#include <cmath>

namespace engine {

// Collects a graphic's quads in local space, which Append then transforms to screen pixels and
// files under draw commands. Each command covers an unbroken run of quads in the shared vertex
// array, located by firstQuad and quadCount.
void UiMeshBuilder::AddQuad(const UiVertex& a, const UiVertex& b, const UiVertex& c, const UiVertex& d,
                            const Texture* tex) {
    Quad q;
    q.v[0] = a, q.v[1] = b, q.v[2] = c, q.v[3] = d;
    q.texture = tex;
    quads.push_back(q);
}

void UiMeshBuilder::AddRect(Rect r, Vector2 uv0, Vector2 uv1, Color c, const Texture* tex) {
    if (r.width <= 0 || r.height <= 0) return;
    AddQuad({{r.xMin(), r.yMin()}, {uv0.x, uv0.y}, c}, {{r.xMin(), r.yMax()}, {uv0.x, uv1.y}, c},
            {{r.xMax(), r.yMax()}, {uv1.x, uv1.y}, c}, {{r.xMax(), r.yMin()}, {uv1.x, uv0.y}, c}, tex);
}

void UiMeshBuilder::AddTriangle(const UiVertex& a, const UiVertex& b, const UiVertex& c, const Texture* tex) {
    AddQuad(a, b, c, c, tex);
}

// Shoelace sum per quad, made absolute so that winding doesn't matter: a 4 by 3 rectangle from
// AddRect sums to -24 and counts as 12. Overlaps count twice.
float UiMeshBuilder::Area() const {
    float area = 0;
    for (auto& q : quads) {
        float s = 0;
        for (int i = 0; i < 4; ++i) {
            const Vector2& p = q.v[i].position;
            const Vector2& n = q.v[(i + 1) % 4].position;
            s += p.x * n.y - n.x * p.y;
        }
        area += std::fabs(s) * 0.5f;
    }
    return area;
}

void UiDrawList::Append(const UiMeshBuilder& mesh, const Matrix4& m, float alpha, const Rect* clip) {
    for (auto& q : mesh.quads) {
        // Only the latest command is compared, so quads are never reordered and overlapping
        // graphics keep their order; textures A, B, A make three commands.
        bool same = !commands.empty() && commands.back().texture == q.texture &&
                    commands.back().clipped == (clip != nullptr) && (!clip || commands.back().clip == *clip);
        if (!same) {
            UiDrawCommand cmd;
            cmd.texture = q.texture;
            cmd.clipped = clip != nullptr;
            if (clip) cmd.clip = *clip;
            // Read before this quad's vertices are pushed, so it is the index of the quad about to
            // be added.
            cmd.firstQuad = quadCount();
            commands.push_back(cmd);
        }
        for (auto& v : q.v) {
            Vector4 p = m * Vector4(v.position.x, v.position.y, 0, 1);
            Color c = v.color;
            c.a *= alpha;
            vertices.push_back({Vector3(p.x, p.y, 0), v.uv, PackColor(c)});
        }
        commands.back().quadCount++;
    }
}

} // namespace engine
