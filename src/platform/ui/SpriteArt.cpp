// SpriteArt: signed-distance shapes, supersampled into an atlas, so the game needs no image files for its chrome.
#include "platform/ui/SpriteArt.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/render/Texture.h"

namespace engine {
namespace {

using V2 = Vector2;
using Shade = std::function<Color(V2 p)>; // p in -1..1 across the sprite (y up); alpha 0 outside

// Draws the built-in sprites from formulas and lays them out in one atlas texture. Each picture is
// a function from a point to a colour, mostly built from signed distances that are negative
// inside: min joins shapes, max intersects them, and max with a negated distance cuts one out.
// Arts lists the pictures with sizes and borders, BuildSpriteArt gives each a fixed slot and a
// deferred callback, and Paint later samples the function for the pixels of that slot.
constexpr Color Hex(uint32_t rgb, float a = 1) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, a};
}
Color Mix(Color a, Color b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// Paints b over a.
Color Over(Color a, Color b) {
    // Colours are not premultiplied, so each is weighted by its alpha and the sum divided by the
    // resulting alpha; a zero result has to return before that division. White at 0.55 over an
    // opaque colour gives alpha 1 and 55% white.
    float out = b.a + a.a * (1 - b.a);
    if (out <= 0) return Color::Clear();
    auto ch = [&](float x, float y) { return (y * b.a + x * a.a * (1 - b.a)) / out; };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), out};
}
constexpr Color kNone = Color::Clear();

