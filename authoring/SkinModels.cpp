// SkinModels: frames, wheels and handlebars; glove shapes; helmet shells and visors; speedometer faces.
#include "SkinModels.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "rider/SpeedometerNeedle.h"

namespace author {

namespace skin_models {

using Json = nlohmann::json;

const Look kRubber = Lit(0.08f, 0.08f, 0.09f);
const Look kDark = Lit(0.12f, 0.12f, 0.13f);
const Look kSteel = Lit(0.78f, 0.8f, 0.84f);
const Look kSkinTone = Lit(0.93f, 0.72f, 0.58f);
const Look kWhiteFace = Lit(0.96f, 0.96f, 0.94f);

// Reads the description's values; the first problem is kept and later reads are ignored.
struct ModelReader {
    // The description and the error text are borrowed from the caller and must outlive the reader.
    const Json& j;
    std::string where;
    std::string& error;

    // The error text is the only failure flag, so the caller has to pass it in empty: a message
    // left over from earlier work would read as a failure here and hide any new one.
    bool ok() const { return error.empty(); }
    // Returns false for convenience, but the readers below use it as "return Fail(...), fallback":
    // the problem is noted and the builder still gets a usable value. Building therefore runs on
    // to its end after a bad key, and the result is judged once, by ok().
    bool Fail(const std::string& problem) {
        if (error.empty()) error = where + ": " + problem;
        return false;
    }
    // A missing key is no error and gives the fallback; a key that is present with another type is
    // one.
    std::string Text(const char* key, const char* fallback) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_string()) return Fail(std::string("\"") + key + "\" must be text"), fallback;
        return j[key].get<std::string>();
    }
    // Both limits are allowed values. With the frame's limits for "tube", 0.09 passes, while 0.2
    // records an error and gives back the fallback 0.035.
    float Number(const char* key, float fallback, float lo, float hi) {
        if (!j.contains(key)) return fallback;
        if (!j[key].is_number()) return Fail(std::string("\"") + key + "\" must be a number"), fallback;
        float v = j[key].get<float>();
        if (v < lo || v > hi)
            return Fail(std::string("\"") + key + "\" must be between " + std::to_string(lo) + " and " +
                        std::to_string(hi)),
                   fallback;
        return v;
    }
    // "#RRGGBB"; emissive looks glow a little.
    Look Colour(const char* key, const Look& fallback) {
        if (!j.contains(key)) return fallback;
        // A value that isn't text becomes an empty string, which the length test below turns into
        // the same error as a badly written colour.
        std::string s = j[key].is_string() ? j[key].get<std::string>() : "";
        // The length is tested first, so s[0] exists by the time it is read. Having only hex
        // digits after the '#' is what lets stoi below run without throwing.
        if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
            return Fail(std::string("\"") + key + "\" must be a colour like \"#1E9BF0\""), fallback;
        // Two hex digits per channel, scaled to 0..1. In "#1E9BF0" channel 1 starts at character
        // 3: "9B" is 155, which gives about 0.61.
        auto channel = [&](int i) {
            return static_cast<float>(std::stoi(s.substr(1 + 2 * i, 2), nullptr, 16)) / 255.0f;
        };
        return Lit(channel(0), channel(1), channel(2));
    }
    // The first name doubles as the default for a missing key, so the order of the list matters
    // and the list must not be empty. An unknown name is reported together with the full list, and
    // the first name is returned so that the builder still has a style it knows.
    std::string OneOf(const char* key, std::initializer_list<const char*> names) {
        std::string v = Text(key, *names.begin());
        for (const char* n : names)
            if (v == n) return v;
        std::string all;
        for (const char* n : names)
            all += (all.empty() ? "" : ", ") + std::string(n);
        Fail(std::string("\"") + key + "\" is \"" + v + "\"; one of: " + all);
        return *names.begin();
    }
};

// Works on its own copy and derives the emission from the base colour, so a glowing part keeps its
// hue. The cruiser's headlight, (1, 0.95, 0.7) at 0.6, emits (0.6, 0.57, 0.42).
Look Glow(Look l, float amount) {
    l.emission = Color(l.color.r * amount, l.color.g * amount, l.color.b * amount, 1);
    return l;
}

// side is 1 or -1. Positions are written for side 1, and -1 reflects them across the plane x = 0.
Vector3 Mirror(Vector3 v, int side) { return {v.x * static_cast<float>(side), v.y, v.z}; }

// ---- bicycles ---------------------------------------------------------------------------------

// The frame's fixed points: bottom bracket, saddle, head tube top and bottom.
const Vector3 kCrank{0, 0.02f, -0.02f}, kSeat{0, 0.48f, -0.26f}, kHead{0, 0.58f, 0.48f}, kHeadLow{0, 0.42f, 0.5f};

// The upper joint is a parameter because the frame styles put the saddle at different heights. The
// seat stays start 0.036 from the middle and spread to 0.06 at the axle, where they meet the chain
// stays.
void Stays(SceneBuilder& b, GameObject& f, const Vector3& seatJoin, float r, const Look& paint) {
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.06f * static_cast<float>(side);
        Tube(b, "ChainStay", f, kCrank + Vector3(x, 0, 0), kRearAxle + Vector3(x, 0, 0), r * 0.65f, paint);
        Tube(b, "SeatStay", f, seatJoin + Vector3(x * 0.6f, 0, 0), kRearAxle + Vector3(x, 0, 0), r * 0.6f, paint);
    }
}

// rake moves only the lower end of the blades along z. The axle itself stays where it is, so a
// large value makes the fork end ahead of the wheel's centre.
void Fork(SceneBuilder& b, GameObject& f, float r, const Look& look, float rake) {
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.06f * static_cast<float>(side);
        Tube(b, "Fork", f, kHeadLow + Vector3(x * 0.7f, 0, 0), kFrontAxle + Vector3(x, 0, rake), r, look);
    }
}

// at is the top of the frame's seat tube, and the parts are placed relative to it, so a style that
// lowers its seat takes the saddle along. Any style not named in a branch gets the race saddle
// with its separate nose.
void Saddle(SceneBuilder& b, GameObject& f, const std::string& style, const Look& look, const Vector3& at) {
    if (style == "comfort") {
        Shape(b, "Saddle", f, "Sphere", at + Vector3(0, 0.05f, -0.02f), {0.22f, 0.09f, 0.24f}, look);
        for (int side = -1; side <= 1; side += 2)
            Shape(b, "Spring", f, "Cylinder", at + Vector3(0.06f * static_cast<float>(side), 0.0f, -0.06f),
                  {0.03f, 0.04f, 0.03f}, kSteel);
    } else if (style == "banana") {
        // Turned 90 degrees about x, so the middle size value, 0.22, becomes the length from front
        // to back.
        Shape(b, "Saddle", f, "Capsule", at + Vector3(0, 0.05f, -0.12f), {0.14f, 0.22f, 0.1f}, look, {90, 0, 0});
    } else if (style == "bmx") {
        Shape(b, "Saddle", f, "Cube", at + Vector3(0, 0.03f, 0), {0.12f, 0.05f, 0.22f}, look, {8, 0, 0});
    } else {
        Shape(b, "Saddle", f, "Cube", at + Vector3(0, 0.04f, -0.02f), {0.1f, 0.04f, 0.26f}, look);
        Shape(b, "SaddleNose", f, "Cone", at + Vector3(0, 0.04f, 0.13f), {0.07f, 0.06f, 0.04f}, look, {90, 0, 0});
    }
}

