// FieldVisitor: a component's fields, listed once, read from and written to scene files.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

using Json = nlohmann::ordered_json;

// A template (prefab) named by its file under assets/prefabs, without the extension.
struct PrefabRef {
    std::string name;
    bool empty() const { return name.empty(); }
    bool operator==(const PrefabRef&) const = default;
};

class SerialContext; // reference tables and the error of one read or write

// Usage inside a component:  void Visit(FieldVisitor& v) override { v("maxSpeed", maxSpeed); }
class FieldVisitor {
public:
    enum class Mode { Read, Write };
    FieldVisitor(Mode mode, Json& node, SerialContext& ctx, std::string where);
    // Reading only: the node is never touched, so a shared document needs no copy.
    FieldVisitor(const Json& node, SerialContext& ctx, std::string where);

    bool reading() const { return mode_ == Mode::Read; }
    bool writing() const { return mode_ == Mode::Write; }
    bool failed() const;

    template <class T> FieldVisitor& operator()(const char* name, T& value);
    // Enums stored by name: v.Enum("mode", mode, {{Mode::A, "A"}, {Mode::B, "B"}}).
    template <class E>
    FieldVisitor& Enum(const char* name, E& value, std::initializer_list<std::pair<E, const char*>> names);

    // Reading: keys of the node that no field claimed (reported as unknown fields).
    std::vector<std::string> UnclaimedKeys(const std::set<std::string>& reserved) const;

    SerialContext& context() { return ctx_; }
    const std::string& where() const { return where_; }
    void Fail(const std::string& field, const std::string& problem);

private:
    Mode mode_;
    Json* out_;      // writing
    const Json* in_; // reading
    SerialContext& ctx_;
    std::string where_;                // "file: /Object/Path [Type]" for messages
    std::vector<std::string> claimed_; // few, short: a search beats a set's nodes
};

// Whether a value's codec reads the "where" text it is given (references queue it for their
// message); for the others, building "where.field[i]" for every value would be wasted.
template <class T, class = void> struct CodecUsesWhere : std::true_type {};
template <class T>
struct CodecUsesWhere<T, std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>> : std::false_type {};
template <> struct CodecUsesWhere<std::string> : std::false_type {};
template <> struct CodecUsesWhere<Vector2> : std::false_type {};
template <> struct CodecUsesWhere<Vector3> : std::false_type {};
template <> struct CodecUsesWhere<Vector4> : std::false_type {};
template <> struct CodecUsesWhere<Quaternion> : std::false_type {};
template <> struct CodecUsesWhere<Color> : std::false_type {};
template <> struct CodecUsesWhere<PrefabRef> : std::false_type {};
template <class T> struct CodecUsesWhere<std::vector<T>> : CodecUsesWhere<T> {};

// ---- value codecs ----------------------------------------------------------------------------
// Read returns false with a short problem text ("expected a number").

template <class T, class = void> struct FieldCodec;

template <class T, class = void> struct HasVisit : std::false_type {};
template <class T>
struct HasVisit<T, std::void_t<decltype(std::declval<T&>().Visit(std::declval<FieldVisitor&>()))>> : std::true_type {};

template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {};

template <> struct FieldCodec<bool> {
    static bool Read(const Json& j, bool& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const bool& v, SerialContext&);
};
template <> struct FieldCodec<int> {
    static bool Read(const Json& j, int& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const int& v, SerialContext&);
};
template <> struct FieldCodec<float> {
    static bool Read(const Json& j, float& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const float& v, SerialContext&);
};
template <> struct FieldCodec<double> {
    static bool Read(const Json& j, double& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const double& v, SerialContext&);
};
template <> struct FieldCodec<std::string> {
    static bool Read(const Json& j, std::string& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const std::string& v, SerialContext&);
};
template <> struct FieldCodec<Vector2> {
    static bool Read(const Json& j, Vector2& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const Vector2& v, SerialContext&);
};
template <> struct FieldCodec<Vector3> {
    static bool Read(const Json& j, Vector3& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const Vector3& v, SerialContext&);
};
template <> struct FieldCodec<Vector4> {
    static bool Read(const Json& j, Vector4& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const Vector4& v, SerialContext&);
};
// Stored as Euler degrees [x, y, z].
template <> struct FieldCodec<Quaternion> {
    static bool Read(const Json& j, Quaternion& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const Quaternion& v, SerialContext&);
};
// Stored as "#RRGGBB" / "#RRGGBBAA" or [r, g, b, a] in 0..1; written as the array.
template <> struct FieldCodec<Color> {
    static bool Read(const Json& j, Color& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const Color& v, SerialContext&);
};
template <> struct FieldCodec<PrefabRef> {
    static bool Read(const Json& j, PrefabRef& v, std::string& err, SerialContext&, const std::string&);
    static Json Write(const PrefabRef& v, SerialContext&);
};

// Plain enums without names: their integer value.
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static bool Read(const Json& j, E& v, std::string& err, SerialContext& c, const std::string& w) {
        int i = 0;
        if (!FieldCodec<int>::Read(j, i, err, c, w)) return false;
        v = static_cast<E>(i);
        return true;
    }
    static Json Write(const E& v, SerialContext& c) { return FieldCodec<int>::Write(static_cast<int>(v), c); }
};