float SdCircle(V2 p, float r) { return glm::length(p) - r; }
float SdBox(V2 p, V2 half, float r) {
    // Measures to a box shrunk by the corner radius and takes the radius off again, so half
    // already includes the rounding. The first term below is the distance outside, the second the
    // depth inside. With half 33 and radius 32, the straight core reaches 1 to each side of the
    // centre.
    V2 q = glm::abs(p) - half + V2(r);
    return glm::length(glm::max(q, V2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
float SdSegment(V2 p, V2 a, V2 b, float r) {
    V2 pa = p - a, ba = b - a;
    // How far from a to b the nearest point lies. Holding it to 0..1 gives round ends; a and b
    // must differ, as their squared length divides.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}
// Signed distance to a closed polygon (negative inside, even-odd rule).
float SdPolygon(V2 p, const std::vector<V2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        V2 e = v[j] - v[i], w = p - v[i];
        V2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        // The three tests agree when the edge crosses the height of p on one given side of it.
        // Each such crossing flips the sign, and an odd count leaves it negative, inside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}
std::vector<V2> StarPoints(float outer, float inner, V2 c = {0, 0}) {
    std::vector<V2> pts;
    for (int i = 0; i < 10; ++i) {
        // Starts straight up and steps 36 degrees, so even points are tips and odd ones the
        // notches between them.
        float a = math::kPi / 2 + i * math::kPi / 5;
        float r = (i % 2 == 0) ? outer : inner;
        pts.push_back(c + V2(std::cos(a), std::sin(a)) * r);
    }
    return pts;
}

// A filled shape with an outline ring and a vertical gradient.
Color Fill(float sd, float outline, Color edge, Color top, Color bottom, float y) {
    if (sd > 0) return kNone;
    // The ring lies within the shape: with outline 0.09, depths up to 0.09 get the edge colour and
    // the gradient starts below that.
    if (sd > -outline) return edge;
    return Mix(bottom, top, y * 0.5f + 0.5f);
}

Color Coin(V2 p) {
    float r = glm::length(p);
    if (r > 0.98f) return kNone;
    if (r > 0.9f) return Hex(0x8A5410);
    if (r > 0.8f) return Mix(Hex(0xD98E1C), Hex(0xFFD54A), p.y * 0.5f + 0.5f);
    Color face = Mix(Hex(0xF6A821), Hex(0xFFE27A), p.y * 0.5f + 0.5f);
    if (r > 0.68f) face = Mix(Hex(0xE8981E), Hex(0xFFD95C), p.y * 0.5f + 0.5f);
    // Must follow the band above: both cover 0.68 to 0.7, and there the ring has to win.
    if (r > 0.66f && r <= 0.7f) face = Hex(0xC97D14);
    static const std::vector<V2> kCoinStar = StarPoints(0.46f, 0.2f);
    float star = SdPolygon(p - V2(0, -0.03f), kCoinStar);
    if (star < 0) face = star > -0.06f ? Hex(0xC97D14) : Mix(Hex(0xF29A17), Hex(0xFFD34A), p.y * 0.5f + 0.5f);
    // Shine on the upper left.
    float shine = SdCircle(p - V2(-0.34f, 0.4f), 0.13f);
    if (shine < 0) face = Over(face, Color(1, 1, 1, 0.55f));
    return face;
}

const std::vector<V2>& BigStar() {
    static const std::vector<V2> pts = StarPoints(0.98f, 0.46f);
    return pts;
}

Color Star(V2 p) {
    float sd = SdPolygon(p - V2(0, -0.06f), BigStar());
    Color c = Fill(sd, 0.09f, Hex(0xB85F00), Hex(0xFFEA61), Hex(0xFFAA00), p.y);
    if (c.a > 0 && sd < -0.09f && p.y > 0.05f && p.x < 0.05f && sd > -0.2f) c = Over(c, Color(1, 1, 1, 0.35f));
    return c;
}

Color StarShape(V2 p) {
    float sd = SdPolygon(p - V2(0, -0.06f), BigStar());
    return Fill(sd, 0.09f, Color(0.78f, 0.78f, 0.78f, 1), Color::White(), Color(0.9f, 0.9f, 0.9f, 1), p.y);
}

Color Crown(V2 p) {
    static const std::vector<V2> body{{-0.8f, -0.55f}, {-0.9f, 0.35f}, {-0.45f, 0.0f}, {0.0f, 0.55f},
                                      {0.45f, 0.0f},   {0.9f, 0.35f},  {0.8f, -0.55f}};
    float sd = SdPolygon(p, body);
    sd = std::min(sd, SdBox(p - V2(0, -0.68f), {0.8f, 0.13f}, 0.05f));
    for (V2 tip : {V2(-0.9f, 0.42f), V2(0, 0.64f), V2(0.9f, 0.42f)})
        sd = std::min(sd, SdCircle(p - tip, 0.12f));
    Color c = Fill(sd, 0.08f, Hex(0x9A5A05), Hex(0xFFE066), Hex(0xF3A712), p.y);
    if (c.a > 0 && sd < -0.08f) {
        for (V2 g : {V2(-0.45f, -0.3f), V2(0, -0.3f), V2(0.45f, -0.3f)})
            if (SdCircle(p - g, 0.11f) < 0) c = g.x == 0 ? Hex(0x2FA3E6) : Hex(0xE63946);
    }
    return c;
}

Color Flag(V2 p) {
    if (SdBox(p - V2(-0.7f, -0.05f), {0.06f, 0.9f}, 0.04f) < 0) return Mix(Hex(0x4A4E57), Hex(0x9AA0AA), p.x + 0.76f);
    if (SdCircle(p - V2(-0.7f, 0.88f), 0.1f) < 0) return Hex(0xFFC93C);
    // Waving cloth: shift y by a sine of x.
    V2 q{p.x, p.y - 0.06f * std::sin((p.x + 0.64f) * 5.0f)};
    float sd = SdBox(q - V2(0.1f, 0.42f), {0.72f, 0.4f}, 0.03f);
    if (sd > 0) return kNone;
    if (sd > -0.05f) return Hex(0x22252B);
    // Checks of 0.24 by 0.2, counted from the cloth's lower-left corner: q = (0, 0.3) gives column
    // 2, row 1, an odd sum and so the dark colour. Using q rather than p makes the checks wave
    // with the cloth.
    int cx = static_cast<int>(std::floor((q.x + 0.62f) / 0.24f));
    int cy = static_cast<int>(std::floor((q.y - 0.02f) / 0.2f));
    return ((cx + cy) & 1) ? Hex(0x22252B) : Hex(0xFFFFFF);
}

Color White(float sd) { return sd < 0 ? Color::White() : kNone; }

Color Gear(V2 p) {
    float a = std::atan2(p.y, p.x);
    // The cosine has eight peaks per turn; scaling by 3 and clamping flattens them into teeth with
    // steep sides. The result, 0 to 1, moves the outer radius between 0.72 and 0.94.
    float teeth = std::clamp(std::cos(a * 8) * 3.0f, -1.0f, 1.0f) * 0.5f + 0.5f;
    float rOuter = 0.72f + 0.22f * teeth;
    float r = glm::length(p);
    return White(std::max(r - rOuter, 0.32f - r));
}

// A bicycle wheel: tyre, rim, twelve spokes and the hub (white, tinted by the image).
Color Wheel(V2 p) {
    float r = glm::length(p);
    float tyre = std::abs(r - 0.86f) - 0.11f;
    float spokes = 1e9f;
    // Six segments through the centre show as twelve spokes, 30 degrees apart.
    for (int i = 0; i < 6; ++i) {
        float a = i * math::kPi / 6;
        V2 d{std::cos(a), std::sin(a)};
        spokes = std::min(spokes, SdSegment(p, -d * 0.74f, d * 0.74f, 0.022f));
    }
    float hub = SdCircle(p, 0.14f);
    return White(std::min({tyre, spokes, hub}));
}

// No connection: three signal arcs and a dot, struck through.
Color NoWifi(V2 p) {
    V2 c{0, -0.62f};
    float r = glm::length(p - c);
    float a = std::atan2(p.y - c.y, p.x - c.x);
    float inCone = std::abs(a - math::kPi / 2) - math::kPi / 4.2f; // the arcs' opening
    float arcs = 1e9f;
    for (float radius : {0.48f, 0.86f, 1.24f})
        arcs = std::min(arcs, std::abs(r - radius) - 0.09f);
    // Multiplying the angle by the radius turns it into a length, comparable with the arc distance
    // it is intersected with.
    arcs = std::max(arcs, inCone * r);
    float dot = SdCircle(p - c, 0.15f);
    float strike = SdSegment(p, {-0.78f, 0.7f}, {0.78f, -0.78f}, 0.09f);
    float gap = SdSegment(p, {-0.78f, 0.7f}, {0.78f, -0.78f}, 0.2f); // a clear band around the strike
    // The clear band is cut before the strike is added; the other way round it would erase the
    // strike.
    return White(std::min(std::max(std::min(arcs, dot), -gap), strike));
}

Color Close(V2 p) {
    float sd = std::min(SdSegment(p, {-0.62f, -0.62f}, {0.62f, 0.62f}, 0.16f),
                        SdSegment(p, {-0.62f, 0.62f}, {0.62f, -0.62f}, 0.16f));
    return White(sd);
}

Color Lock(V2 p) {
    float body = SdBox(p - V2(0, -0.3f), {0.7f, 0.55f}, 0.14f);
    float ring = std::abs(SdCircle(p - V2(0, 0.28f), 0.42f)) - 0.11f;
    // The legs below carry the remaining half ring down into the body, whose top is also at y =
    // 0.25.
    ring = std::max(ring, -(p.y - 0.25f)); // upper half of the shackle
    float legs = std::min(SdBox(p - V2(-0.42f, 0.2f), {0.11f, 0.2f}, 0), SdBox(p - V2(0.42f, 0.2f), {0.11f, 0.2f}, 0));
    float hole = std::min(SdCircle(p - V2(0, -0.2f), 0.13f), SdBox(p - V2(0, -0.42f), {0.06f, 0.18f}, 0.03f));
    return White(std::min(std::max(body, -hole), std::min(ring, legs)));
}

Color Check(V2 p) {
    float sd = std::min(SdSegment(p, {-0.7f, 0.0f}, {-0.2f, -0.5f}, 0.15f),
                        SdSegment(p, {-0.2f, -0.5f}, {0.72f, 0.55f}, 0.15f));
    return White(sd);
}

Color Arrow(V2 p) {
    static const std::vector<V2> shape{{-0.75f, 0.2f}, {0.1f, 0.2f},  {0.1f, 0.6f},   {0.8f, 0.0f},
                                       {0.1f, -0.6f},  {0.1f, -0.2f}, {-0.75f, -0.2f}};
    // Subtracting 0.04 grows the outline outwards and rounds its corners.
    return White(SdPolygon(p, shape) - 0.04f);
}

Color Ad(V2 p) {
    // A screen with a play sign: the usual "watch a video" badge.
    float screen = SdBox(p, {0.92f, 0.68f}, 0.22f);
    if (screen > 0) return kNone;
    static const std::vector<V2> play{{-0.25f, 0.36f}, {0.4f, 0.0f}, {-0.25f, -0.36f}};
    if (SdPolygon(p, play) - 0.04f < 0) return kNone; // cut out, so a tint shows through the badge
    return Color::White();
}

Color Sound(V2 p) {
    static const std::vector<V2> cone{{-0.82f, -0.26f}, {-0.82f, 0.26f},  {-0.5f, 0.26f},
                                      {-0.08f, 0.64f},  {-0.08f, -0.64f}, {-0.5f, -0.26f}};
    float sd = SdPolygon(p, cone) - 0.04f;
    // Two arcs of waves to the right of the cone.
    for (float r : {0.36f, 0.66f}) {
        float arc = std::abs(SdCircle(p - V2(-0.08f, 0), r)) - 0.07f;
        // The cut moves right with the radius: the small arc starts at x of about 0.12, the large
        // one at about 0.18.
        arc = std::max(arc, -(p.x - 0.06f - r * 0.18f)); // only the right side
        arc = std::max(arc, std::abs(p.y) - r * 0.78f);  // trimmed top and bottom
        sd = std::min(sd, arc);
    }
    return White(sd);
}

Color Music(V2 p) {
    float sd = std::min(SdCircle(p - V2(-0.42f, -0.5f), 0.24f), SdCircle(p - V2(0.5f, -0.36f), 0.24f));
    sd = std::min(sd, SdBox(p - V2(-0.24f, 0.06f), {0.065f, 0.56f}, 0.02f));
    sd = std::min(sd, SdBox(p - V2(0.68f, 0.2f), {0.065f, 0.56f}, 0.02f));
    // The beam, slanted up to the right.
    static const std::vector<V2> beam{{-0.3f, 0.46f}, {0.74f, 0.62f}, {0.74f, 0.84f}, {-0.3f, 0.68f}};
    sd = std::min(sd, SdPolygon(p, beam));
    return White(sd);
}

Color Vibration(V2 p) {
    float body = SdBox(p, {0.34f, 0.62f}, 0.12f);
    float screen = SdBox(p - V2(0, 0.04f), {0.22f, 0.44f}, 0.04f);
    float sd = std::max(body, -screen);
    for (float side : {-1.0f, 1.0f}) {
        sd = std::min(sd, SdSegment(p, {side * 0.56f, -0.3f}, {side * 0.56f, 0.3f}, 0.06f));
        sd = std::min(sd, SdSegment(p, {side * 0.8f, -0.18f}, {side * 0.8f, 0.18f}, 0.06f));
    }
    return White(sd);
}

Color Shop(V2 p) {
    static const std::vector<V2> bag{{-0.7f, -0.78f}, {0.7f, -0.78f}, {0.6f, 0.3f}, {-0.6f, 0.3f}};
    float sd = SdPolygon(p, bag) - 0.06f;
    float handle = std::abs(SdCircle(p - V2(0, 0.32f), 0.3f)) - 0.07f;
    // Keeps the half of the ring above its centre, as the handle.
    handle = std::max(handle, -(p.y - 0.32f));
    sd = std::min(sd, handle);
    // Two punched holes where the handle meets the bag.
    float holes = std::min(SdCircle(p - V2(-0.3f, 0.12f), 0.07f), SdCircle(p - V2(0.3f, 0.12f), 0.07f));
    return White(std::max(sd, -holes));
}

// One atlas entry. The shade function gets the point twice, in pixels and scaled to -1..1, because
// the nine-sliced art sets its corner radii in pixels while the icons do not depend on size.
struct Art {
    const char* name;
    int w, h;
    Vector4 border;
    std::function<Color(V2 pixel, V2 norm)> shade;
};

std::vector<Art> Arts() {
    // Adapts a function of the -1..1 point to the two-argument form. It copies s, since the
    // temporary passed in is gone by the time the art is painted.
    auto norm = [](const Shade& s) { return [s](V2, V2 n) { return s(n); }; };
    std::vector<Art> a;
    a.push_back({sprites::kWhite, 8, 8, {}, [](V2, V2) { return Color::White(); }});
    // 32 px corners with a two-pixel straight middle so slicing never samples a curve.
    a.push_back({sprites::kRounded, 66, 66, {32, 32, 32, 32}, [](V2 px, V2) {
                     return White(SdBox(px - V2(33, 33), {33, 33}, 32));
                 }});
    a.push_back({sprites::kSoft, 96, 96, {46, 46, 46, 46}, [](V2 px, V2) {
                     // The solid part starts 22 pixels in from each side and fades out over 20,
                     // leaving 2 clear pixels at the slot's edge. At sd = 10, t is 0.5 and the
                     // alpha 0.25 * 2 = 0.5.
                     float sd = SdBox(px - V2(48, 48), {26, 26}, 20);
                     float t = std::clamp(1.0f - sd / 20.0f, 0.0f, 1.0f);
                     return Color(1, 1, 1, t * t * (3 - 2 * t));
                 }});
    a.push_back({sprites::kCircle, 128, 128, {}, norm([](V2 p) { return White(SdCircle(p, 0.98f)); })});
    a.push_back({sprites::kWheel, 256, 256, {}, norm(Wheel)});
    a.push_back({sprites::kNoWifi, 128, 128, {}, norm(NoWifi)});
    a.push_back({sprites::kCoin, 128, 128, {}, norm(Coin)});
    a.push_back({sprites::kStar, 128, 128, {}, norm(Star)});
    a.push_back({sprites::kStarShape, 128, 128, {}, norm(StarShape)});
    a.push_back({sprites::kCrown, 128, 128, {}, norm(Crown)});
    a.push_back({sprites::kFlag, 128, 128, {}, norm(Flag)});
    a.push_back({sprites::kAd, 128, 128, {}, norm(Ad)});
    a.push_back({sprites::kGear, 128, 128, {}, norm(Gear)});
    a.push_back({sprites::kClose, 128, 128, {}, norm(Close)});
    a.push_back({sprites::kLock, 128, 128, {}, norm(Lock)});
    a.push_back({sprites::kCheck, 128, 128, {}, norm(Check)});
    a.push_back({sprites::kArrow, 128, 128, {}, norm(Arrow)});
    a.push_back({sprites::kSound, 128, 128, {}, norm(Sound)});
    a.push_back({sprites::kMusic, 128, 128, {}, norm(Music)});
    a.push_back({sprites::kVibration, 128, 128, {}, norm(Vibration)});
    a.push_back({sprites::kShop, 128, 128, {}, norm(Shop)});
    return a;
}

// Overloads the shape function of the same name. It has to stay below Arts, where passing Close to
// norm needs the name to mean a single function.
bool Close(const Color& a, const Color& b) {
    constexpr float e = 0.02f;
    return std::fabs(a.a - b.a) < e && std::fabs(a.r - b.r) < e && std::fabs(a.g - b.g) < e && std::fabs(a.b - b.b) < e;
}

// Flat pixels take one sample; pixels whose corners differ (edges) take 4 x 4, averaged by alpha.
void Paint(Texture2D& tex, int ox, int oy, const Art& art) {
    constexpr int kS = 4;
    // Puts the sprite's edges at -1 and 1: with a width of 128, pixel 64 maps to 0 and 128 to 1.
    auto at = [&](V2 px) { return art.shade(px, {px.x / art.w * 2 - 1, px.y / art.h * 2 - 1}); };
    // One more row and column than there are pixels, so neighbours share corners: 128 by 128 takes
    // 129 * 129 = 16641 samples, not four per pixel, 65536.
    std::vector<Color> corners(static_cast<size_t>(art.w + 1) * static_cast<size_t>(art.h + 1));
    for (int y = 0; y <= art.h; ++y)
        for (int x = 0; x <= art.w; ++x)
            corners[static_cast<size_t>(y) * static_cast<size_t>(art.w + 1) + static_cast<size_t>(x)] =
                at({float(x), float(y)});
    for (int y = 0; y < art.h; ++y)
        for (int x = 0; x < art.w; ++x) {
            auto c = [&](int dx, int dy) {
                return corners[static_cast<size_t>(y + dy) * static_cast<size_t>(art.w + 1) +
                               static_cast<size_t>(x + dx)];
            };
            Color c00 = c(0, 0);
            if (Close(c00, c(1, 0)) && Close(c00, c(0, 1)) && Close(c00, c(1, 1))) {
                Color m = at({x + 0.5f, y + 0.5f});
                // Clear pixels are stored as white with zero alpha, so filtering beside an edge
                // does not mix in another colour.
                tex.SetPixel(ox + x, oy + y, m.a > 0 ? m : Color(1, 1, 1, 0));
                continue;
            }
            float r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < kS; ++sy)
                for (int sx = 0; sx < kS; ++sx) {
                    Color s = at({x + (sx + 0.5f) / kS, y + (sy + 0.5f) / kS});
                    // Weighting by alpha keeps clear samples from tinting the edge: 8 opaque
                    // samples of 16 give the full shape colour at alpha 0.5.
                    r += s.r * s.a, g += s.g * s.a, b += s.b * s.a, a += s.a;
                }
            Color out = a > 0 ? Color(r / a, g / a, b / a, a / (kS * kS)) : Color(1, 1, 1, 0);
            tex.SetPixel(ox + x, oy + y, out);
        }
}

} // namespace

std::vector<std::shared_ptr<Sprite>> BuildSpriteArt() {
    // The rows must stay within kAtlasH; the present list ends at y = 522.
    constexpr int kAtlasW = 1024, kAtlasH = 1024, kPad = 2;
    auto atlas = std::make_shared<Texture2D>();
    atlas->Resize(kAtlasW, kAtlasH);
    auto& px = atlas->pixels(); // white, clear until a sprite is painted in
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = px[i + 1] = px[i + 2] = 255, px[i + 3] = 0;
    atlas->SetName("ui_atlas");
    atlas->wrapMode = WrapMode::Clamp;
    atlas->Apply();
    std::vector<std::shared_ptr<Sprite>> out;
    int x = kPad, y = kPad, rowH = 0;
    for (auto& art : Arts()) {
        // Starts a new row when the sprite and its padding would pass the right edge. After star,
        // x is 972, and 972 + 128 + 2 exceeds 1024, so star_shape goes to x = 2 and y = 2 + 256 +
        // 4 = 262, below the tall wheel.
        if (x + art.w + kPad > kAtlasW) x = kPad, y += rowH + kPad * 2, rowH = 0;
        auto s = std::make_shared<Sprite>();
        s->name = art.name;
        s->texture = atlas;
        s->pixels = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(art.w),
                     static_cast<float>(art.h)};
        // The painted slot is 8 by 8, so filtering at the border of this smaller rectangle still
        // reads white.
        if (s->name == sprites::kWhite) s->pixels = {x + 2.0f, y + 2.0f, 4, 4}; // inner texels only
        s->border = art.border;
        // The slot is fixed now; the pixels are painted when the sprite is first drawn.
        std::weak_ptr<Texture2D> into = atlas;
        // Holds the atlas weakly, so a pending callback does not keep it alive and does nothing
        // once it is gone. The art is copied because the list ends with this loop.
        s->paint = [into, x, y, art] {
            if (auto tex = into.lock()) {
                Paint(*tex, x, y, art);
                tex->Apply();
            }
        };
        out.push_back(s);
        x += art.w + kPad * 2;
        rowH = std::max(rowH, art.h);
    }
    return out;
}

} // namespace engine