// Reads its settings before building anything, so a bad value is reported whatever the style. Each
// branch then builds its own tubes, and the seat post, saddle, chain ring and pedals are shared at
// the end.
void Frame(SceneBuilder& b, GameObject& f, ModelReader& r) {
    std::string style = r.OneOf("frame", {"diamond", "step", "bmx", "cruiser", "aero", "fat", "chopper", "boss"});
    Look paint = r.Colour("color", Lit(0.05f, 0.62f, 0.95f));
    Look accent = r.Colour("accent", Lit(1.0f, 0.82f, 0.1f));
    Look seatLook = r.Colour("saddleColor", kDark);
    // Base thickness; the styles multiply it for their heavier tubes. At the upper limit of 0.09
    // the fat frame's down tube reaches 0.153.
    float t = r.Number("tube", 0.035f, 0.015f, 0.09f);
    std::string saddle = r.OneOf("saddle", {"race", "comfort", "bmx", "banana"});
    // Styles with a lower saddle overwrite this. The shared seat post and saddle below use it
    // instead of kSeat, so they follow the change.
    Vector3 seat = kSeat;
    if (style == "diamond") {
        Tube(b, "TopTube", f, kSeat, kHead, t, paint);
        Tube(b, "DownTube", f, kHeadLow, kCrank, t * 1.15f, paint);
        Tube(b, "SeatTube", f, kCrank, kSeat, t, paint);
        Stays(b, f, kSeat + Vector3(0, -0.04f, 0.02f), t, paint);
        Fork(b, f, t * 0.7f, accent, 0.02f);
        // Centred halfway between the two head points, at y 0.5 and z 0.49, to cover the joints of
        // the top and down tubes.
        Shape(b, "HeadTube", f, "Cylinder", (kHead + kHeadLow) * 0.5f, {t * 2.6f, 0.09f, t * 2.6f}, accent);
    } else if (style == "step") {
        // Lowest point of the open frame. The tube from the head drops to it and a second one runs
        // on to the crank, which takes the place of a top tube.
        Vector3 low{0, 0.12f, 0.16f};
        Tube(b, "DownTube", f, kHeadLow + Vector3(0, 0.1f, 0), low, t * 1.2f, paint);
        Tube(b, "LowTube", f, low, kCrank, t * 1.2f, paint);
        Tube(b, "SeatTube", f, kCrank, kSeat, t, paint);
        Stays(b, f, kSeat + Vector3(0, -0.06f, 0.02f), t, paint);
        Fork(b, f, t * 0.75f, paint, 0.05f);
        Shape(b, "Basket", f, "Cube", {0, 0.62f, 0.66f}, {0.3f, 0.16f, 0.2f}, accent);
        Shape(b, "Chainguard", f, "Cube", {0.07f, 0.03f, -0.25f}, {0.02f, 0.08f, 0.5f}, accent);
    } else if (style == "bmx") {
        // Seat 0.12 lower than kSeat. The top tube, seat tube and stays are all built from this
        // value, so they meet the lowered saddle.
        seat = {0, 0.36f, -0.22f};
        Vector3 head{0, 0.5f, 0.46f};
        Tube(b, "TopTube", f, seat + Vector3(0, 0.02f, 0.04f), head, t * 1.2f, paint);
        Tube(b, "DownTube", f, kHeadLow, kCrank, t * 1.35f, paint);
        Tube(b, "SeatTube", f, kCrank, seat, t * 1.1f, paint);
        Stays(b, f, seat, t * 1.2f, paint);
        Fork(b, f, t * 0.9f, accent, 0.0f);
        Shape(b, "Gusset", f, "Wedge", {0, 0.42f, 0.4f}, {0.04f, 0.1f, 0.12f}, accent);
        // Four pegs, one on either side of both axles, turned 90 degrees about z so that they
        // stick out along x.
        for (int side = -1; side <= 1; side += 2)
            for (const Vector3& axle : {kFrontAxle, kRearAxle})
                Shape(b, "Peg", f, "Cylinder", axle + Vector3(0.13f * static_cast<float>(side), 0, 0),
                      {0.06f, 0.06f, 0.06f}, kSteel, {0, 0, 90});
    } else if (style == "cruiser") {
        // Bend of the down tube, which is made of two pieces. A straight tube from kHeadLow to
        // kCrank would pass this z at a height of about 0.11; at 0.3 the frame bows upwards.
        Vector3 mid{0, 0.3f, 0.1f};
        Tube(b, "TopTube", f, kSeat + Vector3(0, -0.04f, 0), kHead, t, paint);
        Tube(b, "TwinTube", f, kSeat + Vector3(0, -0.12f, 0.02f), kHead + Vector3(0, -0.08f, 0), t * 0.8f, paint);
        Tube(b, "DownTubeA", f, kHeadLow, mid, t * 1.2f, paint);
        Tube(b, "DownTubeB", f, mid, kCrank, t * 1.2f, paint);
        Tube(b, "SeatTube", f, kCrank, kSeat, t, paint);
        Stays(b, f, kSeat + Vector3(0, -0.05f, 0.02f), t, paint);
        Fork(b, f, t * 0.8f, paint, 0.06f);
        // The same pair of shapes serves both wheels, placed relative to the axle, so a change
        // here shows at the front and the rear.
        for (const Vector3& axle : {kFrontAxle, kRearAxle}) {
            Shape(b, "Fender", f, "Cylinder", axle + Vector3(0, 0.22f, 0), {0.12f, 0.012f, 0.5f}, accent, {0, 0, 0});
            Shape(b, "FenderTip", f, "Sphere", axle + Vector3(0, 0.26f, 0), {0.12f, 0.05f, 0.3f}, accent);
        }
        Shape(b, "Headlight", f, "Sphere", kHead + Vector3(0, 0.02f, 0.08f), {0.09f, 0.09f, 0.07f},
              Glow(Lit(1, 0.95f, 0.7f), 0.6f));
    } else if (style == "aero") {
        // Flattens a capsule into a blade by multiplying the scale that Tube has already set,
        // which is why it is read back first. x shrinks to 0.55 and z grows by w; y is left alone
        // so the tube still reaches from a to c.
        auto blade = [&](const char* n, Vector3 a, Vector3 c, float w) {
            GameObject& g = Tube(b, n, f, a, c, t, paint, "Capsule");
            Vector3 s = g.transform().localScale();
            g.transform().SetLocalScale({s.x * 0.55f, s.y, s.z * w});
        };
        blade("TopTube", kSeat + Vector3(0, -0.02f, 0), kHead, 1.9f);
        blade("DownTube", kHeadLow, kCrank, 2.4f);
        blade("SeatTube", kCrank, kSeat, 2.0f);
        Stays(b, f, kSeat + Vector3(0, -0.1f, 0.04f), t, paint);
        Fork(b, f, t * 0.8f, paint, 0.0f);
        Shape(b, "Stripe", f, "Cube", (kSeat + kHead) * 0.5f + Vector3(0, 0.0f, 0), {0.03f, 0.02f, 0.5f}, accent,
              {-10, 0, 0});
        Shape(b, "Bottle", f, "Cylinder", {0, 0.26f, 0.18f}, {0.07f, 0.09f, 0.07f}, accent, {-35, 0, 0});
    } else if (style == "fat") {
        // Same layout as the diamond frame with thicker tubes. The rack, the bag and their strut
        // hang behind the saddle and take no part in the saddle's position.
        Tube(b, "TopTube", f, kSeat, kHead, t * 1.4f, paint);
        Tube(b, "DownTube", f, kHeadLow, kCrank, t * 1.7f, paint);
        Tube(b, "SeatTube", f, kCrank, kSeat, t * 1.3f, paint);
        Stays(b, f, kSeat + Vector3(0, -0.04f, 0.02f), t * 1.4f, paint);
        Fork(b, f, t * 1.0f, accent, 0.03f);
        Shape(b, "Rack", f, "Cube", {0, 0.44f, -0.55f}, {0.22f, 0.02f, 0.32f}, kDark);
        Shape(b, "Bag", f, "Cube", {0, 0.52f, -0.56f}, {0.18f, 0.12f, 0.24f}, accent);
        Tube(b, "RackStrut", f, {0, 0.44f, -0.66f}, kRearAxle, 0.012f, kDark);
    } else if (style == "chopper") {
        // The seat moves down and back while the head rises to 0.72. The shared Fork starts at the
        // fixed kHeadLow and would not reach that head, so this style builds its own long fork
        // blades.
        seat = {0, 0.36f, -0.3f};
        Vector3 head{0, 0.72f, 0.38f};
        Tube(b, "TopTube", f, seat + Vector3(0, 0, 0.05f), head, t * 1.1f, paint);
        Tube(b, "DownTube", f, head + Vector3(0, -0.12f, 0), kCrank, t * 1.3f, paint);
        Tube(b, "SeatTube", f, kCrank, seat, t, paint);
        Stays(b, f, seat, t, paint);
        for (int side = -1; side <= 1; side += 2) {
            float x = 0.06f * static_cast<float>(side);
            Tube(b, "LongFork", f, head + Vector3(x * 0.7f, 0, 0), kFrontAxle + Vector3(x, 0, 0.04f), t * 0.7f, kSteel);
        }
        // Both ends are relative to seat, and the loop below uses the same upper end, so the bar
        // stays joined if the seat is moved.
        Tube(b, "SissyBar", f, seat + Vector3(0, 0.04f, -0.14f), seat + Vector3(0, 0.5f, -0.22f), 0.015f, kSteel);
        Shape(b, "SissyLoop", f, "Cylinder", seat + Vector3(0, 0.5f, -0.22f), {0.14f, 0.015f, 0.08f}, kSteel,
              {90, 0, 0});
        Shape(b, "Flame", f, "Cone", (seat + head) * 0.5f + Vector3(0, 0.06f, 0), {0.06f, 0.16f, 0.06f}, accent,
              {60, 0, 0});
    } else { // boss
        // OneOf returns nothing but listed names, so only "boss" gets here. A name added to that
        // list without a branch of its own would also be built as this frame.
        Tube(b, "TopTube", f, kSeat, kHead, t * 1.2f, paint);
        Tube(b, "DownTube", f, kHeadLow, kCrank, t * 1.5f, paint);
        Tube(b, "SeatTube", f, kCrank, kSeat, t * 1.1f, paint);
        Stays(b, f, kSeat + Vector3(0, -0.04f, 0.02f), t * 1.1f, paint);
        Fork(b, f, t * 0.85f, accent, 0.02f);
        Look glow = Glow(accent, 0.45f);
        for (int i = 0; i < 4; ++i) {
            // Spreads the spikes at 0.2, 0.4, 0.6 and 0.8 of the way from seat to head, leaving
            // both ends free. The first stands at z -0.112 and y 0.54, which includes the 0.04
            // that lifts it above the top tube's line.
            float k = 0.2f + 0.2f * static_cast<float>(i);
            Vector3 p = kSeat + (kHead - kSeat) * k + Vector3(0, 0.04f, 0);
            Shape(b, "Spike", f, "Cone", p, {0.04f, 0.09f, 0.04f}, glow);
        }
        Shape(b, "Skull", f, "Sphere", kHead + Vector3(0, -0.06f, 0.07f), {0.1f, 0.1f, 0.09f}, glow);
        Shape(b, "Underglow", f, "Cube", {0, 0.16f, 0.2f}, {0.03f, 0.03f, 0.5f}, Glow(accent, 0.9f), {-25, 0, 0});
    }
    // From here on the parts are common to all the styles and depend on seat having its final
    // value.
    Tube(b, "SeatPost", f, seat + Vector3(0, -0.04f, 0), seat + Vector3(0, 0.02f, 0), t * 0.6f, kSteel);
    Saddle(b, f, saddle, seatLook, seat);
    // A cylinder stands along y; the quarter turn about z lays its axis along x, like the wheels'
    // axles.
    Shape(b, "ChainRing", f, "Cylinder", kCrank, {0.2f, 0.02f, 0.2f}, kSteel, {0, 0, 90});
    for (int side = -1; side <= 1; side += 2) {
        float x = 0.1f * static_cast<float>(side);
        // The cranks point in opposite directions: the one at negative x goes up by 0.14, the
        // other down. The pedal repeats the same test so that it sits at its crank's end, a little
        // further out.
        Tube(b, "Crank", f, kCrank + Vector3(x, 0, 0), kCrank + Vector3(x, side < 0 ? 0.14f : -0.14f, 0), 0.014f,
             kDark);
        Shape(b, "Pedal", f, "Cube", kCrank + Vector3(x * 1.4f, side < 0 ? 0.14f : -0.14f, 0), {0.08f, 0.02f, 0.05f},
              kDark);
    }
}

