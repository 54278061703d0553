// TrackDescription: parsing and checking the track format; every mistake names the segment and key.
#include "TrackDescription.h"

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace author {

namespace {

using nlohmann::json;

// Reads optional keys out of one JSON object. A missing key is not an error: the getter returns
// true and leaves the caller's default in place. Each getter also records its key in seen, present
// or not, so NoOthers can later tell known keys from misspelt ones. node and error are references
// and must outlive the Reader.
struct Reader {
    const json& node;
    std::string where;
    std::string& error;
    std::set<std::string> seen;

    bool Number(const char* key, float& out, float lo, float hi) {
        seen.insert(key);
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_number()) return Fail(std::string(key) + " must be a number");
        float v = it->get<float>();
        // Written as a negated "inside the range" test so that a NaN fails too; both ends are
        // allowed.
        if (!(v >= lo && v <= hi)) return Fail(std::string(key) + " must be between " + Num(lo) + " and " + Num(hi));
        out = v;
        return true;
    }
    bool Int(const char* key, int& out, int lo, int hi) {
        seen.insert(key);
        auto it = node.find(key);
        if (it == node.end()) return true;
        // Goes by how the number was parsed, not by its value: 3 passes, 3.0 is stored as a float
        // and is refused.
        if (!it->is_number_integer()) return Fail(std::string(key) + " must be a whole number");
        int v = it->get<int>();
        if (v < lo || v > hi)
            return Fail(std::string(key) + " must be between " + std::to_string(lo) + " and " + std::to_string(hi));
        out = v;
        return true;
    }
    bool Bool(const char* key, bool& out) {
        seen.insert(key);
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_boolean()) return Fail(std::string(key) + " must be true or false");
        out = it->get<bool>();
        return true;
    }
    bool String(const char* key, std::string& out) {
        seen.insert(key);
        auto it = node.find(key);
        if (it == node.end()) return true;
        if (!it->is_string()) return Fail(std::string(key) + " must be a string");
        out = it->get<std::string>();
        return true;
    }
    // Call this after every getter for the object has run, since a key not yet asked for counts as
    // unknown.
    bool NoOthers() {
        for (auto it = node.begin(); it != node.end(); ++it)
            if (!seen.count(it.key())) return Fail("unknown key \"" + it.key() + "\"");
        return true;
    }
    // Returns false so callers can report and leave in one statement; the message is prefixed with
    // where.
    bool Fail(const std::string& what) {
        error = where + ": " + what;
        return false;
    }
    // Stream formatting keeps limits short in messages: -1.5 prints as "-1.5", where
    // std::to_string would give "-1.500000".
    static std::string Num(float v) {
        std::ostringstream s;
        s << v;
        return s.str();
    }
};

// The match is exact and case-sensitive; t is left alone when nothing matches.
bool TypeFromName(const std::string& n, Segment::Type& t) {
    static const std::pair<const char*, Segment::Type> kNames[] = {
        {"straight", Segment::Type::Straight}, {"slope", Segment::Type::Slope}, {"ramp", Segment::Type::Ramp},
        {"gap", Segment::Type::Gap},           {"left", Segment::Type::Left},   {"right", Segment::Type::Right},
        {"finish", Segment::Type::Finish}};
    for (auto& [name, type] : kNames)
        if (n == name) {
            t = type;
            return true;
        }
    return false;
}

// On failure s may already be partly filled, so the caller must drop it.
bool ReadSegment(const json& node, const std::string& where, Segment& s, std::string& error) {
    if (!node.is_object()) return error = where + ": a segment must be an object", false;
    Reader r{node, where, error, {}};
    std::string type;
    if (!r.String("type", type)) return false;
    // A missing type leaves the string empty, so it gets the same message as an explicit "".
    if (type.empty()) return r.Fail("needs a \"type\" (straight, slope, ramp, gap, left, right, finish)");
    if (!TypeFromName(type, s.type)) return r.Fail("unknown type \"" + type + "\"");
    // The chain stops at the first bad key, so error holds that one. These keys are accepted on a
    // segment of any type, even where the checks below ignore them.
    bool ok = r.Number("length", s.length, 1, 2000) && r.Number("grade", s.grade, -1.5f, 1.5f) &&
              r.Number("height", s.height, 0, 30) && r.Number("drop", s.drop, -20, 60) &&
              r.Number("angle", s.angle, 0, 180) && r.Number("width", s.width, 0, 40) && r.Bool("walls", s.walls) &&
              r.Int("obstacles", s.obstacles, 0, 50) && r.Bool("rough", s.rough) &&
              r.Number("speedTrigger", s.speedTrigger, 0, 100);
    // Asked for only on a finish, so that on another type a key such as "zones" is never marked as
    // seen and NoOthers rejects it.
    if (ok && s.type == Segment::Type::Finish)
        ok = r.Number("runIn", s.runIn, 4, 200) && r.Number("rampLength", s.rampLength, 0, 40) &&
             r.Number("rampHeight", s.rampHeight, 0, 10) && r.Number("gapLength", s.gapLength, 0, 60) &&
             r.Int("zones", s.zones, 1, 10) && r.Number("zoneLength", s.zoneLength, 2, 20);
    if (!ok || !r.NoOthers()) return false;
    // The range check above lets 0 through because other types may have it; the type-specific
    // minimum is enforced here, on defaults as well as given values.
    if (s.type == Segment::Type::Ramp && s.height <= 0) return r.Fail("a ramp needs a height above 0");
    if ((s.type == Segment::Type::Left || s.type == Segment::Type::Right) && s.angle <= 0)
        return r.Fail("a bend needs an angle above 0");
    return true;
}

} // namespace

