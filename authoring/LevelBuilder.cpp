// LevelBuilder: turns the laid-out track into scene objects; every placement comes from the layout and the seed.
#include "LevelBuilder.h"

#include <algorithm>
#include <cmath>

#include "SceneParts.h"
#include "flow/BonusLevelController.h"
#include "flow/BonusLevelOffer.h"
#include "flow/BossScene.h"
#include "flow/Level.h"
#include "flow/SpawnPointHandler.h"
#include "platform/anim/Animator.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "platform/ui/ScreenLabel.h"
#include "race/FileReader.h"
#include "race/NPC.h"
#include "race/NameAssigner.h"
#include "race/NpcGenerator.h"
#include "race/RaceAuthoring.h"
#include "rider/Arrow.h"
#include "rider/BicycleController.h"
#include "rider/Boundary.h"
#include "rider/FinishLine.h"
#include "rider/FinishMultiplier.h"
#include "rider/ObstacleCollisionHandler.h"
#include "rider/SpeedTrigger.h"
#include "rider/StuntController.h"

namespace author {

using engine::Quaternion;

namespace {

// The names are those given to Layers::SetNames, which SetUpEngine reads from layers.json, so that
// set-up has to come before a level is built.
int Layer(const char* name) { return engine::Layers::NameToLayer(name); }

const Look kAsphalt = Lit(0.2f, 0.21f, 0.24f);
const Look kPaint = Lit(0.97f, 0.97f, 0.95f);
const Look kCentre = Lit(1.0f, 0.8f, 0.15f);
const Look kEarth = Lit(0.55f, 0.4f, 0.3f);
const Look kGrass = Lit(0.36f, 0.66f, 0.27f);
const Look kGrassDark = Lit(0.24f, 0.5f, 0.2f);
// The shade under trees and rocks: they stand on the verge, so a darker grass disc reads as their shadow
// and costs no blending.
const Look kGrassShade = Lit(0.25f, 0.47f, 0.19f);
const Look kConcrete = Lit(0.7f, 0.7f, 0.68f);
const Look kRampTop = Lit(0.95f, 0.42f, 0.08f);
const Look kRampSide = Lit(0.55f, 0.33f, 0.18f);
const Look kGravel = Lit(0.5f, 0.42f, 0.33f);
const Look kStone = Lit(0.55f, 0.53f, 0.5f);

// Plain triangle geometry: v holds the corners and t three indices into v per triangle. The
// winding set by Quad decides which way a face looks, so the order of its arguments matters as
// much as the points.
struct Mesh {
    std::vector<Vector3> v;
    std::vector<int> t;
    // Returns the new corner's index for use in Quad. Equal points are not merged, and the
    // position is rounded on the way in, so callers pass unrounded values.
    int Add(const Vector3& p) {
        v.push_back(Round3(p));
        return static_cast<int>(v.size()) - 1;
    }
    // A quad a b c d (b after a along the road, c and d their partners across), facing `a→b × a→c`.
    void Quad(int a, int b, int c, int d) { t.insert(t.end(), {a, b, c, c, b, d}); }
};

// A ribbon across the road between lateral offsets lo..hi at height dy above the samples.
Mesh Ribbon(const std::vector<TrackSample>& s, float lo, float hi, float dy) {
    // Each sample adds two corners, lo at an even index and hi at the next odd one; a quad joins
    // them to the pair before. The faces look up as long as lo is left of hi. A single sample
    // gives corners but no faces.
    Mesh m;
    for (size_t i = 0; i < s.size(); ++i) {
        Vector3 r = s[i].right();
        int a = m.Add(s[i].c + r * lo + Vector3(0, dy, 0));
        int c = m.Add(s[i].c + r * hi + Vector3(0, dy, 0));
        if (i > 0) m.Quad(a - 2, a, c - 2, c);
    }
    return m;
}

// A vertical strip along the road's side (outward facing), from the edge down by depth.
void Side(Mesh& m, const std::vector<TrackSample>& s, float lateral, float depth, bool leftSide) {
    // The mesh may already hold another strip, since Ground puts both sides of the road into one
    // mesh, so the indices start from the corners present now.
    int base = static_cast<int>(m.v.size());
    for (size_t i = 0; i < s.size(); ++i) {
        Vector3 e = s[i].c + s[i].right() * lateral;
        m.Add(e);
        m.Add(e - Vector3(0, depth, 0));
        if (i == 0) continue;
        // Each sample adds a top and then a bottom corner, so a and b are the previous and the
        // current top, and a + 1 and b + 1 lie below them.
        int a = base + static_cast<int>(2 * i - 2), b = a + 2; // tops
        // The left strip starts from its bottom edge and the right one from its top edge. Forward
        // crossed with up points left, forward crossed with down points right, so both strips face
        // away from the road.
        if (leftSide)
            m.Quad(a + 1, b + 1, a, b);
        else
            m.Quad(a, b, a + 1, b + 1);
    }
}

// The solid slab the physics sees: top, sides, bottom and end caps.
Mesh Slab(const std::vector<TrackSample>& s, float depth) {
    // Four corners per sample, in a fixed order: 0 top left, 1 top right, 2 bottom left, 3 bottom
    // right. The index arithmetic below relies on that order.
    Mesh m;
    for (auto& p : s) {
        Vector3 r = p.right() * (p.width * 0.5f);
        m.Add(p.c - r);
        m.Add(p.c + r);
        m.Add(p.c - r - Vector3(0, depth, 0));
        m.Add(p.c + r - Vector3(0, depth, 0));
    }
    for (int i = 1; i < static_cast<int>(s.size()); ++i) {
        int a = 4 * (i - 1), b = 4 * i;
        m.Quad(a, b, a + 1, b + 1);         // top
        m.Quad(a + 3, b + 3, a + 2, b + 2); // bottom
        m.Quad(a + 2, b + 2, a, b);         // left
        m.Quad(a + 1, b + 1, a + 3, b + 3); // right
    }
    // n is the first corner of the last ring: with 5 samples, 4 * 4 = 16. The first two triangles
    // close the start, facing back, and the last two close the end, facing forward. The samples
    // must not be empty, since both caps index a ring.
    int n = 4 * (static_cast<int>(s.size()) - 1);
    m.t.insert(m.t.end(), {0, 1, 2, 2, 1, 3, n + 1, n, n + 3, n + 3, n, n + 2});
    return m;
}

// Builds one level, group by group, into the scene behind b_. Most groups sit at the origin, so
// their children and merged meshes use world positions directly; a few nodes, such as the arch,
// the gate and the spawn points, are placed and turned, and their children are given in local
// space.
class Level {
public:
    // The description and the layout are held by reference, so both must outlive this object.
    Level(const TrackDescription& d, const TrackLayout& l, uint32_t seed, engine::Scene& scene)
        : d_(d), l_(l), rng_(seed), b_(scene) {}

    // The order is part of the result. Ground collects the samples that Scenery plants along,
    // Environment sets the camera and Player the bicycle that Flow and the boss prompt link to.
    // The steps also share one random stream, so moving a step that draws from it, or adding a
    // draw, changes what later steps place for the same seed.
    void Build() {
        Environment();
        GameObject& track = b_.Make("Track", nullptr, {}, {}, "track");
        for (size_t i = 0; i < l_.pieces.size(); ++i) {
            if (l_.pieces[i].kind == TrackPiece::Kind::Ground)
                Ground(track, l_.pieces[i]);
            else
                Ramp(track, l_.pieces[i]);
        }
        Walls();
        Obstacles();
        Rough();
        Triggers();
        Boundaries();
        Finish();
        Scenery();
        Waypoints();
        Player();
        Flow();
        Opponents();
    }

private:
    // ---- environment --------------------------------------------------------------------------
    void Environment() {
        GameObject& env = b_.Make("Environment", nullptr, {}, {}, "environment");
        AddEnvironment(env, d_.theme);
        const SkyTheme& sky = SkyThemeOf(d_.theme);
        GameObject& sun = b_.Make("Sun", nullptr, {}, sky.sunEuler, "sun");
        AddLight(sun, sky.sunColor, sky.sunIntensity);
        TrackSample s0 = l_.At(0);
        // The camera starts 8 units behind the start of the track and 4 above it, pitched 15
        // degrees down and turned along the road.
        GameObject& cam = b_.Make("Main Camera", nullptr, Round3(s0.c + Vector3(0, 4, 0) - s0.forward() * 8.0f),
                                  {15, s0.yaw, 0}, "mainCamera");
        cam.SetTag("MainCamera");
        camera_ = &cam;
        AddCamera(cam, 60, 0.1f, 1200, 0, true);
        cam.AddComponent<engine::CameraBrain>();
    }