// A hollow ring round the x axis (the wheel's axle): tyres and rims, open between the spokes.
void Ring(SceneBuilder& b, GameObject& parent, const char* name, float outer, float inner, float width, Look look) {
    GameObject& go = b.Make(name, &parent);
    // The three bands below share these lists. At two points per segment each band adds 36
    // vertices and 36 triangles, 108 of both for a whole ring.
    std::vector<Vector3> v;
    std::vector<int> t;
    constexpr int kSegments = 18; // the template carries every vertex: few, shared, short
    // Rounded to 0.1 mm, which keeps the file short; a ring of points per edge of each face group.
    auto at = [](int i, float r, float x) {
        // Angle 0 is straight up and grows towards +z in steps of 20 degrees.
        float a = engine::math::kDeg2Rad * 360.0f * static_cast<float>(i % kSegments) / kSegments;
        auto q = [](float f) { return std::round(f * 1e4f) / 1e4f; };
        return Vector3(q(x), q(r * std::cos(a)), q(r * std::sin(a)));
    };
    // Two rings of points joined into a band; flip turns its faces the other way.
    auto band = [&](float r0, float x0, float r1, float x1, bool flip) {
        // Index of this band's first vertex. The bands are appended to one list, so their indices
        // start at 0, 36 and 72.
        int base = static_cast<int>(v.size());
        for (int i = 0; i < kSegments; ++i)
            v.push_back(at(i, r0, x0)), v.push_back(at(i, r1, x1));
        for (int i = 0; i < kSegments; ++i) {
            // a is the segment's point on the first ring and a + 1 its partner on the second; c
            // and c + 1 are the next pair. The modulo joins the last segment, 17, back to the
            // first pair and closes the ring.
            int a = base + 2 * i, c = base + 2 * ((i + 1) % kSegments);
            if (flip)
                t.insert(t.end(), {a, c + 1, a + 1, a, c, c + 1});
            else
                t.insert(t.end(), {a, a + 1, c + 1, a, c + 1, c});
        }
    };
    // Half the width to either side, so the ring stays centred on the wheel's plane.
    float h = width * 0.5f;
    band(outer, -h, outer, h, false); // tread
    band(inner, h, outer, h, false);  // side walls
    // This wall faces the opposite way from the one at +h, so its triangles are wound in reverse.
    band(inner, -h, outer, -h, true);
    look.doubleSided = true; // whichever way the winding faces, both sides draw
    AddMesh(go, v, t, look);
}

