// FieldVisitor: value codecs and the reference plumbing behind component fields.
#include "platform/serial/FieldVisitor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/serial/SerialContext.h"

namespace engine {

// Both pointers alias the caller's node, and the node and ctx are held by address, so they must
// outlive the visitor.
FieldVisitor::FieldVisitor(Mode mode, Json& node, SerialContext& ctx, std::string where)
    : mode_(mode), out_(&node), in_(&node), ctx_(ctx), where_(std::move(where)) {}

// With out_ null, this form is fixed to Mode::Read; the writing branches of operator() and Enum
// would dereference it.
FieldVisitor::FieldVisitor(const Json& node, SerialContext& ctx, std::string where)
    : mode_(Mode::Read), out_(nullptr), in_(&node), ctx_(ctx), where_(std::move(where)) {}

// The failure lives in the shared context, so one bad field makes every visitor on that context
// skip its remaining fields, nested records included.
bool FieldVisitor::failed() const { return ctx_.failed(); }

// With where_ "a.json: /Car [Motor]", field "speed" and problem "expected a number", the message
// is "a.json: /Car [Motor].speed: expected a number".
void FieldVisitor::Fail(const std::string& field, const std::string& problem) {
    ctx_.Fail(where_ + "." + field + ": " + problem);
}

// Meaningful only after a successful read: operator() and Enum return before claiming once the
// context has failed, so later keys would wrongly look unknown. Keys come back in the node's own
// order.
std::vector<std::string> FieldVisitor::UnclaimedKeys(const std::set<std::string>& reserved) const {
    std::vector<std::string> out;
    if (!in_->is_object()) return out;
    for (auto it = in_->begin(); it != in_->end(); ++it) {
        const bool claimed =
            std::any_of(claimed_.begin(), claimed_.end(), [&](const std::string& n) { return it.key() == n; });
        if (!claimed && !reserved.count(it.key())) out.push_back(it.key());
    }
    return out;
}

// ---- scalars -------------------------------------------------------------------------------

bool FieldCodec<bool>::Read(const Json& j, bool& v, std::string& err, SerialContext&, const std::string&) {
    if (!j.is_boolean()) {
        err = "expected true or false";
        return false;
    }
    v = j.get<bool>();
    return true;
}
Json FieldCodec<bool>::Write(const bool& v, SerialContext&) { return v; }

bool FieldCodec<int>::Read(const Json& j, int& v, std::string& err, SerialContext&, const std::string&) {
    if (j.is_number_integer()) {
        auto x = j.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) {
            err = "integer out of range";
            return false;
        }
        v = static_cast<int>(x);
        return true;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Lets 3.0 pass as 3 but refuses 3.5. The magnitude test comes before the cast because
        // converting an out-of-range double to int is undefined; infinity fails it too, and NaN
        // already fails the equality.
        if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
            v = static_cast<int>(d);
            return true;
        }
    }
    err = "expected an integer";
    return false;
}
Json FieldCodec<int>::Write(const int& v, SerialContext&) { return v; }

// Shortest text that reads back as the same float, so 0.1f is written as 0.1.
static double FloatForText(float v) {
    // JSON has no form for infinity or NaN, so such a value is stored as 0 and does not survive a
    // round trip.
    if (!std::isfinite(v)) return 0.0;
    char buf[32];
    // Widening 0.1f straight to double would print as 0.10000000149011612; parsing the short text
    // "0.1" gives the double that prints as 0.1. The text stays well under 32 characters, leaving
    // room for the terminator strtod needs.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    *r.ptr = '\0';
    return std::strtod(buf, nullptr);
}

bool FieldCodec<float>::Read(const Json& j, float& v, std::string& err, SerialContext&, const std::string&) {
    if (!j.is_number()) {
        err = "expected a number";
        return false;
    }
    double d = j.get<double>();
    if (!std::isfinite(d)) {
        err = "expected a finite number";
        return false;
    }
    v = static_cast<float>(d);
    return true;
}
Json FieldCodec<float>::Write(const float& v, SerialContext&) { return FloatForText(v); }

bool FieldCodec<double>::Read(const Json& j, double& v, std::string& err, SerialContext&, const std::string&) {
    if (!j.is_number()) {
        err = "expected a number";
        return false;
    }
    v = j.get<double>();
    return true;
}
Json FieldCodec<double>::Write(const double& v, SerialContext&) { return v; }

bool FieldCodec<std::string>::Read(const Json& j, std::string& v, std::string& err, SerialContext&,
                                   const std::string&) {
    if (!j.is_string()) {
        err = "expected a string";
        return false;
    }
    v = j.get<std::string>();
    return true;
}
Json FieldCodec<std::string>::Write(const std::string& v, SerialContext&) { return v; }