    // ---- road ---------------------------------------------------------------------------------
    void Ground(GameObject& track, const TrackPiece& p) {
        // The drawn surface and the collider are separate meshes: a flat top to look at, and a
        // closed slab 1.2 deep for the physics. The skirt, lines and verges are children without
        // colliders.
        GameObject& g = b_.Make("Ground", &track);
        g.SetTag("Ground");
        g.SetLayer(Layer("Ground"));
        Mesh top;
        for (auto& s : p.samples) {
            top.Add(s.c - s.right() * (s.width * 0.5f));
            top.Add(s.c + s.right() * (s.width * 0.5f));
        }
        // Corners come in left and right pairs per sample, so 2 * i - 2 and 2 * i are the left
        // corners of this segment and the next odd indices the right ones.
        for (int i = 1; i < static_cast<int>(p.samples.size()); ++i)
            top.Quad(2 * i - 2, 2 * i, 2 * i - 1, 2 * i + 1);
        AddMesh(g, top.v, top.t, kAsphalt);
        Mesh slab = Slab(p.samples, 1.2f);
        AddMeshCollider(g, slab.v, slab.t);

        // The width of the first sample serves the whole piece for skirt, lines and verges, while
        // the top and the slab use each sample's own width. They meet exactly where the width is
        // constant along the piece.
        float half = p.samples.front().width * 0.5f;
        Mesh sides;
        Side(sides, p.samples, -half, 1.6f, true);
        Side(sides, p.samples, half, 1.6f, false);
        AddMesh(b_.Make("Skirt", &g), sides.v, sides.t, kEarth);
        // Each line is 0.25 wide and set in 0.35 from the edge: on a road 8 wide the left one runs
        // from -3.65 to -3.4. The lift of 0.02 keeps the paint from flickering against the asphalt
        // at the same height.
        Mesh lines = Ribbon(p.samples, -half + 0.35f, -half + 0.6f, 0.02f);
        Mesh right = Ribbon(p.samples, half - 0.6f, half - 0.35f, 0.02f);
        Append(lines, right);
        AddMesh(b_.Make("EdgeLines", &g), lines.v, lines.t, kPaint);
        Mesh dashes = Dashes(p.samples);
        AddMesh(b_.Make("CentreLine", &g), dashes.v, dashes.t, kCentre);
        // Grass verges a little below the road on both sides.
        Mesh verge = Ribbon(p.samples, -half - 9, -half, -0.25f);
        Mesh vr = Ribbon(p.samples, half, half + 9, -0.25f);
        Append(verge, vr);
        AddMesh(b_.Make("Verge", &g), verge.v, verge.t, kGrass);
        Mesh vergeSides;
        // The cliffs start at the outer edge of the verges, 9 units beyond the road. Side begins
        // at road height, so the corners are lowered afterwards by the same 0.25 as the verges to
        // close the seam.
        Side(vergeSides, p.samples, -half - 9, 6, true);
        Side(vergeSides, p.samples, half + 9, 6, false);
        for (auto& v : vergeSides.v)
            v.y -= 0.25f;
        AddMesh(b_.Make("Cliff", &g), vergeSides.v, vergeSides.t, Lit(0.5f, 0.42f, 0.34f));
        // Ground samples alone are kept, not those of ramps, so the trees, rocks and pillars in
        // Scenery are not planted beside a ramp.
        for (auto& s : p.samples)
            pieceSamples_.push_back(s);
    }

    static void Append(Mesh& a, const Mesh& b) {
        // The count is taken before the corners are inserted, because b's indices have to be
        // shifted by the corners a held beforehand: with 10 corners in a, index 3 of b becomes 13.
        int base = static_cast<int>(a.v.size());
        a.v.insert(a.v.end(), b.v.begin(), b.v.end());
        for (int i : b.t)
            a.t.push_back(base + i);
    }

    Mesh Dashes(const std::vector<TrackSample>& s) const {
        Mesh m;
        // One dash for every third segment. The bound i + 1 < size keeps the next sample, which
        // gives the dash its direction, within the list.
        for (size_t i = 0; i + 1 < s.size(); i += 3) {
            // f spans the whole segment and the dash covers 0.8 of it, so its length and slope
            // follow the spacing of the samples. It is 0.12 to each side of the centre, 0.24 in
            // all.
            Vector3 r = s[i].right(), f = s[i + 1].c - s[i].c;
            Vector3 a = s[i].c + Vector3(0, 0.02f, 0);
            int v0 = m.Add(a - r * 0.12f), v1 = m.Add(a - r * 0.12f + f * 0.8f);
            int v2 = m.Add(a + r * 0.12f), v3 = m.Add(a + r * 0.12f + f * 0.8f);
            m.Quad(v0, v1, v2, v3);
        }
        return m;
    }

    void Ramp(GameObject& track, const TrackPiece& p) {
        // A ramp piece must hold at least two samples, the foot first and the lip second; the
        // surface between them is a single straight slope.
        const TrackSample &foot = p.samples[0], &lip = p.samples[1];
        GameObject& g = b_.Make("Ramp", &track);
        // The ramp carries the same tag as the road but a layer of its own, so code that looks at
        // the tag treats it as ground while code that looks at the layer can tell it apart.
        g.SetTag("Ground");
        g.SetLayer(Layer("Ramp"));
        float half = foot.width * 0.5f;
        // r is half the road's width as a vector, taken at the foot and used at the lip as well,
        // so the ramp keeps one width and direction over its length.
        Vector3 r = foot.right() * half, down(0, 1.2f, 0);
        Mesh m;
        int a = m.Add(foot.c - r), c = m.Add(foot.c + r), b = m.Add(lip.c - r), d = m.Add(lip.c + r);
        m.Quad(a, b, c, d);
        AddMesh(g, m.v, m.t, kRampTop);
        // Collider: the wedge down to the road's underside.
        Mesh w;
        int fa = w.Add(foot.c - r), fc = w.Add(foot.c + r), la = w.Add(lip.c - r), lc = w.Add(lip.c + r);
        int fa2 = w.Add(foot.c - r - down), fc2 = w.Add(foot.c + r - down);
        // Taking off the climb as well as the depth puts the lower lip corners level with the
        // lower foot corners. With the foot at 10 and the lip at 12, the lip corner ends at 12 -
        // 1.2 - 2 = 8.8, the same as 10 - 1.2, so the underside is flat.
        int la2 = w.Add(lip.c - r - down - Vector3(0, lip.c.y - foot.c.y, 0)),
            lc2 = w.Add(lip.c + r - down - Vector3(0, lip.c.y - foot.c.y, 0));
        // The faces are, in this order, the slope, the underside, the left side, the right side
        // and the upright back of the lip. Each one lists its corners so that it looks outward.
        w.Quad(fa, la, fc, lc);
        w.Quad(fc2, lc2, fa2, la2);
        w.Quad(fa2, la2, fa, la);
        w.Quad(fc, lc, fc2, lc2);
        w.Quad(la, la2, lc, lc2);
        AddMeshCollider(g, w.v, w.t);
        // Visible sides and the back of the lip.
        Mesh sides;
        // The same corners as the collider's wedge, drawn without the slope, which has its own
        // mesh and colour, and without the underside.
        int s0 = sides.Add(foot.c - r), s1 = sides.Add(lip.c - r), s2 = sides.Add(foot.c - r - down),
            s3 = sides.Add(lip.c - r - Vector3(0, lip.c.y - foot.c.y, 0) - down);
        sides.Quad(s2, s3, s0, s1);
        int t0 = sides.Add(foot.c + r), t1 = sides.Add(lip.c + r), t2 = sides.Add(foot.c + r - down),
            t3 = sides.Add(lip.c + r - Vector3(0, lip.c.y - foot.c.y, 0) - down);
        sides.Quad(t0, t1, t2, t3);
        int u0 = sides.Add(lip.c - r), u1 = sides.Add(lip.c + r),
            u2 = sides.Add(lip.c - r - Vector3(0, lip.c.y - foot.c.y, 0) - down),
            u3 = sides.Add(lip.c + r - Vector3(0, lip.c.y - foot.c.y, 0) - down);
        sides.Quad(u0, u2, u1, u3);
        AddMesh(b_.Make("RampSides", &g), sides.v, sides.t, kRampSide);
        // White chevrons pointing up the ramp: their shrinking rows read as a slope, not a wall.
        Mesh chev;
        // up runs from the foot to the lip, so positions along the ramp are fractions of it, and
        // lift raises the paint just clear of the surface.
        const Vector3 up = lip.c - foot.c, lift(0, 0.02f, 0);
        for (int k = 0; k < 4; ++k) {
            // A row covers 0.14 for its rise and 0.07 for its thickness, 0.21 in all, which is
            // also the step. The first row therefore runs from 0.1 to 0.31 of the slope and the
            // second starts at 0.31.
            float t = 0.1f + 0.21f * static_cast<float>(k);
            for (int column = -1; column <= 1; ++column) {
                // Sideways positions are fractions of half the width. The outer columns sit at
                // 0.62 with arms 0.25 wide, so the paint reaches 0.87 and stays inside the edges.
                Vector3 mid = r * (0.62f * static_cast<float>(column));
                for (int side = -1; side <= 1; side += 2) {
                    // The outer end of an arm lies lower on the slope than its tip, and both arms
                    // of a chevron share the tip, so the shape points up the ramp.
                    Vector3 outer = foot.c + up * t + mid + r * (0.25f * static_cast<float>(side)) + lift;
                    Vector3 tip = foot.c + up * (t + 0.14f) + mid + lift;
                    Vector3 thick = up * 0.07f;
                    int q0 = chev.Add(outer), q1 = chev.Add(outer + thick), q2 = chev.Add(tip),
                        q3 = chev.Add(tip + thick);
                    // Quad wants the left pair of corners first. On the left arm that is the outer
                    // end, on the right arm the tip; without the swap the right arm would face
                    // down into the ramp.
                    if (side < 0)
                        chev.Quad(q0, q1, q2, q3);
                    else
                        chev.Quad(q2, q3, q0, q1);
                }
            }
        }
        AddMesh(b_.Make("Chevrons", &g), chev.v, chev.t, kPaint);
        // A dark band on the lip, and side rails on posts along both edges.
        Mesh band = Ribbon(std::vector<TrackSample>{l_.At(lip.s - 0.6f), lip}, -half, half, 0.0f);
        // Ribbon is used here for its indices; the positions are replaced. Its corners come as
        // near left, near right, far left, far right, so i < 2 picks the near edge at 0.93 of the
        // slope and an odd i picks the right side.
        for (size_t i = 0; i < band.v.size(); ++i)
            band.v[i] = Round3(foot.c + (lip.c - foot.c) * (i < 2 ? 0.93f : 1.0f) + r * (i % 2 ? 1.0f : -1.0f) + lift);
        AddMesh(b_.Make("Lip", &g), band.v, band.t, Lit(0.15f, 0.15f, 0.17f));
        MeshSet rails, posts;
        for (int side = -1; side <= 1; side += 2) {
            // The rails stand 0.2 outside the ramp's edge, so they do not narrow the surface a
            // rider can use.
            Vector3 edge = foot.right() * ((half + 0.2f) * static_cast<float>(side));
            Vector3 a = foot.c + edge + Vector3(0, 0.9f, 0), b = lip.c + edge + Vector3(0, 0.9f, 0);
            rails.AddTube(a, b, 0.07f, "Cylinder");
            rails.AddTube(a - Vector3(0, 0.45f, 0), b - Vector3(0, 0.45f, 0), 0.05f, "Cylinder");
            for (int k = 0; k <= 3; ++k) {
                // Four posts per side, at 0, 1/3, 2/3 and the full length. Each starts 0.3 below
                // the slope and ends 0.95 above it, just over the top rail's centre at 0.9.
                Vector3 at = foot.c + edge + (lip.c - foot.c) * (static_cast<float>(k) / 3.0f);
                posts.AddTube(at - Vector3(0, 0.3f, 0), at + Vector3(0, 0.95f, 0), 0.07f, "Cylinder");
            }
        }
        AddMeshSet(b_.Make("Rails", &g), rails, Lit(0.92f, 0.16f, 0.16f));
        AddMeshSet(b_.Make("Posts", &g), posts, kPaint);
    }