// Built round the node's own origin with the axle along x; where the wheel sits on the bicycle is
// up to the parent node. The tyre's outer radius is 0.35 for every style, so neither style nor
// width changes the wheel's height.
void Wheel(SceneBuilder& b, GameObject& w, ModelReader& r) {
    std::string style = r.OneOf("wheel", {"spoke", "disc", "tri", "deep", "mag"});
    Look rim = r.Colour("rim", kSteel);
    Look tyre = r.Colour("tyre", kRubber);
    Look hub = r.Colour("hub", kDark);
    float width = r.Number("width", 0.05f, 0.02f, 0.16f);
    // Fractions are cut off, so 6.9 counts as 6. The number is per side of the hub: the default 6
    // draws 12 spokes, 30 degrees apart.
    int spokes = static_cast<int>(r.Number("spokes", 6, 2, 24));
    // A deep rim reaches further in, to 0.2. The spoke length and the disc size are worked out
    // from rimIn, so they follow it.
    const float kTyreIn = 0.285f, rimIn = style == "deep" ? 0.2f : 0.255f;
    Ring(b, w, "Tyre", 0.35f, kTyreIn, width, tyre);
    // The rim's outer edge overlaps the tyre's inner edge by 0.002, which leaves no gap between
    // them. Its width is 0.55 of the tyre's but at least 0.025: a tyre of 0.05 gives 0.0275, one
    // of 0.03 gives 0.025.
    Ring(b, w, "Rim", kTyreIn + 0.002f, rimIn, std::max(0.025f, width * 0.55f), rim);
    Shape(b, "Hub", w, "Cylinder", {0, 0, 0}, {0.08f, 0.05f, 0.08f}, hub, {0, 0, 90});
    // Spokes and blades run from the hub out, never through each other (coincident faces would
    // leave which one shows to the drawing order).
    const float from = 0.045f, len = rimIn - from, mid = (rimIn + from) * 0.5f;
    // A bar centred at mid and len long, so it spans exactly from the hub to the rim: with rimIn
    // 0.255 it is 0.21 long, centred at 0.15, and covers 0.045 to 0.255. The turn about x uses the
    // same angle as the position, which keeps the bar pointing outwards.
    auto radial = [&](const char* name, float deg, float x, Vector3 size) {
        float a = engine::math::kDeg2Rad * deg;
        Shape(b, name, w, "Cube", {x, mid * std::cos(a), mid * std::sin(a)}, size, rim, {deg, 0, 0});
    };
    if (style == "disc") {
        Shape(b, "Disc", w, "Cylinder", {0, 0, 0}, {rimIn * 2, 0.012f, rimIn * 2}, rim, {0, 0, 90});
    } else if (style == "tri" || style == "mag") {
        // Blades are spaced evenly over the full circle: 120 degrees apart for three, 72 for five.
        int n = style == "tri" ? 3 : 5;
        for (int i = 0; i < n; ++i)
            radial("Blade", 360.0f * static_cast<float>(i) / static_cast<float>(n), 0,
                   {0.03f, len, style == "tri" ? 0.07f : 0.045f});
    } else {
        // Laced from alternate sides of the hub.
        for (int i = 0; i < spokes * 2; ++i)
            radial("Spoke", 180.0f * static_cast<float>(i) / static_cast<float>(spokes), i % 2 ? 0.012f : -0.012f,
                   {0.008f, len, 0.008f});
    }
}