// Builds the track in a local and moves it to out only after the last check, so a failed parse
// leaves out as it was.
bool ParseTrackDescription(const std::string& text, const std::string& label, TrackDescription& out,
                           std::string& error) {
    // The false turns exceptions off: bad syntax comes back as a discarded value, tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return error = label + ": not valid JSON", false;
    if (!doc.is_object()) return error = label + ": expected an object", false;
    TrackDescription d;
    Reader r{doc, label, error, {}};
    std::string seenSegments;
    // These two are read by hand further down, so they are registered here or NoOthers would
    // reject them.
    r.seen.insert("segments");
    r.seen.insert("start");
    if (!r.String("name", d.name) || !r.Int("seed", d.seed, 0, 1 << 30) || !r.Number("width", d.width, 4, 40) ||
        !r.String("theme", d.theme) || !r.Int("riders", d.riders, 0, 60) || !r.Bool("boss", d.boss) ||
        !r.Bool("bonusGate", d.bonusGate) || !r.NoOthers())
        return false;
    if (d.name.empty()) return r.Fail("needs a \"name\" for the scene");
    for (char c : d.name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'))
            return r.Fail("name may hold letters, digits, '_' and '-' only");
    if (d.theme != "day" && d.theme != "afternoon" && d.theme != "dusk")
        return r.Fail("theme must be day, afternoon or dusk");
    if (auto it = doc.find("start"); it != doc.end()) {
        if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() ||
            !(*it)[2].is_number())
            return r.Fail("start must be [x, y, z]");
        d.start = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    auto segs = doc.find("segments");
    // Refusing an empty list here is what makes front() and back() valid below.
    if (segs == doc.end() || !segs->is_array() || segs->empty()) return r.Fail("needs a non-empty \"segments\" list");
    int finishes = 0;
    for (size_t i = 0; i < segs->size(); ++i) {
        Segment s;
        // Segment numbers in messages count from 0, so the third entry is reported as "segment 2".
        if (!ReadSegment((*segs)[i], label + ": segment " + std::to_string(i), s, error)) return false;
        finishes += s.type == Segment::Type::Finish;
        d.segments.push_back(s);
    }
    // Both halves are needed: finish, straight, finish counts 2, while finish, straight counts 1
    // but ends on the wrong type.
    if (finishes != 1 || d.segments.back().type != Segment::Type::Finish)
        return r.Fail("the last segment, and only that one, must be the finish");
    if (d.segments.front().type == Segment::Type::Gap || d.segments.front().type == Segment::Type::Ramp)
        return r.Fail("the track must start on the road (not a ramp or gap)");
    // Starts at 1 because each segment is compared with the one before; gaps at 3 and 4 are
    // reported as segment 4.
    for (size_t i = 1; i < d.segments.size(); ++i)
        if (d.segments[i].type == Segment::Type::Gap && d.segments[i - 1].type == Segment::Type::Gap)
            return r.Fail("segment " + std::to_string(i) + ": two gaps in a row");
    out = std::move(d);
    return true;
}

// The path doubles as the label that opens each message. An empty file gives an empty string,
// which is then refused as invalid JSON.
bool ReadTrackDescription(const std::string& path, TrackDescription& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = path + ": cannot open", false;
    std::stringstream buf;
    buf << in.rdbuf();
    return ParseTrackDescription(buf.str(), path, out, error);
}

} // namespace author