    // ---- hazards ------------------------------------------------------------------------------
    void Walls() {
        if (l_.walls.empty()) return;
        GameObject& group = b_.Make("Walls", nullptr, {}, {}, "walls");
        int n = 0;
        for (const Span& span : l_.walls) {
            // Walls are cut into blocks of up to 4 units so that they can follow bends. A
            // remainder of half a unit or less is dropped: a span from 10 to 19 ends with a block
            // 1 long, while one from 10 to 18.4 stops after the block at 14.
            for (float s = span.s0; s < span.s1 - 0.5f; s += 4) {
                // The test point is the middle of a full block, so a block whose middle hangs over
                // a gap is left out.
                if (!l_.OnRoad(s + 2)) continue;
                float len = std::min(4.0f, span.s1 - s);
                TrackSample a = l_.At(s), b = l_.At(s + len);
                for (int side = -1; side <= 1; side += 2) {
                    // The centre is set in by half the block's thickness of 0.5, which brings the
                    // outer face in line with the edge of the road.
                    float lat = (a.width * 0.5f - 0.25f) * static_cast<float>(side);
                    Vector3 pa = a.c + a.right() * lat, pb = b.c + b.right() * lat;
                    // Raised by half the block's height of 2, so that it stands on the road.
                    Vector3 mid = (pa + pb) * 0.5f + Vector3(0, 1.0f, 0);
                    Vector3 dir = pb - pa;
                    // Yaw and pitch come from the chord between the two ends, in degrees. The
                    // pitch is negated because a positive pitch tilts the nose down, as with the
                    // main camera, so a climbing road needs a negative one.
                    float yaw = std::atan2(dir.x, dir.z) * 57.29578f;
                    float pitch = -std::atan2(dir.y, std::sqrt(dir.x * dir.x + dir.z * dir.z)) * 57.29578f;
                    GameObject& w = b_.Make("Wall", &group, Round3(mid), Round3(Vector3(pitch, yaw, 0)));
                    w.SetTag("Wall");
                    w.SetLayer(Layer("Wall"));
                    // High enough that the wall's lift (0.1 a step for a second) cannot carry the bike over.
                    Vector3 size(0.5f, 2.0f, Round3(glm::length(dir) + 0.05f));
                    AddBox(w, size);
                    GameObject& look = b_.Make("Block", &w);
                    // The size goes on a child and not on the wall itself, so the wall's node
                    // keeps a scale of one and its box is given in real units.
                    look.transform().SetLocalScale(size);
                    AddPrimitive(look, "Cube", (n++ % 2) ? Lit(0.92f, 0.15f, 0.15f) : Lit(0.97f, 0.97f, 0.97f));
                }
            }
        }
    }

    void Obstacles() {
        if (l_.obstacles.empty()) return;
        GameObject& group = b_.Make("Obstacles", nullptr, {}, {}, "obstacles");
        for (const ObstaclePlace& o : l_.obstacles) {
            TrackSample s = l_.At(o.s);
            // The layout decides the place and the kind; the random stream adds just a turn of up
            // to 20 degrees either way. The turn is drawn for each obstacle whatever its kind, so
            // changing a kind does not shift later draws.
            Vector3 at = s.c + s.right() * o.lateral;
            GameObject& ob = b_.Make(o.kind == 0 ? "Barrel" : o.kind == 1 ? "Crate" : "Rock", &group);
            ob.SetTag("Obstacle");
            ob.SetLayer(Layer("Obstacle"));
            ob.transform().SetLocalRotation(engine::math::Euler(0, Round3(s.yaw + rng_.Range(-20, 20)), 0));
            if (o.kind == 0) {
                // The node sits at half the box's height, 0.6 for a box of 1.2, so the box rests
                // on the road. The crate and the rock follow the same rule, with 0.65 for 1.3 and
                // 0.55 for 1.1.
                ob.transform().SetLocalPosition(Round3(at + Vector3(0, 0.6f, 0)));
                AddBox(ob, {1.1f, 1.2f, 1.1f});
                Shape(b_, "Drum", ob, "Cylinder", {0, 0, 0}, {1.1f, 0.6f, 1.1f}, Lit(0.95f, 0.42f, 0.08f));
                Shape(b_, "Band", ob, "Cylinder", {0, 0.2f, 0}, {1.13f, 0.08f, 1.13f}, kPaint);
                Shape(b_, "Band", ob, "Cylinder", {0, -0.2f, 0}, {1.13f, 0.08f, 1.13f}, kPaint);
            } else if (o.kind == 1) {
                ob.transform().SetLocalPosition(Round3(at + Vector3(0, 0.65f, 0)));
                AddBox(ob, {1.3f, 1.3f, 1.3f});
                Shape(b_, "Box", ob, "Cube", {0, 0, 0}, {1.3f, 1.3f, 1.3f}, Lit(0.72f, 0.5f, 0.27f));
                Shape(b_, "Slat", ob, "Cube", {0, 0, 0}, {1.34f, 0.18f, 1.34f}, Lit(0.5f, 0.33f, 0.17f));
            } else {
                ob.transform().SetLocalPosition(Round3(at + Vector3(0, 0.55f, 0)));
                AddBox(ob, {1.4f, 1.1f, 1.2f});
                // The ball is a little larger than its box in each direction, since the corners of
                // a box stick out past a round stone.
                Shape(b_, "Stone", ob, "Sphere", {0, 0, 0}, {1.6f, 1.2f, 1.4f}, kStone, {10, 30, 5});
            }
        }
    }