// The stem rises from the node's origin to the point (0, y, z), and the styles build their bars
// round that point. Grips come last because their height depends on the style chosen.
void Handlebar(SceneBuilder& b, GameObject& h, ModelReader& r) {
    std::string style = r.OneOf("bar", {"flat", "drop", "riser", "bullhorn", "cruiser", "bmx", "ape"});
    Look bar = r.Colour("barColor", kSteel);
    Look grip = r.Colour("gripColor", kDark);
    const float y = 0.32f, z = 0.05f;
    Tube(b, "Stem", h, {0, 0, 0}, {0, y, z}, 0.03f, kDark);
    // Grip positions for a bar at the normal height. The bmx style raises their y, and the grips
    // at the end take their height from it.
    Vector3 gl{-0.3f, y, z}, gr{0.3f, y, z};
    if (style == "flat") {
        Tube(b, "Bar", h, {-0.36f, y, z}, {0.36f, y, z}, 0.02f, bar);
    } else if (style == "drop") {
        Tube(b, "Bar", h, {-0.22f, y, z}, {0.22f, y, z}, 0.02f, bar);
        for (int s = -1; s <= 1; s += 2) {
            // Coordinates are written for the side at positive x, and Mirror gives the other.
            // Consecutive pieces repeat the same end point, so if one is moved its neighbour must
            // follow or the bar breaks open.
            Vector3 a = Mirror({0.22f, y, z}, s), c = Mirror({0.3f, y, z}, s);
            Tube(b, "Hood", h, a, c, 0.02f, bar);
            Tube(b, "Drop", h, c, Mirror({0.31f, y - 0.14f, z + 0.08f}, s), 0.02f, bar);
            Tube(b, "DropEnd", h, Mirror({0.31f, y - 0.14f, z + 0.08f}, s), Mirror({0.31f, y - 0.16f, z - 0.04f}, s),
                 0.02f, bar);
            Shape(b, "Lever", h, "Cube", Mirror({0.3f, y - 0.02f, z + 0.05f}, s), {0.03f, 0.07f, 0.03f}, grip);
        }
    } else if (style == "riser") {
        // Each half climbs from just below the stem's top to y + 0.04, then comes back down to y
        // at x 0.38, so the outer end meets the standard grip height.
        for (int s = -1; s <= 1; s += 2) {
            Tube(b, "Rise", h, {0, y - 0.03f, z}, Mirror({0.18f, y + 0.04f, z}, s), 0.02f, bar);
            Tube(b, "Bar", h, Mirror({0.18f, y + 0.04f, z}, s), Mirror({0.38f, y, z}, s), 0.02f, bar);
        }
    } else if (style == "bullhorn") {
        Tube(b, "Bar", h, {-0.3f, y, z}, {0.3f, y, z}, 0.02f, bar);
        for (int s = -1; s <= 1; s += 2)
            Tube(b, "Horn", h, Mirror({0.3f, y, z}, s), Mirror({0.32f, y + 0.06f, z + 0.2f}, s), 0.02f, bar);
    } else if (style == "cruiser") {
        for (int s = -1; s <= 1; s += 2) {
            Tube(b, "Sweep", h, {0, y, z}, Mirror({0.2f, y + 0.02f, z + 0.1f}, s), 0.02f, bar);
            Tube(b, "Bar", h, Mirror({0.2f, y + 0.02f, z + 0.1f}, s), Mirror({0.38f, y, z - 0.02f}, s), 0.02f, bar);
        }
        Shape(b, "Bell", h, "Sphere", {0.16f, y + 0.04f, z + 0.08f}, {0.05f, 0.04f, 0.05f}, Lit(1, 0.84f, 0.2f));
    } else if (style == "bmx") {
        for (int s = -1; s <= 1; s += 2)
            Tube(b, "Upright", h, Mirror({0.06f, y - 0.04f, z}, s), Mirror({0.22f, y + 0.12f, z}, s), 0.02f, bar);
        Tube(b, "Cross", h, {-0.16f, y + 0.07f, z}, {0.16f, y + 0.07f, z}, 0.016f, bar);
        Tube(b, "Bar", h, {-0.38f, y + 0.12f, z}, {0.38f, y + 0.12f, z}, 0.02f, bar);
        // This bar runs 0.12 above the stem's top, so the grips have to be lifted by the same
        // amount to stay on it.
        gl.y = gr.y = y + 0.12f;
        Shape(b, "Pad", h, "Cube", {0, y + 0.07f, z}, {0.14f, 0.05f, 0.05f}, grip);
    } else { // ape hangers: up, over and down to the grips
        for (int s = -1; s <= 1; s += 2) {
            Tube(b, "Ape", h, Mirror({0.08f, y, z}, s), Mirror({0.2f, y + 0.3f, z}, s), 0.02f, bar);
            Tube(b, "ApeTop", h, Mirror({0.2f, y + 0.3f, z}, s), Mirror({0.28f, y + 0.3f, z}, s), 0.02f, bar);
            Tube(b, "ApeDown", h, Mirror({0.28f, y + 0.3f, z}, s), Mirror({0.3f, y + 0.02f, z}, s), 0.02f, bar);
        }
        // Two short pieces carry the grips at the normal height; the middle stays open because the
        // tall hangers join the two sides.
        Tube(b, "Bar", h, {-0.38f, y, z}, {-0.3f, y, z}, 0.02f, bar);
        Tube(b, "Bar", h, {0.3f, y, z}, {0.38f, y, z}, 0.02f, bar);
    }
    // The ordinary grips reach out to x 0.38, but the straight part of a drop bar ends at 0.3
    // before it turns down. It gets tape from 0.22 to 0.3 instead.
    if (style != "drop") {
        float gy = gl.y;
        Tube(b, "GripL", h, {-0.38f, gy, z}, {-0.25f, gy, z}, 0.03f, grip);
        Tube(b, "GripR", h, {0.25f, gy, z}, {0.38f, gy, z}, 0.03f, grip);
    } else {
        Tube(b, "TapeL", h, {-0.3f, y, z}, {-0.22f, y, z}, 0.025f, grip);
        Tube(b, "TapeR", h, {0.22f, y, z}, {0.3f, y, z}, 0.025f, grip);
    }
}

} // namespace skin_models

// One bicycle description serves the four parts, and each builder reads just its own keys. A bad
// "rim" is therefore found when a wheel is built, not with the frame. On false, the shapes made
// with fallback values are already under parent and are left to the caller.
bool BuildBikePart(SceneBuilder& b, GameObject& parent, const nlohmann::json& model, BikePart part,
                   const std::string& where, std::string& error) {
    using namespace skin_models;
    ModelReader r{model, where, error};
    switch (part) {
    case BikePart::Frame:
        Frame(b, parent, r);
        break;
    // Both wheels come from the same keys and look the same; only the parent node differs.
    case BikePart::FrontWheel:
    case BikePart::RearWheel:
        Wheel(b, parent, r);
        break;
    case BikePart::Handlebar:
        Handlebar(b, parent, r);
        break;
    }
    return r.ok();
}

// ---- gloves -----------------------------------------------------------------------------------
// The hand node sits on the grip; the bar runs along x, fingers curl over it towards +z.

void BuildBareHand(SceneBuilder& b, GameObject& parent, int side) {
    using namespace skin_models;
    (void)side;
    // The shapes are centred on x = 0 and have no thumb, so the left and right hands are identical
    // and side isn't needed.
    Shape(b, "Palm", parent, "Sphere", {0, 0.01f, -0.01f}, {0.1f, 0.09f, 0.13f}, kSkinTone);
    Shape(b, "Fingers", parent, "Cube", {0, 0.0f, 0.045f}, {0.09f, 0.055f, 0.05f}, kSkinTone, {-20, 0, 0});
    Shape(b, "Wrist", parent, "Cylinder", {0, 0.02f, -0.09f}, {0.075f, 0.04f, 0.075f}, kSkinTone, {90, 0, 0});
}