// ---- vectors -------------------------------------------------------------------------------

static bool ReadFloats(const Json& j, float* out, size_t n, std::string& err) {
    if (!j.is_array() || j.size() != n) {
        err = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    // Elements are stored as they are checked, so [1, "a", 3] fails with out[0] already
    // overwritten.
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            err = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        out[i] = static_cast<float>(j[i].get<double>());
    }
    return true;
}
static Json WriteFloats(const float* v, size_t n) {
    Json a = Json::array();
    for (size_t i = 0; i < n; ++i)
        a.push_back(FloatForText(v[i]));
    return a;
}

bool FieldCodec<Vector2>::Read(const Json& j, Vector2& v, std::string& err, SerialContext&, const std::string&) {
    // Passing &v.x relies on the vector's components being adjacent floats in x, y order; the
    // Vector3 and Vector4 codecs rely on the same layout.
    return ReadFloats(j, &v.x, 2, err);
}
Json FieldCodec<Vector2>::Write(const Vector2& v, SerialContext&) { return WriteFloats(&v.x, 2); }
bool FieldCodec<Vector3>::Read(const Json& j, Vector3& v, std::string& err, SerialContext&, const std::string&) {
    return ReadFloats(j, &v.x, 3, err);
}
Json FieldCodec<Vector3>::Write(const Vector3& v, SerialContext&) { return WriteFloats(&v.x, 3); }
bool FieldCodec<Vector4>::Read(const Json& j, Vector4& v, std::string& err, SerialContext&, const std::string&) {
    return ReadFloats(j, &v.x, 4, err);
}
Json FieldCodec<Vector4>::Write(const Vector4& v, SerialContext&) { return WriteFloats(&v.x, 4); }

bool FieldCodec<Quaternion>::Read(const Json& j, Quaternion& v, std::string& err, SerialContext&, const std::string&) {
    // Angles go into a temporary, so a failed read leaves v as it was.
    Vector3 e;
    if (!ReadFloats(j, &e.x, 3, err)) {
        err = "expected Euler angles [x, y, z] in degrees";
        return false;
    }
    v = math::Euler(e);
    return true;
}
Json FieldCodec<Quaternion>::Write(const Quaternion& v, SerialContext&) {
    // Angles are kept to three decimals: 89.99996 becomes 90, and differences below about 0.0005
    // degrees are lost.
    Vector3 e = math::ToEuler(v);
    // Round away float noise so a file read and written again stays the same.
    for (int i = 0; i < 3; ++i)
        e[i] = std::round(e[i] * 1000.0f) / 1000.0f;
    return WriteFloats(&e.x, 3);
}

static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool FieldCodec<Color>::Read(const Json& j, Color& v, std::string& err, SerialContext&, const std::string&) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Only lengths 7 and 9 pass, which guarantees whole digit pairs after the '#', so s[i + 2]
        // below stays in range.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float c[4] = {1, 1, 1, 1};
            // For "#FF8000", i = 0, 2, 4 reads FF, 80, 00 and gives 1, 128/255 and 0; at i = 4, i
            // + 3 reaches the size 7 and the colour is returned with alpha still 1. A bad digit
            // breaks out to the error below without touching v.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = Hex(s[i + 1]), lo = Hex(s[i + 2]);
                if (hi < 0 || lo < 0) break;
                c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
                if (i + 3 >= s.size()) {
                    v = {c[0], c[1], c[2], c[3]};
                    return true;
                }
            }
        }
        err = "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
        return false;
    }
    float c[4] = {1, 1, 1, 1};
    // Three numbers leave alpha at the 1 preset above; any other shape must be exactly four
    // numbers.
    if (j.is_array() && j.size() == 3) {
        if (!ReadFloats(j, c, 3, err)) return false;
    } else if (!ReadFloats(j, c, 4, err)) {
        err = "expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]";
        return false;
    }
    v = {c[0], c[1], c[2], c[3]};
    return true;
}
// The text form is not kept: a colour read from "#FF8000" is written as [1, 0.5019608, 0, 1].
Json FieldCodec<Color>::Write(const Color& v, SerialContext&) {
    float c[4] = {v.r, v.g, v.b, v.a};
    return WriteFloats(c, 4);
}