    void Rough() {
        if (l_.rough.empty()) return;
        GameObject& group = b_.Make("RoughGround", nullptr, {}, {}, "roughGround");
        for (const Span& span : l_.rough) {
            std::vector<TrackSample> samples;
            // Samples are taken every 2.5 units. The extra 0.01 keeps the last one when the
            // repeated float addition lands slightly past the end of the span.
            for (float s = span.s0; s <= span.s1 + 0.01f; s += 2.5f)
                if (l_.OnRoad(s)) samples.push_back(l_.At(s));
            // One sample gives a ribbon no faces and leaves no pair for a trigger volume.
            if (samples.size() < 2) continue;
            float half = samples.front().width * 0.5f;
            GameObject& patch = b_.Make("Gravel", &group);
            // The gravel lies at 0.03, above the centre dashes at 0.02, so it covers them. It is
            // set in 0.7 from the edge, which leaves the edge lines, ending at 0.6, in view.
            Mesh m = Ribbon(samples, -half + 0.7f, half - 0.7f, 0.03f);
            AddMesh(patch, m.v, m.t, kGravel);
            for (size_t i = 0; i < samples.size(); ++i) {
                for (int k = 0; k < 3; ++k) {
                    // Three pebbles per sample, scattered across the gravel and up to 1.2 along
                    // the road either way, about half the sample spacing, so that no rows show.
                    // They have no collider of their own.
                    Vector3 p = samples[i].c + samples[i].right() * rng_.Range(-half + 0.8f, half - 0.8f) +
                                samples[i].forward() * rng_.Range(-1.2f, 1.2f);
                    float sz = rng_.Range(0.12f, 0.3f);
                    Shape(b_, "Pebble", patch, "Sphere", Round3(p + Vector3(0, 0.03f, 0)),
                          Round3(Vector3(sz, sz * 0.5f, sz)), (k % 2) ? kStone : Lit(0.45f, 0.4f, 0.36f));
                }
            }
            // Trigger volumes along the patch; each entry restarts the shake.
            for (size_t i = 0; i + 1 < samples.size(); i += 4) {
                // A volume spans four segments, 10 units on unbroken road, and the last one is cut
                // short. With 7 samples the first runs from 0 to 4 and the second from 4 to 6.
                size_t j = std::min(i + 4, samples.size() - 1);
                // At a height of 3 with its centre 1.2 up, the volume reaches 0.3 below the road,
                // so wheels on the surface are well inside it.
                Vector3 mid = (samples[i].c + samples[j].c) * 0.5f + Vector3(0, 1.2f, 0);
                float len = glm::length(samples[j].c - samples[i].c);
                GameObject& t = b_.Make("RockShake", &group, Round3(mid), {0, Round3(samples[i].yaw), 0});
                t.SetTag("RockShake");
                t.SetLayer(Layer("Trigger"));
                AddBox(t, Round3(Vector3(samples[i].width, 3, len)), {0, 0, 0}, true);
            }
        }
    }

    void Triggers() {
        if (l_.speedTriggers.empty()) return;
        GameObject& group = b_.Make("SpeedTriggers", nullptr, {}, {}, "speedTriggers");
        for (const SpeedTriggerPlace& p : l_.speedTriggers) {
            TrackSample s = l_.At(p.s);
            GameObject& t = b_.Make("SpeedTrigger", &group, Round3(s.c + Vector3(0, 1.5f, 0)), {0, Round3(s.yaw), 0});
            t.SetLayer(Layer("Trigger"));
            // The gate is 2 units wider than the road, so a rider along the very edge still passes
            // through it, and it is 1 thick along the direction of travel.
            AddBox(t, Round3(Vector3(s.width + 2, 4, 1)), {0, 0, 0}, true);
            t.AddComponent<SpeedTrigger>().speedToSet = p.speed;
        }
    }

    // Volumes beside the road, under the whole level and past the run-out's end.
    void Boundaries() {
        GameObject& group = b_.Make("Boundaries", nullptr, {}, {}, "boundaries");
        // Builds one trigger volume from its world centre, yaw and full size. The group sits at
        // the origin, so the world position can be used as the local one.
        auto volume = [&](const Vector3& at, float yaw, const Vector3& size) {
            GameObject& v = b_.Make("Boundary", &group, Round3(at), {0, Round3(yaw), 0});
            v.SetLayer(Layer("Boundary"));
            AddBox(v, Round3(size), {0, 0, 0}, true);
            v.AddComponent<Boundary>();
        };
        for (const TrackPiece& p : l_.pieces) {
            const auto& s = p.samples;
            // Ground takes one volume per four segments on each side, to keep their number down; a
            // ramp has a single segment between its two samples.
            size_t stepN = p.kind == TrackPiece::Kind::Ramp ? 1 : 4;
            for (size_t i = 0; i + 1 < s.size(); i += stepN) {
                size_t j = std::min(i + stepN, s.size() - 1);
                Vector3 mid = (s[i].c + s[j].c) * 0.5f;
                // The lower end sets the height. The volume's centre is 4 below it and its height
                // is 9, so its top is 0.5 above the lower end and does not stand higher over a
                // slope.
                mid.y = std::min(s[i].c.y, s[j].c.y);
                // The length is measured flat, since the volume is turned by yaw alone and stays
                // level. The extra unit makes neighbours overlap, which closes the wedge that
                // opens between them on the outside of a bend.
                float len = glm::length(Vector3(s[j].c.x - s[i].c.x, 0, s[j].c.z - s[i].c.z)) + 1.0f;
                float yaw = std::atan2(s[j].c.x - s[i].c.x, s[j].c.z - s[i].c.z) * 57.29578f;
                float half = s[i].width * 0.5f;
                // With its centre 1.6 from the edge and a width of 2, a volume covers 0.6 to 2.6
                // beyond the road, which leaves the ramps' rails at 0.2 outside it.
                for (int side = -1; side <= 1; side += 2)
                    volume(mid + s[i].right() * ((half + 1.6f) * static_cast<float>(side)) + Vector3(0, -4, 0), yaw,
                           {2, 9, len});
            }
        }
        float lo = l_.minY(), minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
        // The extent is measured on the centre-line, so the margin added below has to make up for
        // the width of the road and for jumps that leave it.
        for (auto& p : l_.line) {
            minX = std::min(minX, p.c.x), maxX = std::max(maxX, p.c.x);
            minZ = std::min(minZ, p.c.z), maxZ = std::max(maxZ, p.c.z);
        }
        // One slab under the whole course, 40 units wider on each side. Its top is 12 below the
        // lowest height of the track, above the valley floor at 30 below, so a fall ends before
        // the floor is reached.
        volume({(minX + maxX) * 0.5f, lo - 14, (minZ + maxZ) * 0.5f}, 0, {maxX - minX + 80, 4, maxZ - minZ + 80});
        TrackSample end = l_.At(l_.length);
        // The end volume is 2 thick with its centre 1.5 past the end, so it begins half a unit
        // beyond the last bit of road.
        volume(end.c + end.forward() * 1.5f + Vector3(0, 2, 0), end.yaw, {end.width + 6, 8, 2});
    }

    // ---- finish -------------------------------------------------------------------------------
    void Finish() {
        TrackSample s = l_.At(l_.finishS);
        GameObject& group = b_.Make("Finish", nullptr, {}, {}, "finish");
        GameObject& line =
            b_.Make("FinishLine", &group, Round3(s.c + Vector3(0, 3, 0)), {0, Round3(s.yaw), 0}, "finishLine");
        line.SetLayer(Layer("Trigger"));
        // The trigger reaches from 1 below the road to 7 above it and is 2 wider than the road, so
        // a bike that crosses the line in the air still meets it.
        engine::Collider& volume = AddBox(line, Round3(Vector3(s.width + 2, 8, 1)), {0, 0, 0}, true);
        auto& finish = line.AddComponent<FinishLine>();
        finish.finishLine.Reset(&line.transform());
        finish.coll.Reset(&volume);
        // Checkered band on the road.
        Mesh black, white;
        // The number of columns is rounded down and the width shared out again, so the checks fill
        // the road exactly: 9 units give 11 columns of about 0.818 instead of 0.8.
        const int cols = static_cast<int>(s.width / 0.8f);
        float cw = s.width / static_cast<float>(cols);
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < cols; ++c) {
                Mesh& m = ((row + c) % 2) ? black : white;
                // Each row is 0.8 deep; the first ends at the line and the second starts there, so
                // the band is centred on it. Its lift of 0.025 differs from that of the painted
                // lines, which avoids flicker where they cross.
                Vector3 o = s.c + s.right() * (-s.width * 0.5f + cw * static_cast<float>(c)) +
                            s.forward() * (0.8f * static_cast<float>(row) - 0.8f) + Vector3(0, 0.025f, 0);
                int a = m.Add(o), b = m.Add(o + s.forward() * 0.8f), cc = m.Add(o + s.right() * cw),
                    d = m.Add(o + s.right() * cw + s.forward() * 0.8f);
                m.Quad(a, b, cc, d);
            }
        AddMesh(b_.Make("CheckerBlack", &group), black.v, black.t, Lit(0.08f, 0.08f, 0.08f));
        AddMesh(b_.Make("CheckerWhite", &group), white.v, white.t, kPaint);
        // The arch.
        GameObject& arch = b_.Make("Arch", &group, Round3(s.c), {0, Round3(s.yaw), 0}, "arch");
        // The posts stand 0.6 outside the road, and everything on the arch is placed in its local
        // space, with x across the road and z along it.
        float half = s.width * 0.5f + 0.6f;
        Shape(b_, "PostL", arch, "Cylinder", {-half, 3, 0}, {0.45f, 3, 0.45f}, Lit(0.9f, 0.15f, 0.2f));
        Shape(b_, "PostR", arch, "Cylinder", {half, 3, 0}, {0.45f, 3, 0.45f}, Lit(0.9f, 0.15f, 0.2f));
        Shape(b_, "Banner", arch, "Cube", {0, 6.3f, 0}, {2 * half + 0.6f, 1.4f, 0.3f}, Lit(0.12f, 0.2f, 0.55f));
        // Riders come from the arch's negative z side. The banner's face on that side is at -0.15,
        // the checks are at -0.16 and the text at -0.2, so each lies just in front of the one
        // before.
        GameObject& label = b_.Make("FinishLabel", &arch, {0, 6.3f, -0.2f});
        AddLabel(label, "FINISH", 1.1f, Color(1, 0.9f, 0.2f, 1), true);
        // Checks along the banner's top and bottom edges, and round caps on the posts.
        Mesh checksBlack, checksWhite;
        const float cell = 0.35f;
        for (int row = 0; row < 2; ++row)
            for (int c = 0; static_cast<float>(c) * cell < 2 * half + 0.6f - 1e-3f; ++c) {
                Mesh& m = ((c + row) % 2) ? checksBlack : checksWhite;
                // The banner reaches from 5.6 to 7.0. The lower row starts at 6.3 - 0.7 = 5.6 and
                // the upper one ends at 6.3 + 0.35 + 0.35 = 7.0, so both rows line up with its
                // edges.
                float x0 = -half - 0.3f + static_cast<float>(c) * cell, y0 = 6.3f + (row ? 0.35f : -0.7f);
                int q0 = m.Add({x0, y0, -0.16f}), q1 = m.Add({x0, y0 + cell, -0.16f}),
                    q2 = m.Add({x0 + cell, y0, -0.16f}), q3 = m.Add({x0 + cell, y0 + cell, -0.16f});
                // Here the first side runs up and the second across to the right, which makes the
                // quad face negative z, towards the approaching riders.
                m.Quad(q0, q1, q2, q3);
            }
        AddMesh(b_.Make("ChecksBlack", &arch), checksBlack.v, checksBlack.t, Lit(0.08f, 0.08f, 0.08f));
        AddMesh(b_.Make("ChecksWhite", &arch), checksWhite.v, checksWhite.t, kPaint);
        MeshSet caps;
        for (float x : {-half, half})
            caps.Add("Sphere", {x, 6.1f, 0}, {0.7f, 0.7f, 0.7f});
        AddMeshSet(b_.Make("Caps", &arch), caps, Lit(0.9f, 0.15f, 0.2f));
        Crowd(group, s);