// side is 1 or -1 and matters only to the styles with a thumb; the other shapes are centred or
// laid out evenly about x = 0 and fit both hands. Returns false if a value was bad, with the glove
// already built from fallbacks.
bool BuildGlove(SceneBuilder& b, GameObject& g, const nlohmann::json& model, int side, const std::string& where,
                std::string& error) {
    using namespace skin_models;
    ModelReader r{model, where, error};
    std::string style = r.OneOf("style", {"fingerless", "full", "mitten", "boxing", "claw", "armored"});
    Look main = r.Colour("color", Lit(0.98f, 0.55f, 0.08f));
    Look accent = r.Colour("accent", kDark);
    auto m = [&](Vector3 v) { return Mirror(v, side); };
    if (style == "fingerless") {
        Shape(b, "Palm", g, "Sphere", {0, 0.012f, -0.012f}, {0.115f, 0.1f, 0.13f}, main);
        Shape(b, "Knuckles", g, "Cube", {0, 0.045f, 0.02f}, {0.1f, 0.02f, 0.03f}, accent);
        Shape(b, "Strap", g, "Cylinder", {0, 0.02f, -0.08f}, {0.09f, 0.03f, 0.09f}, accent, {90, 0, 0});
    } else if (style == "full") {
        Shape(b, "Palm", g, "Sphere", {0, 0.012f, -0.012f}, {0.115f, 0.1f, 0.15f}, main);
        // Four fingers at x -0.036, -0.012, 0.012 and 0.036, evenly spread about the middle, so
        // the row needs no mirroring.
        for (int i = 0; i < 4; ++i)
            Shape(b, "Finger", g, "Capsule", {-0.036f + 0.024f * static_cast<float>(i), 0.0f, 0.05f},
                  {0.024f, 0.035f, 0.024f}, main, {70, 0, 0});
        // Mirroring the position isn't enough for a tilted shape: the turn about z has to change
        // sign with side as well. Side 1 has the thumb at x -0.055 tilted by 60, side -1 at 0.055
        // tilted by -60.
        Shape(b, "Thumb", g, "Capsule", m({-0.055f, 0.02f, 0.02f}), {0.026f, 0.03f, 0.026f}, accent,
              {0, 0, 60.0f * side});
        Shape(b, "Cuff", g, "Cylinder", {0, 0.02f, -0.1f}, {0.1f, 0.045f, 0.1f}, accent, {90, 0, 0});
    } else if (style == "mitten") {
        Shape(b, "Mitt", g, "Sphere", {0, 0.015f, 0.0f}, {0.13f, 0.12f, 0.18f}, main);
        Shape(b, "Thumb", g, "Sphere", m({-0.06f, 0.02f, 0.02f}), {0.05f, 0.05f, 0.07f}, main);
        Shape(b, "Fur", g, "Cylinder", {0, 0.02f, -0.1f}, {0.12f, 0.05f, 0.12f}, Lit(0.97f, 0.97f, 0.97f), {90, 0, 0});
        Shape(b, "Patch", g, "Sphere", {0, 0.07f, 0.0f}, {0.05f, 0.015f, 0.05f}, accent);
    } else if (style == "boxing") {
        // Larger than the other gloves and raised to y 0.03; the thumb, band and lace are placed
        // to suit this size, so they need adjusting with it.
        Shape(b, "Fist", g, "Sphere", {0, 0.03f, 0.01f}, {0.17f, 0.16f, 0.2f}, main);
        Shape(b, "Thumb", g, "Sphere", m({-0.07f, 0.04f, 0.03f}), {0.06f, 0.07f, 0.09f}, main);
        Shape(b, "Band", g, "Cylinder", {0, 0.03f, -0.1f}, {0.12f, 0.05f, 0.12f}, accent, {90, 0, 0});
        Shape(b, "Lace", g, "Cube", {0, 0.09f, -0.06f}, {0.02f, 0.01f, 0.07f}, Lit(0.97f, 0.97f, 0.97f));
    } else if (style == "claw") {
        Shape(b, "Palm", g, "Sphere", {0, 0.012f, -0.012f}, {0.115f, 0.1f, 0.14f}, main);
        // Three claws at x -0.03, 0 and 0.03, tilted 40 degrees from upright towards the fingers.
        for (int i = 0; i < 3; ++i)
            Shape(b, "Claw", g, "Cone", {-0.03f + 0.03f * static_cast<float>(i), 0.05f, 0.03f}, {0.018f, 0.08f, 0.018f},
                  accent, {40, 0, 0});
        Shape(b, "Cuff", g, "Cylinder", {0, 0.02f, -0.09f}, {0.1f, 0.04f, 0.1f}, main, {90, 0, 0});
    } else { // armored gauntlet
        // Reached only for "armored", the last name in the list given to OneOf.
        Shape(b, "Palm", g, "Sphere", {0, 0.012f, -0.012f}, {0.115f, 0.1f, 0.14f}, main);
        Shape(b, "Plate", g, "Cube", {0, 0.055f, 0.0f}, {0.1f, 0.025f, 0.08f}, accent, {-10, 0, 0});
        for (int i = 0; i < 4; ++i)
            Shape(b, "Knuckle", g, "Sphere", {-0.036f + 0.024f * static_cast<float>(i), 0.05f, 0.05f},
                  {0.025f, 0.025f, 0.025f}, accent);
        Shape(b, "Gauntlet", g, "Cone", {0, 0.02f, -0.13f}, {0.12f, 0.1f, 0.12f}, main, {-90, 0, 0});
    }
    return r.ok();
}

// ---- helmets ----------------------------------------------------------------------------------
// The mount is the head's centre; the head is a sphere about 0.25 across, facing +z.