// References to objects and components are resolved after the whole file exists.
namespace detail {
using Resolver = std::function<bool(GameObject* target, std::string& err)>;
void RequestReference(SerialContext& ctx, const std::string& id, const std::string& where, Resolver resolve);
Json WriteReference(SerialContext& ctx, const GameObject* target);
} // namespace detail

// The name used in messages: the component's own, or its base kind for base-class references.
template <class T, class = void> struct TypeLabel {
    static std::string Get() { return std::is_same_v<T, Behaviour> ? "behaviour" : "component of that kind"; }
};
template <class T> struct TypeLabel<T, std::void_t<decltype(T::kTypeName)>> {
    static std::string Get() { return T::kTypeName; }
};

template <class T> struct FieldCodec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& v, std::string& err, SerialContext& ctx, const std::string& where) {
        v.Reset();
        if (j.is_null()) return true;
        if (!j.is_string()) {
            err = "expected an object id or null";
            return false;
        }
        Ref<T>* slot = &v;
        detail::RequestReference(ctx, j.get<std::string>(), where, [slot](GameObject* target, std::string& e) {
            if constexpr (std::is_same_v<T, GameObject>) {
                slot->Reset(target);
            } else {
                T* c = target->GetComponent<T>();
                if (!c) {
                    e = "object " + target->Path() + " has no " + TypeLabel<T>::Get();
                    return false;
                }
                slot->Reset(c);
            }
            return true;
        });
        return true;
    }
    static Json Write(const Ref<T>& v, SerialContext& ctx) {
        if (!v) return nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            return detail::WriteReference(ctx, v.Get());
        else
            return detail::WriteReference(ctx, &v.Get()->gameObject());
    }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static bool Read(const Json& j, std::vector<T>& v, std::string& err, SerialContext& ctx, const std::string& where) {
        if (!j.is_array()) {
            err = "expected an array";
            return false;
        }
        v.clear();
        v.resize(j.size()); // before any reference slot points into it
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e;
            bool ok = false;
            if constexpr (CodecUsesWhere<T>::value)
                ok = FieldCodec<T>::Read(j[i], v[i], e, ctx, where + "[" + std::to_string(i) + "]");
            else
                ok = FieldCodec<T>::Read(j[i], v[i], e, ctx, where);
            if (!ok) {
                err = "[";
                err += std::to_string(i);
                err += "]: ";
                err += e;
                return false;
            }
        }
        return true;
    }
    static Json Write(const std::vector<T>& v, SerialContext& ctx) {
        Json a = Json::array();
        for (const auto& x : v)
            a.push_back(FieldCodec<T>::Write(x, ctx));
        return a;
    }
};

// Plain records with their own Visit(FieldVisitor&) nest as JSON objects.
bool ReadRecord(const Json& j, std::string& err, SerialContext& ctx, const std::string& where,
                const std::function<void(FieldVisitor&)>& visit);
Json WriteRecord(SerialContext& ctx, const std::function<void(FieldVisitor&)>& visit);

template <class T> struct FieldCodec<T, std::enable_if_t<HasVisit<T>::value && !std::is_base_of_v<Component, T>>> {
    static bool Read(const Json& j, T& v, std::string& err, SerialContext& ctx, const std::string& where) {
        return ReadRecord(j, err, ctx, where, [&v](FieldVisitor& fv) { v.Visit(fv); });
    }
    static Json Write(const T& v, SerialContext& ctx) {
        return WriteRecord(ctx, [&v](FieldVisitor& fv) { const_cast<T&>(v).Visit(fv); });
    }
};

// ---- visitor templates -----------------------------------------------------------------------

template <class T> FieldVisitor& FieldVisitor::operator()(const char* name, T& value) {
    if (failed()) return *this;
    if (mode_ == Mode::Write) {
        (*out_)[name] = FieldCodec<T>::Write(value, ctx_);
        return *this;
    }
    claimed_.emplace_back(name);
    auto it = in_->find(name);
    if (it == in_->end()) return *this; // absent: keep the component's own default
    std::string err;
    bool ok = false;
    if constexpr (CodecUsesWhere<T>::value)
        ok = FieldCodec<T>::Read(*it, value, err, ctx_, where_ + "." + name);
    else
        ok = FieldCodec<T>::Read(*it, value, err, ctx_, where_);
    if (!ok) Fail(name, err);
    return *this;
}

template <class E>
FieldVisitor& FieldVisitor::Enum(const char* name, E& value, std::initializer_list<std::pair<E, const char*>> names) {
    if (failed()) return *this;
    if (mode_ == Mode::Write) {
        for (auto& [e, n] : names)
            if (e == value) {
                (*out_)[name] = n;
                return *this;
            }
        (*out_)[name] = static_cast<int>(value);
        return *this;
    }
    claimed_.emplace_back(name);
    auto it = in_->find(name);
    if (it == in_->end()) return *this;
    if (it->is_string()) {
        for (auto& [e, n] : names)
            if (it->template get<std::string>() == n) {
                value = e;
                return *this;
            }
        std::string allowed;
        for (auto& [e, n] : names)
            allowed += (allowed.empty() ? "" : ", ") + std::string(n);
        Fail(name, "unknown value \"" + it->template get<std::string>() + "\" (one of: " + allowed + ")");
        return *this;
    }
    if (it->is_number_integer()) {
        value = static_cast<E>(it->template get<int>());
        return *this;
    }
    Fail(name, "expected a name or an integer");
    return *this;
}

} // namespace engine