        // The zones of the run-out, x1 nearest.
        GameObject& zones = b_.Make("Multipliers", &group, {}, {}, "multipliers");
        for (const ZonePlace& z : l_.zones) {
            TrackSample a = l_.At(z.span.s0), b = l_.At(z.span.s1);
            float len = glm::length(b.c - a.c);
            Vector3 mid = (a.c + b.c) * 0.5f;
            // Multipliers from 1 to 10 map onto 0 to 1, so the colours run through the whole
            // rainbow: 1 gives 0 and red, 10 gives 1 and violet. Larger values are clamped by
            // Rainbow.
            float hue = static_cast<float>(z.multiplier - 1) / 9.0f;
            Color col = Rainbow(hue);
            Look stripe;
            stripe.color = col;
            Mesh band = Ribbon(std::vector<TrackSample>{a, b}, -a.width * 0.5f, a.width * 0.5f, 0.03f);
            AddMesh(b_.Make("ZoneStripe", &zones), band.v, band.t, stripe);
            GameObject& block = b_.Make("Zone", &zones, Round3(mid + Vector3(0, 1.3f, 0)), {0, Round3(a.yaw), 0});
            block.SetLayer(Layer("Trigger"));
            // At 0.96 of the zone's length the box leaves a small gap to its neighbours, so
            // adjoining zones do not touch.
            AddBox(block, Round3(Vector3(a.width, 2.6f, len * 0.96f)));
            AddBody(block, 4, true, true);
            // The volume itself is never drawn: the zone shows as its stripe on the road and its label.
            GameObject& text = b_.Make("Label", &block, Round3(Vector3(0, 0.1f, -len * 0.5f - 0.05f)));
            AddLabel(text, "x", 1.6f, Color(1, 1, 1, 1), true);
            // Read from afar and never stacked: the nearest few zones show their labels.
            auto& screen = text.AddComponent<engine::ScreenLabel>();
            screen.group = "multipliers";
            screen.maxShown = 3;
            screen.minHeight = 56;
            screen.maxHeight = 120;
            screen.fadeStart = 45;
            screen.fadeEnd = 90;
            auto& zone = block.AddComponent<FinishMultiplier>();
            zone.multiplier = z.multiplier;
            // Called last, once the box, the body, the label child and the multiplier are in
            // place, so that it works on a complete zone.
            zone.CacheComponentsAndInitialize();
        }
        // The arrows point at a spot above the middle of the run-out.
        TrackSample mid =
            l_.At(l_.zones.empty() ? l_.length : (l_.zones.front().span.s0 + l_.zones.back().span.s1) * 0.5f);
        GameObject& target =
            b_.Make("FinishArrowTarget", &group, Round3(mid.c + Vector3(0, 2, 0)), {}, "finishArrowTarget");
        // The target is created after the finish component, so this link is filled in here rather
        // than with the others.
        finish.finishArrowTarget.Reset(&target.transform());
        for (int side = -1; side <= 1; side += 2) {
            // The arrows stand 25 units before the line; on a very short course the distance is
            // held at 0 so that they do not fall before the start of the track.
            TrackSample at = l_.At(std::max(0.0f, l_.finishS - 25));
            Vector3 p = at.c + at.right() * ((at.width * 0.5f + 2.5f) * static_cast<float>(side)) + Vector3(0, 3.5f, 0);
            GameObject& arrow = b_.Make("Arrow", &group, Round3(p), {0, Round3(at.yaw), 0});
            arrow.AddComponent<Arrow>().lookSpeed = 2;
            Shape(b_, "Head", arrow, "Cone", {0, 0, 0.5f}, {0.9f, 0.9f, 0.9f}, Lit(1.0f, 0.85f, 0.1f), {90, 0, 0});
            Shape(b_, "Shaft", arrow, "Cube", {0, 0, -0.3f}, {0.3f, 0.3f, 1.0f}, Lit(1.0f, 0.85f, 0.1f));
            // The post hangs under the group and not under the arrow, so it stays still when the
            // arrow turns to its target.
            Shape(b_, "Pole", b_.Make("ArrowPost", &group, Round3(p - Vector3(0, 2.5f, 0))), "Cylinder", {0, 0, 0},
                  {0.15f, 1.6f, 0.15f}, kConcrete);
        }
    }

    // Spectators behind barriers on both sides of the last stretch before the line, arms up, in a few
    // shirt colours: one mesh per colour for the whole crowd, and one for their heads.
    void Crowd(GameObject& group, const TrackSample& line) {
        GameObject& crowd = b_.Make("Crowd", &group, {}, {}, "crowd");
        static const Color kShirts[] = {
            {0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.5f, 0.95f, 1}, {1.0f, 0.8f, 0.15f, 1}, {0.3f, 0.75f, 0.3f, 1}};
        MeshSet shirts[4], heads, barriers;
        // From 4 to just under 34 units before the line in steps of 1.7, which gives up to 18
        // places on each side; places without road are passed over.
        for (float d = 4; d < 34; d += 1.7f) {
            float at = l_.finishS - d;
            if (!l_.OnRoad(at)) continue;
            TrackSample s = l_.At(at);
            for (int side = -1; side <= 1; side += 2) {
                // The barrier stands 1 unit outside the road, and the spectators' rows are
                // measured outward from it.
                Vector3 edge = s.c + s.right() * ((s.width * 0.5f + 1.0f) * static_cast<float>(side));
                barriers.AddTube(edge + s.forward() * -0.7f + Vector3(0, 0.9f, 0),
                                 edge + s.forward() * 0.7f + Vector3(0, 0.9f, 0), 0.08f, "Cylinder");
                barriers.Add("Cube", edge + Vector3(0, 0.45f, 0), {0.12f, 0.9f, 0.12f}, {0, s.yaw, 0});
                for (int rowIndex = 0; rowIndex < 2; ++rowIndex) {
                    // About a quarter of the places stay empty so that the rows look irregular. A
                    // skipped place makes no further draws, so this chance also affects everything
                    // drawn later.
                    if (rng_.Value() < 0.25f) continue;
                    // The second row stands 0.9 further out and 0.3 higher, so its people can be
                    // seen over the first.
                    Vector3 p =
                        edge + s.right() * ((0.9f + 0.9f * static_cast<float>(rowIndex)) * static_cast<float>(side)) +
                        s.forward() * rng_.Range(-0.4f, 0.4f) + Vector3(0, 0.3f * static_cast<float>(rowIndex), 0);
                    float hgt = rng_.Range(0.9f, 1.1f);
                    // The shirt is picked per person, and body and arms go into that colour's
                    // mesh. The positions are world positions, which works because the crowd's
                    // node sits at the origin.
                    MeshSet& body = shirts[rng_.Below(4)];
                    body.AddTube(p + Vector3(0, 0.55f, 0) * hgt, p + Vector3(0, 1.35f, 0) * hgt, 0.24f);
                    float wave = rng_.Range(0.2f, 0.5f);
                    for (int arm = -1; arm <= 1; arm += 2) {
                        Vector3 shoulder =
                            p + Vector3(0, 1.4f * hgt, 0) + s.right() * (0.22f * static_cast<float>(arm));
                        body.AddTube(shoulder,
                                     shoulder + s.right() * (wave * static_cast<float>(arm)) + Vector3(0, 0.6f, 0),
                                     0.07f, "Cylinder");
                    }
                    heads.Add("Sphere", p + Vector3(0, 1.68f * hgt, 0), {0.32f, 0.34f, 0.32f});
                }
            }
        }
        (void)line;
        // The index ties each mesh set to its colour in kShirts, so both arrays and the Below(4)
        // above have to keep the same length.
        for (int k = 0; k < 4; ++k) {
            Look shirt;
            shirt.color = kShirts[k];
            AddMeshSet(b_.Make("Spectators", &crowd), shirts[k], shirt);
        }
        AddMeshSet(b_.Make("Faces", &crowd), heads, Lit(0.88f, 0.69f, 0.55f));
        AddMeshSet(b_.Make("Barriers", &crowd), barriers, kPaint);
    }