bool BuildHelmet(SceneBuilder& b, GameObject& h, const nlohmann::json& model, const std::string& where,
                 std::string& error) {
    using namespace skin_models;
    ModelReader r{model, where, error};
    std::string shell = r.OneOf("shell", {"road", "fullface", "aero", "skate", "mohawk", "viking"});
    Look main = r.Colour("color", Lit(1, 1, 1));
    Look accent = r.Colour("accent", kDark);
    // Read for every shell, so a badly written visor colour fails the item even for the viking
    // helmet, which has no part in that colour.
    Look visor = r.Colour("visor", kDark);
    if (shell == "road") {
        // The shell is wider than the head's 0.25 and raised above its centre, so it covers the
        // top and leaves the face open.
        Shape(b, "Shell", h, "Sphere", {0, 0.06f, -0.02f}, {0.29f, 0.2f, 0.34f}, main);
        for (int i = -1; i <= 1; ++i)
            Shape(b, "Vent", h, "Cube", {0.06f * static_cast<float>(i), 0.155f, -0.02f}, {0.025f, 0.02f, 0.22f},
                  accent);
        Shape(b, "Peak", h, "Cube", {0, 0.06f, 0.16f}, {0.2f, 0.015f, 0.06f}, visor, {-15, 0, 0});
    } else if (shell == "fullface") {
        // Bigger than the head in all directions and nearly centred on it, so it encloses it. The
        // chin, visor and brim sit at the front, towards +z.
        Shape(b, "Shell", h, "Sphere", {0, 0.02f, 0}, {0.32f, 0.32f, 0.33f}, main);
        Shape(b, "Chin", h, "Cube", {0, -0.08f, 0.13f}, {0.2f, 0.07f, 0.08f}, accent);
        Shape(b, "Visor", h, "Cube", {0, 0.02f, 0.15f}, {0.22f, 0.09f, 0.03f}, Glow(visor, 0.2f));
        Shape(b, "PeakBrim", h, "Cube", {0, 0.14f, 0.17f}, {0.24f, 0.015f, 0.12f}, accent, {-20, 0, 0});
    } else if (shell == "aero") {
        Shape(b, "Shell", h, "Sphere", {0, 0.05f, 0}, {0.29f, 0.24f, 0.3f}, main);
        Shape(b, "Tail", h, "Cone", {0, 0.05f, -0.22f}, {0.18f, 0.22f, 0.12f}, main, {-95, 0, 0});
        Shape(b, "Shield", h, "Cube", {0, 0.01f, 0.14f}, {0.26f, 0.1f, 0.02f}, Glow(visor, 0.25f), {10, 0, 0});
        Shape(b, "Stripe", h, "Cube", {0, 0.17f, -0.06f}, {0.04f, 0.02f, 0.3f}, accent, {8, 0, 0});
    } else if (shell == "skate") {
        Shape(b, "Shell", h, "Sphere", {0, 0.07f, -0.01f}, {0.3f, 0.24f, 0.3f}, main);
        Shape(b, "Band", h, "Cylinder", {0, 0.02f, -0.01f}, {0.31f, 0.02f, 0.31f}, accent);
        Shape(b, "Sticker", h, "Cube", {0.12f, 0.1f, 0.02f}, {0.02f, 0.06f, 0.06f}, visor, {0, 0, 30});
        Shape(b, "Sticker", h, "Sphere", {-0.1f, 0.13f, 0.05f}, {0.05f, 0.02f, 0.05f}, visor, {0, 0, -40});
    } else if (shell == "mohawk") {
        Shape(b, "Shell", h, "Sphere", {0, 0.06f, -0.01f}, {0.29f, 0.22f, 0.32f}, main);
        for (int i = 0; i < 5; ++i) {
            // Five spikes run from front to back, z 0.1 to -0.12. Their height follows the shell's
            // curve: 0.165, 0.175, 0.175, 0.165 and 0.155, highest between the second and the
            // third.
            float z = 0.1f - 0.055f * static_cast<float>(i);
            Shape(b, "Spike", h, "Cone", {0, 0.18f - 0.01f * std::abs(static_cast<float>(i) - 1.5f), z},
                  {0.03f, 0.12f, 0.05f}, accent);
        }
        Shape(b, "Goggles", h, "Cube", {0, 0.05f, 0.15f}, {0.24f, 0.05f, 0.03f}, Glow(visor, 0.2f));
    } else { // viking
        Shape(b, "Shell", h, "Sphere", {0, 0.07f, -0.01f}, {0.29f, 0.24f, 0.3f}, main);
        Shape(b, "Band", h, "Cylinder", {0, 0.0f, -0.01f}, {0.305f, 0.03f, 0.305f}, accent);
        Shape(b, "Ridge", h, "Cube", {0, 0.17f, -0.01f}, {0.025f, 0.04f, 0.26f}, accent);
        for (int s = -1; s <= 1; s += 2) {
            float x = 0.14f * static_cast<float>(s);
            // The tilt takes the opposite sign of the side, which leans both horns outwards: -35
            // degrees at positive x, 35 at negative x.
            Shape(b, "Horn", h, "Cone", {x, 0.14f, 0.0f}, {0.05f, 0.16f, 0.05f}, Lit(0.95f, 0.92f, 0.82f),
                  {0, 0, -35.0f * static_cast<float>(s)});
        }
        Shape(b, "Nose", h, "Cube", {0, 0.02f, 0.15f}, {0.025f, 0.1f, 0.02f}, accent);
    }
    return r.ok();
}

// ---- speedometers -----------------------------------------------------------------------------
// Built flat with the face looking up (+y); the caller tilts the mount towards the rider.

namespace skin_models {

// live decides only whether the component that turns the needle is added; without it the same
// needle is drawn, standing still at its starting angle. length reaches from the pivot almost to
// the tip.
void Needle(SceneBuilder& b, GameObject& parent, const Vector3& at, float length, const Look& look, bool live) {
    // The pivot turns the needle's plane onto the face; the needle node then turns in its own z.
    GameObject& pivot = b.Make("NeedlePivot", &parent, at, {90, 0, 0});
    // Starts at 60 degrees. Together with the limit of -60 below, this covers the same 120 degree
    // arc that Ticks marks, so the two must be changed together.
    GameObject& needle = b.Make("Needle", &pivot, {0, 0, 0}, {0, 0, 60});
    // Shifted by 0.45 of its length instead of half, so a short tail, a twentieth of the length,
    // sticks out behind the pivot.
    Shape(b, "NeedleBar", needle, "Cube", {0, length * 0.45f, 0}, {0.008f, length, 0.006f}, look);
    Shape(b, "NeedleCap", needle, "Cylinder", {0, 0, 0}, {0.018f, 0.005f, 0.018f}, kDark, {90, 0, 0});
    if (live) needle.AddComponent<SpeedometerNeedle>().rotationLimit = {0, 0, -60};
}

// Spreads n marks over an arc from -60 to 60 degrees, with 0 at the +z edge of the face. n must be
// at least 2, because the step divides by n - 1: seven marks are 20 degrees apart, five are 30.
void Ticks(SceneBuilder& b, GameObject& parent, float radius, float y, const Look& look, int n) {
    for (int i = 0; i < n; ++i) {
        float deg = -60 + 120.0f * static_cast<float>(i) / static_cast<float>(n - 1);
        float a = engine::math::kDeg2Rad * deg;
        // At 60 degrees the mark lies at x -0.87 and z 0.5 times the radius, where a needle turned
        // by 60 points. The turn of -deg about y lines the mark's long side up with the radius.
        Shape(b, "Tick", parent, "Cube", {-radius * std::sin(a), y, -radius * std::cos(a) * -1},
              {0.006f, 0.004f, 0.02f}, look, {0, -deg, 0});
    }
}

// A hexagonal slab, flat side front, face up.
void Hexagon(GameObject& go, float radius, float height, const Look& look) {
    // Vertices 0 to 5 are the lower corners, 6 to 11 the upper ones, 12 the centre of the top and
    // 13 the centre of the bottom. The triangle indices below rely on this order.
    std::vector<Vector3> v;
    std::vector<int> t;
    for (int ring = 0; ring < 2; ++ring)
        for (int i = 0; i < 6; ++i) {
            // Corners lie at 30, 90 and so on up to 330 degrees, measured from +x towards +z.
            float a = engine::math::kDeg2Rad * (60.0f * static_cast<float>(i) + 30.0f);
            v.push_back({radius * std::cos(a), ring ? height * 0.5f : -height * 0.5f, radius * std::sin(a)});
        }
    v.push_back({0, height * 0.5f, 0});
    v.push_back({0, -height * 0.5f, 0});
    for (int i = 0; i < 6; ++i) {
        // Each step adds one triangle to the top fan, one to the bottom fan and two for the side
        // wall between corners a and c. The modulo joins corner 5 back to corner 0.
        int a = i, c = (i + 1) % 6;
        t.insert(t.end(), {6 + a, 12, 6 + c}); // top
        t.insert(t.end(), {a, c, 13});         // bottom
        t.insert(t.end(), {a, 6 + a, 6 + c, a, 6 + c, c});
    }
    AddMesh(go, v, t, look);
}

} // namespace skin_models