bool FieldCodec<PrefabRef>::Read(const Json& j, PrefabRef& v, std::string& err, SerialContext& ctx,
                                 const std::string&) {
    // Null clears the reference, and Write turns an empty name back into null. The name is not
    // checked here against existing templates.
    if (j.is_null()) {
        v = {};
        return true;
    }
    if (!j.is_string()) {
        err = "expected a template name or null";
        return false;
    }
    v.name = j.get<std::string>();
    (void)ctx;
    return true;
}
Json FieldCodec<PrefabRef>::Write(const PrefabRef& v, SerialContext&) {
    if (v.empty()) return nullptr;
    return v.name;
}

// ---- records and references ----------------------------------------------------------------

bool ReadRecord(const Json& j, std::string& err, SerialContext& ctx, const std::string& where,
                const std::function<void(FieldVisitor&)>& visit) {
    if (!j.is_object()) {
        err = "expected an object";
        return false;
    }
    // The nested visitor has its own claimed list but shares ctx, so errors and queued references
    // reach the outer read.
    FieldVisitor v(j, ctx, where);
    visit(v);
    // Returning false here would make the calling operator() report a second failure for the outer
    // field.
    if (ctx.failed()) return true; // the visitor already reported the deeper field
    auto extra = v.UnclaimedKeys({});
    // Only the first unknown key is named; the caller's Fail puts the outer field's path in front
    // of it.
    if (!extra.empty()) {
        err = extra.front() + ": unknown field";
        return false;
    }
    return true;
}

// If a field fails, the rest are skipped and the node comes back partial, so callers must check
// ctx before using it.
Json WriteRecord(SerialContext& ctx, const std::function<void(FieldVisitor&)>& visit) {
    Json node = Json::object();
    FieldVisitor v(FieldVisitor::Mode::Write, node, ctx, "");
    visit(v);
    return node;
}

namespace detail {

// The current scope is stored with the request because Lookup starts its search there. Resolvers
// made by the Ref codec hold a raw pointer to their slot, so that Ref must stay in place until
// ResolveAll has run.
void RequestReference(SerialContext& ctx, const std::string& id, const std::string& where, Resolver resolve) {
    ctx.pending.push_back({id, ctx.scope, where, std::move(resolve)});
}

Json WriteReference(SerialContext& ctx, const GameObject* target) {
    if (!target || !target->IsAlive()) return nullptr;
    if (!ctx.inside.count(target)) {
        // While copying, an outside target is remembered by position: the first is written as
        // "@ext:0", which Lookup turns back into external[0]. The same target referenced twice
        // gets two entries.
        if (ctx.copying) {
            ctx.external.push_back(const_cast<GameObject*>(target));
            return "@ext:" + std::to_string(ctx.external.size() - 1);
        }
        ctx.Fail(ctx.file + ": a field refers to " + target->Path() + ", which is outside the written file");
        return nullptr;
    }
    const std::string& id = target->id();
    // Strips the prefix so the id is relative to the written part: with writeScope "car/",
    // "car/wheel" becomes "wheel". Ids outside that scope stay whole.
    if (!ctx.writeScope.empty() && id.rfind(ctx.writeScope, 0) == 0) return id.substr(ctx.writeScope.size());
    return id;
}

} // namespace detail

GameObject* SerialContext::Lookup(const std::string& id, const std::string& fromScope) const {
    if (id.rfind("@ext:", 0) == 0) {
        // Skips the five characters of "@ext:"; an index past the end of external yields null,
        // which ResolveAll reports as dangling.
        size_t n = static_cast<size_t>(std::strtoul(id.c_str() + 5, nullptr, 10));
        return n < external.size() ? external[n] : nullptr;
    }
    // "a/b/" then "a/" then "": the nearest template copy wins.
    std::string s = fromScope;
    for (;;) {
        auto it = ids.find(s + id);
        if (it != ids.end()) return it->second;
        if (s.empty()) return nullptr;
        // Dropping the trailing slash first is what makes the loop advance: "a/b/" becomes "a/b",
        // then is cut to "a/". Otherwise rfind would find the same slash again and the scope would
        // never shrink.
        s.pop_back();
        size_t slash = s.rfind('/');
        s = slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
    }
}

// Run this once ids holds every object that can be referred to. It stops at the first problem, so
// earlier references are already set while later ones are not.
bool SerialContext::ResolveAll() {
    for (auto& p : pending) {
        if (failed()) return false;
        GameObject* target = Lookup(p.id, p.scope);
        if (!target) {
            Fail(p.where + ": dangling reference '" + p.id + "'");
            return false;
        }
        std::string err;
        if (!p.resolve(target, err)) {
            Fail(p.where + ": " + err);
            return false;
        }
    }
    // Reached only when each request succeeded; after a failure the queue keeps its entries.
    pending.clear();
    return !failed();
}

} // namespace engine