    static Color Rainbow(float t) {
        // Red through orange, yellow, green, blue to violet.
        static const Color kStops[] = {{0.95f, 0.2f, 0.2f, 1},  {1.0f, 0.55f, 0.1f, 1},   {1.0f, 0.88f, 0.1f, 1},
                                       {0.3f, 0.85f, 0.25f, 1}, {0.15f, 0.55f, 0.95f, 1}, {0.65f, 0.3f, 0.95f, 1}};
        // Six stops make five stretches, so t is clamped and scaled to 0..5; the whole part picks
        // the stretch and the rest blends within it. A t of 0.5 becomes 2.5: stretch 2, halfway
        // from yellow to green.
        float x = std::clamp(t, 0.0f, 1.0f) * 5;
        // At t = 1 the scaled value is exactly 5, which would read past the last stop. Holding the
        // index at 4 gives a blend of 1 instead, which is the last colour itself.
        int i = std::min(4, static_cast<int>(x));
        float f = x - static_cast<float>(i);
        const Color &a = kStops[i], &b = kStops[i + 1];
        return Color(Round3(a.r + (b.r - a.r) * f), Round3(a.g + (b.g - a.g) * f), Round3(a.b + (b.b - a.b) * f), 1);
    }

    // ---- scenery ------------------------------------------------------------------------------
    void Scenery() {
        GameObject& group = b_.Make("Scenery", nullptr, {}, {}, "scenery");
        float lo = l_.minY();
        TrackSample mid = l_.At(l_.length * 0.5f);
        // The valley plane is centred under the middle of the track, 30 below its lowest height.
        // Pillars and mountains use the same lo - 30, so the three have to change together.
        GameObject& floor = b_.Make("Valley", &group, Round3(Vector3(mid.c.x, lo - 30, mid.c.z)));
        floor.transform().SetLocalScale({400, 1, 400});
        AddPrimitive(floor, "Plane", kGrassDark);
        // Trees on the verges, each with its shade: a few shapes, each one mesh for its crown and one for its trunk, so
        // equal trees are drawn together; size and turn vary per tree. Rocks between them.
        const MeshSet* crowns[kTreeShapes];
        // The crowns are built before the loop and then used by pointer; they live in
        // crownShapes_, which stays put while the level is being built.
        for (int k = 0; k < kTreeShapes; ++k)
            crowns[k] = &TreeCrown(k);
        MeshSet trunk;
        trunk.Add("Cylinder", {0, 0.5f, 0}, {0.32f, 0.5f, 0.32f});
        MeshSet rock = RockShape();
        for (const TrackSample& s : pieceSamples_) {
            // One roll decides both whether something stands here and what: up to 0.35 a tree,
            // from there to 0.45 a rock, above that nothing. More than half of the samples stay
            // bare.
            float roll = rng_.Value();
            if (roll > 0.45f) continue;
            int side = rng_.Value() < 0.5f ? -1 : 1;
            // At 2.5 to 8 units outside the road, plants stay on the verge, which is 9 wide; the
            // -0.25 below matches its height.
            float lat = (s.width * 0.5f + rng_.Range(2.5f, 8.0f)) * static_cast<float>(side);
            Vector3 p = s.c + s.right() * lat + Vector3(0, -0.25f, 0);
            float turn = Round3(rng_.Range(0, 360));
            if (roll > 0.35f) {
                float size = rng_.Range(0.6f, 1.5f);
                GameObject& r = b_.Make("Rock", &group, Round3(p), {0, turn, 0});
                r.transform().SetLocalScale(Round3(Vector3(size, size * rng_.Range(0.6f, 1.0f), size)));
                AddMeshSet(r, rock, kStone);
                Shape(b_, "Shade", r, "Cylinder", {0, 0.03f, 0}, {2.0f, 0.01f, 1.8f}, kGrassShade);
                continue;
            }
            int shape = rng_.Below(kTreeShapes);
            float h = rng_.Range(3.0f, 5.5f);
            GameObject& tree = b_.Make("Tree", &group, Round3(p), {0, turn, 0});
            // The crown shapes are modelled 4 units tall, so dividing by 4 turns the wanted height
            // into a scale: 5 gives 1.25. Trunk and shade are children and grow along with it.
            tree.transform().SetLocalScale(Round3(Vector3(h / 4, h / 4, h / 4)));
            AddMeshSet(b_.Make("Trunk", &tree), trunk, Lit(0.45f, 0.3f, 0.18f));
            float g = Round3(rng_.Range(0.0f, 0.12f));
            AddMeshSet(b_.Make("Crown", &tree), *crowns[shape],
                       shape < 2 ? Lit(0.1f + g, 0.42f + g, 0.22f) : Lit(0.3f + g, 0.58f + g, 0.2f));
            Shape(b_, "Shade", tree, "Cylinder", {0, 0.03f, 0}, {2.8f, 0.01f, 2.8f}, kGrassShade);
        }
        Clouds(group);
        // Pillars under the road where it is high above the valley.
        for (size_t i = 0; i < pieceSamples_.size(); i += 10) {
            const TrackSample& s = pieceSamples_[i];
            // The height left between the underside of the skirt, 1.6 below the road, and the
            // valley floor. With the road at 10 and lo at 0 that is 38.4, so the centre lies at 10
            // - 1.6 - 19.2 = -10.8 and the foot at -30.
            float h = s.c.y - 1.6f - (lo - 30);
            if (h < 2) continue;
            Shape(b_, "Pillar", group, "Cylinder", Round3(s.c - Vector3(0, 1.6f + h * 0.5f, 0)),
                  Round3(Vector3(2.2f, h * 0.5f, 2.2f)), kConcrete);
        }
        // Mountains far away on both sides; the fog softens them.
        for (int k = 0; k < 14; ++k) {
            // Dividing by 13 spreads the 14 mountains from the very start of the track to its very
            // end.
            TrackSample s = l_.At(l_.length * static_cast<float>(k) / 13.0f);
            int side = (k % 2) ? 1 : -1;
            float dist = rng_.Range(160, 260);
            float h = rng_.Range(60, 130);
            Vector3 p = s.c + s.right() * (dist * static_cast<float>(side)) + s.forward() * rng_.Range(-40, 40);
            // The foot is put on the valley floor whatever the height of the road beside it.
            p.y = lo - 30;
            GameObject& m = b_.Make("Mountain", &group, Round3(p), {0, Round3(rng_.Range(0, 360)), 0});
            Shape(b_, "Rock", m, "Cone", Round3(Vector3(0, h * 0.5f, 0)), Round3(Vector3(h * 1.4f, h, h * 1.2f)),
                  Lit(0.45f, 0.5f, 0.55f));
            // The cap covers the top from 0.72 to 1.0 of the height. There the rock cone is still
            // 1.4 * 0.28 = 0.392 of h wide, so a cap 0.4 wide just encloses it.
            Shape(b_, "Snow", m, "Cone", Round3(Vector3(0, h * 0.86f, 0)),
                  Round3(Vector3(h * 0.4f, h * 0.28f, h * 0.35f)), Lit(0.96f, 0.97f, 1.0f));
        }
    }

    static constexpr int kTreeShapes = 4;
    // Firs of stacked cones (two heights) and broadleaves of clustered balls (two spreads), 4 units tall.
    const MeshSet& TreeCrown(int shape) {
        MeshSet& m = crownShapes_[shape];
        // Built on first use and kept: a filled vertex list marks a shape as done, and later calls
        // return the same one. The reference points into this object.
        if (!m.vertices.empty()) return m;
        if (shape < 2) {
            int layers = shape == 0 ? 3 : 4;
            for (int i = 0; i < layers; ++i) {
                // f rises from 0 towards 1 over the layers, moving each cone up and narrowing it.
                // For the top one of three, f is 0.667, the centre is at about 3.43 and the width
                // is 2.6 * 0.533 = 1.39.
                float f = static_cast<float>(i) / static_cast<float>(layers);
                float w = 2.6f * (1 - f * 0.7f);
                m.Add("Cone", {0, 1.2f + f * 2.6f + 0.5f, 0}, {w, 1.5f, w}, {0, 25.0f * static_cast<float>(i), 0});
            }
        } else {
            float spread = shape == 2 ? 0.8f : 1.1f;
            m.Add("Sphere", {0, 2.8f, 0}, {2.2f, 2.0f, 2.2f}, {0, 0, 0}, 1);
            for (int i = 0; i < 2; ++i) {
                // The two side balls lie half a turn apart, and the 0.4 turns the pair off the
                // axes so that the tree does not look square-on.
                float a = static_cast<float>(i) * 3.1416f + 0.4f;
                m.Add("Sphere", {std::sin(a) * spread, 2.3f + 0.25f * static_cast<float>(i % 2), std::cos(a) * spread},
                      {1.6f, 1.4f, 1.6f}, {0, 40.0f * static_cast<float>(i), 0}, 1);
            }
            m.Add("Sphere", {0.1f, 3.6f, 0.1f}, {1.5f, 1.3f, 1.5f}, {0, 0, 0}, 1);
        }
        return m;
    }