// withNeedle asks for a needle that moves; the needle's shape is drawn either way. The digital
// face has no needle, so the flag changes nothing there. Parts are stacked upwards in y, and a
// part placed lower than the surface beneath it would vanish inside it.
bool BuildSpeedometer(SceneBuilder& b, GameObject& s, const nlohmann::json& model, bool withNeedle,
                      const std::string& where, std::string& error) {
    using namespace skin_models;
    ModelReader r{model, where, error};
    std::string face = r.OneOf("face", {"round", "square", "digital", "twin", "hex", "chrono"});
    Look body = r.Colour("body", kDark);
    Look dial = r.Colour("dial", kWhiteFace);
    Look needle = r.Colour("needle", Lit(0.95f, 0.15f, 0.1f));
    Look mark = r.Colour("marks", kDark);
    if (face == "round") {
        // The stacking order in y is case 0, dial 0.011, marks 0.016, needle 0.018. The other
        // faces with a needle follow the same order with slightly different heights.
        Shape(b, "Case", s, "Cylinder", {0, 0, 0}, {0.14f, 0.01f, 0.14f}, body);
        Shape(b, "Dial", s, "Cylinder", {0, 0.011f, 0}, {0.12f, 0.002f, 0.12f}, dial);
        Ticks(b, s, 0.05f, 0.016f, mark, 7);
        Needle(b, s, {0, 0.018f, 0}, 0.05f, needle, withNeedle);
    } else if (face == "square") {
        Shape(b, "Case", s, "Cube", {0, 0, 0}, {0.14f, 0.025f, 0.12f}, body);
        Shape(b, "Dial", s, "Cube", {0, 0.013f, 0}, {0.12f, 0.004f, 0.1f}, dial);
        Ticks(b, s, 0.045f, 0.016f, mark, 5);
        Needle(b, s, {0, 0.018f, 0.02f}, 0.05f, needle, withNeedle);
        Shape(b, "Bolt", s, "Cylinder", {0.055f, 0.015f, 0.045f}, {0.012f, 0.004f, 0.012f}, kSteel);
        Shape(b, "Bolt", s, "Cylinder", {-0.055f, 0.015f, 0.045f}, {0.012f, 0.004f, 0.012f}, kSteel);
    } else if (face == "digital") {
        Shape(b, "Case", s, "Cube", {0, 0, 0}, {0.17f, 0.03f, 0.1f}, body);
        Shape(b, "Screen", s, "Cube", {0, 0.016f, 0.005f}, {0.14f, 0.004f, 0.065f}, Glow(dial, 0.15f));
        // The needle's colour is reused for the lit digits and bars, so that key still matters on
        // a face without a needle.
        Look lcd = Glow(needle, 0.9f);
        for (int i = 0; i < 3; ++i)
            Shape(b, "Digit", s, "Cube", {-0.035f + 0.035f * static_cast<float>(i), 0.02f, 0.01f},
                  {0.022f, 0.003f, 0.04f}, lcd);
        // Five bars from x -0.05 to 0.05, growing from 0.008 to 0.02 deep to suggest a rising
        // level. They are fixed shapes, as are the digits.
        for (int i = 0; i < 5; ++i)
            Shape(b, "Bar", s, "Cube", {-0.05f + 0.025f * static_cast<float>(i), 0.02f, -0.022f},
                  {0.018f, 0.003f, 0.008f + 0.003f * static_cast<float>(i)}, lcd);
    } else if (face == "twin") {
        Shape(b, "Bridge", s, "Cube", {0, -0.005f, 0}, {0.2f, 0.015f, 0.05f}, body);
        for (int side = -1; side <= 1; side += 2) {
            float x = 0.055f * static_cast<float>(side);
            Shape(b, "Case", s, "Cylinder", {x, 0, 0}, {0.1f, 0.011f, 0.1f}, body);
            Shape(b, "Dial", s, "Cylinder", {x, 0.012f, 0}, {0.085f, 0.002f, 0.085f}, dial);
        }
        // Only the dial at negative x can get the moving needle; the second one is always passed
        // false and stays at its starting angle.
        Needle(b, s, {-0.055f, 0.018f, 0}, 0.035f, needle, withNeedle);
        Needle(b, s, {0.055f, 0.018f, 0}, 0.035f, needle, false);
    } else if (face == "hex") {
        // The hexagon is a mesh put on its own node, so the height comes from the node. The case
        // is 0.024 thick and ends at 0.012; the dial, 0.004 thick at 0.013, spans 0.011 to 0.015
        // and so shows above it.
        GameObject& hexCase = b.Make("Case", &s);
        Hexagon(hexCase, 0.085f, 0.024f, body);
        GameObject& hexDial = b.Make("Dial", &s, {0, 0.013f, 0});
        Hexagon(hexDial, 0.07f, 0.004f, dial);
        Ticks(b, s, 0.048f, 0.017f, mark, 6);
        Needle(b, s, {0, 0.019f, 0}, 0.05f, needle, withNeedle);
    } else { // chrono
        Shape(b, "Bezel", s, "Cylinder", {0, 0, 0}, {0.16f, 0.012f, 0.16f}, body);
        Shape(b, "Dial", s, "Cylinder", {0, 0.013f, 0}, {0.13f, 0.002f, 0.13f}, dial);
        for (int i = 0; i < 3; ++i) {
            // Sub-dials at 90, 210 and 330 degrees, 0.032 from the centre, the first towards +z.
            // They take the marks' colour, as this face has no ticks.
            float a = engine::math::kDeg2Rad * (90.0f + 120.0f * static_cast<float>(i));
            Shape(b, "SubDial", s, "Cylinder", {0.032f * std::cos(a), 0.016f, 0.032f * std::sin(a)},
                  {0.032f, 0.003f, 0.032f}, mark);
        }
        Shape(b, "Crown", s, "Cylinder", {0.085f, 0.005f, 0}, {0.02f, 0.015f, 0.02f}, body, {0, 0, 90});
        // Slightly longer than on the round face, to suit the wider dial, and placed above the
        // sub-dials.
        Needle(b, s, {0, 0.018f, 0}, 0.058f, needle, withNeedle);
    }
    return r.ok();
}

} // namespace author