    static MeshSet RockShape() {
        MeshSet m;
        m.Add("Sphere", {0, 0.3f, 0}, {1.4f, 0.9f, 1.1f}, {8, 20, 4});
        m.Add("Sphere", {0.45f, 0.2f, 0.25f}, {0.8f, 0.6f, 0.7f}, {0, 50, 12});
        return m;
    }

    // Clouds high over both sides of the course, in the theme's colour; the fog softens the far ones.
    void Clouds(GameObject& group) {
        const SkyTheme& sky = SkyThemeOf(d_.theme);
        // A theme without clouds returns before any draw. Since Scenery calls this before it
        // places the mountains, the number of clouds also changes where the mountains stand for a
        // given seed.
        if (sky.clouds <= 0) return;
        MeshSet shapes[3];
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 4 + k; ++i) {
                // The balls are 9 apart and centred on the node: shape 0 has four, at -13.5, -4.5,
                // 4.5 and 13.5. Shapes 1 and 2 have five and six.
                float x = (static_cast<float>(i) - (3.0f + static_cast<float>(k)) * 0.5f) * 9.0f;
                float r = 9.0f + 4.0f * static_cast<float>((i + k) % 3);
                shapes[k].Add("Sphere", {x, r * 0.2f, static_cast<float>((i * 7 + k) % 5) - 2.0f},
                              {r * 1.6f, r * 0.8f, r * 1.3f}, {0, 0, 0}, 1);
            }
        Look look;
        look.color = sky.cloud;
        look.unlit = true;
        float lo = l_.minY();
        for (int k = 0; k < sky.clouds; ++k) {
            // The track is divided into as many equal stretches as there are clouds, with one
            // cloud at a random spot in each, so they cannot all bunch up. With 5 clouds over 500
            // units, k = 2 falls between 200 and 300.
            TrackSample s = l_.At(l_.length * (static_cast<float>(k) + rng_.Value()) / static_cast<float>(sky.clouds));
            int side = (k % 2) ? 1 : -1;
            Vector3 p =
                s.c + s.right() * (rng_.Range(60, 200) * static_cast<float>(side)) + s.forward() * rng_.Range(40, 140);
            p.y = std::max(lo, s.c.y) + rng_.Range(70, 120);
            GameObject& cloud = b_.Make("Cloud", &group, Round3(p), {0, Round3(rng_.Range(0, 360)), 0});
            AddMeshSet(cloud, shapes[k % 3], look);
        }
    }

    // ---- centre-line, player, flow ------------------------------------------------------------
    void Waypoints() {
        GameObject& group = b_.Make("Waypoints", nullptr, {}, {}, "waypoints");
        int n = 0;
        // Far below any real distance, so that the first sample is kept.
        float last = -1e9f;
        for (const TrackSample& s : l_.line) {
            // Points are spaced about 10 apart; the 9.9 lets samples through that come out a
            // little short of 10 by rounding. The last sample is kept at any spacing, so the chain
            // reaches the end of the track.
            if (s.s - last < 9.9f && &s != &l_.line.back()) continue;
            last = s.s;
            b_.Make("Waypoint" + std::to_string(n), &group, Round3(s.c + Vector3(0, 0.4f, 0)), {0, Round3(s.yaw), 0},
                    "waypoint" + std::to_string(n));
            // Counts the points that were kept, so the numbers in names and ids run on without
            // holes.
            ++n;
        }
        // The ranking's manager joins the chain once the race module provides it.
        auto& registry = engine::ComponentRegistry::Instance();
        if (registry.Has("WaypointsManager")) group.AddComponent(registry.Create("WaypointsManager"));
    }

    void Player() {
        // The player starts 3 units along the track; Flow puts the first spawn point at the same
        // distance, so the two should be changed together.
        TrackSample s = l_.At(3);
        Vector3 at = Round3(s.c + Vector3(0, 0.36f, 0));
        player_ = engine::Instantiate(engine::PrefabRef{"Player"}, at, engine::math::Euler(0, Round3(s.yaw), 0));
        // The copy answers to its template's name ("Player"), as do the ids inside it ("Player/handle").
    }

    // An arch over the road, a third of the way down, away from ramps and gaps; riding through it opens the
    // bonus offer.
    GameObject& BonusGate() {
        // The search starts at 0.35 of the way to the finish and moves on in steps of 10 until a
        // place is clear, giving up 40 before the line. If none is clear, the starting place is
        // used.
        float at = l_.finishS * 0.35f;
        for (float s = at; s < l_.finishS - 40; s += 10) {
            bool clear = true;
            for (const Span& g : l_.gaps)
                if (s > g.s0 - 25 && s < g.s1 + 12) clear = false;
            // A place is refused from 15 before a ramp's foot to 5 past its lip. With the foot at
            // 150 and the lip at 156, a search from 140 passes over 140, 150 and 160 and settles
            // on 170.
            for (const TrackPiece& p : l_.pieces)
                if (p.kind == TrackPiece::Kind::Ramp && s > p.samples[0].s - 15 && s < p.samples[1].s + 5)
                    clear = false;
            if (clear) {
                at = s;
                break;
            }
        }
        TrackSample s = l_.At(at);
        GameObject& gate = b_.Make("BonusGate", nullptr, Round3(s.c), {0, Round3(s.yaw), 0}, "bonusGate");
        float half = s.width * 0.5f + 0.6f;
        const Look gold = Lit(1.0f, 0.72f, 0.12f);
        Shape(b_, "PostL", gate, "Cylinder", {-half, 3, 0}, {0.45f, 3, 0.45f}, gold);
        Shape(b_, "PostR", gate, "Cylinder", {half, 3, 0}, {0.45f, 3, 0.45f}, gold);
        Shape(b_, "Banner", gate, "Cube", {0, 6.3f, 0}, {2 * half + 0.6f, 1.4f, 0.3f}, Lit(0.45f, 0.12f, 0.6f));
        GameObject& label = b_.Make("BonusLabel", &gate, {0, 6.3f, -0.2f});
        AddLabel(label, "BONUS", 1.1f, Color(1, 0.85f, 0.2f, 1), true);
        GameObject& volume = b_.Make("BonusTrigger", &gate, {0, 3, 0}, {}, "bonusTrigger");
        volume.SetLayer(Layer("Trigger"));
        // Wider than the road by 2 and 8 high, like the finish trigger, so a rider at the edge or
        // in the air still goes through it.
        AddBox(volume, Round3(Vector3(s.width + 2, 8, 1)), {0, 0, 0}, true);
        volume.AddComponent<BonusLevelOffer>();
        return gate;
    }

    void Flow() {
        GameObject& level = b_.Make("Level", nullptr, {}, {}, "level");
        // The leading :: picks the game's Level component; without it the name would mean the
        // builder class this method belongs to.
        auto& lv = level.AddComponent<::Level>();
        // The link needs the bicycle placed by Player, so that step has to run first.
        if (player_) lv.bicycleController.Reset(player_->GetComponent<BicycleController>());
        level.AddComponent<ObstacleCollisionHandler>();
        auto& bonus = level.AddComponent<BonusLevelController>();
        if (d_.bonusGate) bonus.bonusLevelObj.Reset(&BonusGate());
        // Revival points: the handler's own node first, then along the road away from ramps and gaps.
        TrackSample s0 = l_.At(3);
        GameObject& spawns =
            b_.Make("SpawnPoints", nullptr, Round3(s0.c + Vector3(0, 0.5f, 0)), {0, Round3(s0.yaw), 0}, "spawnPoints");
        spawns.AddComponent<SpawnPointHandler>();
        int n = 0;
        // A point every 50 units, stopping 10 short of the finish. The clearances are the same as
        // for the bonus gate, but a blocked place is left out here, not moved along.
        for (float s = 50; s < l_.finishS - 10; s += 50) {
            bool clear = true;
            for (const Span& g : l_.gaps)
                if (s > g.s0 - 25 && s < g.s1 + 12) clear = false;
            for (const TrackPiece& p : l_.pieces)
                if (p.kind == TrackPiece::Kind::Ramp && s > p.samples[0].s - 15 && s < p.samples[1].s + 5)
                    clear = false;
            if (!clear) continue;
            TrackSample t = l_.At(s);
            // The parent is placed and turned to the road at the start, so the world position has
            // to be brought into its space: first its position is taken off, then its rotation
            // undone.
            Vector3 world = t.c + Vector3(0, 0.5f, 0) - spawns.transform().position();
            Vector3 local = glm::inverse(spawns.transform().rotation()) * world;
            // Parent and child both turn about the upright axis alone, so the difference of the
            // yaws is the right local angle.
            b_.Make("SpawnPoint" + std::to_string(n), &spawns, Round3(local), {0, Round3(t.yaw - s0.yaw), 0},
                    "spawnPoint" + std::to_string(n));
            ++n;
        }
    }

    // ---- opponents -------------------------------------------------------------------------------
    // A path along the centre-line, a generator that fills it, and the names they ride under.
    void Opponents() {
        // A boss needs the path and the names even when there are no other riders, so the method
        // returns early only when both are absent.
        if (d_.riders <= 0 && !d_.boss) return;
        GameObject& pathObj = b_.Make("RacePath", nullptr, {}, {}, "racePath");
        auto& path = pathObj.AddComponent<engine::SplinePath>();
        float last = -1e9f;
        for (const TrackSample& t : l_.line) {
            // The same thinning as in Waypoints, including the last sample, but at 0.05 above the
            // road, which is the height the riders' path runs at.
            if (t.s - last < 9.9f && &t != &l_.line.back()) continue;
            last = t.s;
            path.points.push_back(Round3(t.c + Vector3(0, 0.05f, 0)));
        }
        GameObject& gen = b_.Make("Opponents", nullptr, {}, {}, "opponents");
        gen.AddComponent<FileReader>().fileName = "Names";
        gen.AddComponent<NameAssigner>();
        if (d_.riders > 0) {
            auto& g = gen.AddComponent<NpcGenerator>();
            g.paths.push_back(&path);
            g.countPerPath = static_cast<float>(d_.riders);
            // Riders start spread over the first stretch and ride a little slower than the player's top speed.
            g.minDistance = 0.02f, g.maxDistance = 0.45f;
            g.minSpeed = 12, g.maxSpeed = 20;
            // The outer limit stays 1.5 inside the road's edge and never drops below 1, which
            // keeps it above the minimum of 0.5. A road 8 wide gives 2.5; one 4 wide would give
            // 0.5 and is raised to 1.
            g.minOffsetX = 0.5f, g.maxOffsetX = std::max(1.0f, d_.width * 0.5f - 1.5f);
        }
        if (d_.boss) {
            std::string err;
            GameObject* boss =
                race_authoring::PlaceTemplate(engine::PrefabRef{"BossRider"}, gen.transform(), "boss", err);
            // The path has its points by now, which the prompt needs to measure its length.
            if (boss) BossPrompt(*boss, path);
        }
    }

    // The boss rides the race path from a little ahead of the player; the prompt shows it there, framed
    // from the front by a camera of its own, under a name plate of its own.
    void BossPrompt(GameObject& boss, engine::SplinePath& path) {
        auto* follower = boss.GetComponent<engine::SplineFollower>();
        // The length is checked before anything is divided by it below. Without a follower or a
        // usable path the boss stays in the scene, but without prompt, camera or scene object.
        if (!follower || path.length() <= 0) return;
        follower->spline.Reset(&path);
        const float ahead = 9.0f;
        // The follower starts at a fraction of the path, not at a distance: 9 units on a path of
        // 450 give 0.02. The same distance places the camera and the name plate, so they frame the
        // spot where the boss stands.
        follower->startPercent = Round3(ahead / path.length());
        const Vector3 at = path.PointAtDistance(ahead);
        Vector3 fwd = path.TangentAtDistance(ahead);
        // The slope is removed from the direction so that the camera's offset and yaw are worked
        // out on the level.
        fwd = glm::normalize(Vector3(fwd.x, 0, fwd.z));
        // From the front and to the left: the sun of every theme comes from behind on the left.
        const Vector3 right(fwd.z, 0, -fwd.x);
        // The direction from the boss to the camera, a little more to the left than to the front.
        const Vector3 look = glm::normalize(fwd * 0.55f - right * 0.83f);
        // The camera looks back along that direction, hence the minus signs. For a road running
        // along z, look is about (-0.83, 0, 0.55) and the yaw about 123.5 degrees.
        const float camYaw = std::atan2(-look.x, -look.z) * 57.29578f;
        GameObject& cam = b_.Make("BossCamera", nullptr, Round3(at + look * 10.5f + Vector3(0, 2.2f, 0)),
                                  {10.0f, Round3(camYaw), 0}, "bossCamera");
        AddCamera(cam, 50, 0.1f, 1200, 5, true);
        // The plate shares the camera's yaw, because a label is read by someone looking along its
        // own forward direction, as with the finish label.
        GameObject& plate = b_.Make("BossPromptName", nullptr, Round3(at + Vector3(0, 3.9f, 0)), {0, Round3(camYaw), 0},
                                    "bossPromptName");
        AddLabel(plate, "THE BOSS", 0.5f, Color(1.0f, 0.77f, 0.15f, 1), true);
        // The plate starts out hidden; BossScene gets a reference to it below.
        plate.SetActive(false);
        GameObject* label = nullptr;
        std::vector<engine::Transform*> todo{&boss.transform()};
        // Walks the boss's whole tree, itself included, with a stack instead of recursion, and
        // stops at the first node called NameLabel. If there is none, label stays null and is
        // passed on as such.
        while (!todo.empty() && !label) {
            engine::Transform* t = todo.back();
            todo.pop_back();
            if (t->gameObject().name() == "NameLabel") label = &t->gameObject();
            for (engine::Transform* c : t->children())
                todo.push_back(c);
        }
        GameObject& sceneObject = b_.Make("BossScene", nullptr, {}, {}, "bossScene");
        auto& bossScene = sceneObject.AddComponent<BossScene>();
        bossScene.playerBike.Reset(player_);
        bossScene.playerCam.Reset(camera_);
        bossScene.bossCam.Reset(&cam);
        bossScene.promptName.Reset(&plate);
        bossScene.actualName.Reset(label);
    }

    const TrackDescription& d_;
    const TrackLayout& l_;
    // One stream for the whole build. Its state after each draw is what ties a seed to a level, so
    // the number and order of draws have to stay the same for levels to come out alike.
    Rng rng_;
    SceneBuilder b_;
    // Samples of the ground pieces in track order, filled by Ground and read by Scenery.
    std::vector<TrackSample> pieceSamples_;
    // Set by Player and read by Flow and BossPrompt; null until then.
    GameObject* player_ = nullptr;
    GameObject* camera_ = nullptr;
    // A cache filled by TreeCrown; an entry without vertices has not been built yet.
    MeshSet crownShapes_[kTreeShapes];
};

} // namespace

void BuildLevel(const TrackDescription& d, const TrackLayout& layout, uint32_t seed, engine::Scene& scene) {
    // The builder is a temporary: its random stream and its crown cache end with this line, while
    // the objects it made remain in the scene for the steps below.
    Level(d, layout, seed, scene).Build();
    if (d.riders > 0 || d.boss) {
        // The engine has a random generator of its own, apart from the builder's. It is seeded
        // right before the race is authored, so that draws from it repeat for the same seed.
        engine::Random::InitState(seed);
        std::string error;
        race_authoring::AuthorRace(scene, seed, error);
        // A failure here is logged and the build goes on; it is not handed back to WriteLevel.
        if (!error.empty()) engine::Log::Error("author", d.name + ": " + error);
        // Each rider turns its cranks at its own pace, so a bunch does not pedal in step.
        std::vector<NPC*> riders;
        race_authoring::CollectInScene(scene, riders);
        // A separate stream with a seed derived from the level's, so the riders' pace can change
        // without touching the layout or the scenery.
        Rng cadence(seed ^ 0x5EEDu);
        // A number is drawn only for riders that have a living body with an Animator, in the order
        // CollectInScene lists them. The result lies within a fifth of normal speed either way.
        for (NPC* npc : riders)
            if (auto* legs = npc->aliveBody ? npc->aliveBody->GetComponent<engine::Animator>() : nullptr)
                legs->speed = Round3(cadence.Range(0.8f, 1.2f));
    }
    // The bicycle's own authoring steps; on the template's values they change nothing.
    if (auto* bike = engine::World::Current().FindObjectOfType<BicycleController>(true)) {
        bike->CacheRagdoll();
        if (bike->settings.stuntController) bike->settings.stuntController->SortByHeightInDescendingOrder();
    }
}

bool WriteLevel(const std::string& trackPath, long long seed, const std::string& outPath, std::string& error) {
    TrackDescription d;
    if (!ReadTrackDescription(trackPath, d, error)) return false;
    // A negative seed means the one in the track description. The chosen seed is cut to 32 bits,
    // so 4294967296 would act as 0, and it serves both the layout and the build.
    uint32_t useSeed = seed >= 0 ? static_cast<uint32_t>(seed) : static_cast<uint32_t>(d.seed);
    TrackLayout layout = LayOut(d, useSeed);
    engine::Scene* scene = engine::Scenes().CreateScene(d.name);
    // The scene is made active before the build, since BuildLevel also looks for the bicycle
    // through the current world and not through the scene it is given.
    engine::Scenes().SetActiveScene(scene);
    BuildLevel(d, layout, useSeed, *scene);
    return engine::SceneFile::Save(*scene, outPath, error);
}

} // namespace author
