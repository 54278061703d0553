// Material: named properties, shared assets under assets/materials and the scene-data form.
#include "platform/render/Material.h"

#include <cctype>
#include <tuple>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/FieldVisitor.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SerialContext.h"

namespace engine {

// Stores surface properties, loads shared materials by name and converts between live materials
// and their scene-data form. MaterialDesc::Resolve sends a named asset to Material::Find, which
// keeps each loaded file for the rest of the run, and looks inline values up in a table of weak
// references, so unused ones can be freed. Both routes create materials through Build. The results
// are shared, so a change to one reaches every holder; Clone first for a private copy.
float Material::GetFloat(const std::string& property, float fallback) const {
    auto it = floats_.find(property);
    return it == floats_.end() ? fallback : it->second;
}

void Material::SetColor(const std::string& property, Color value) {
    // These two names are routed to the public members, so access by name and by field see the
    // same value. For them GetColor ignores its fallback.
    if (property == "_Color")
        color = value;
    else if (property == "_EmissionColor")
        emission = value;
    else
        colors_[property] = value;
}

Color Material::GetColor(const std::string& property, Color fallback) const {
    if (property == "_Color") return color;
    if (property == "_EmissionColor") return emission;
    auto it = colors_.find(property);
    return it == colors_.end() ? fallback : it->second;
}

std::shared_ptr<Material> Material::Default() {
    static auto m = [] {
        auto d = std::make_shared<Material>(Color(0.8f, 0.8f, 0.8f, 1));
        d->name = "Default";
        return d;
    }();
    return m;
}

namespace {

bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    // The name becomes part of a file path, so '/' and '.' must not get through. The cast matters
    // because isalnum is undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}

std::shared_ptr<Material> Build(const MaterialDesc& d) {
    auto m = std::make_shared<Material>(d.color);
    m->emission = d.emission;
    m->shading = d.shading;
    m->blend = d.blend;
    m->cull = d.doubleSided ? CullMode::Off : CullMode::Back;
    m->mainTextureOffset = d.textureOffset;
    m->mainTextureScale = d.textureScale;
    if (!d.texture.empty()) m->mainTexture = Texture2D::Find(d.texture);
    return m;
}

} // namespace

std::shared_ptr<Material> Material::Find(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Material>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!SafeName(name)) {
        Log::Error("render", "bad material name '" + name + "': 1 to 100 letters, digits, '_' or '-'");
        return nullptr;
    }
    std::string path = Application::AssetsDir() + "/materials/" + name + ".json";
    Json doc;
    std::string err;
    if (!ReadJsonFile(path, doc, err, "material not found")) {
        Log::Error("render", err);
        return nullptr;
    }
    MaterialDesc desc;
    SerialContext ctx;
    ctx.file = path;
    if (!ReadRecord(doc, err, ctx, path, [&](FieldVisitor& v) { desc.Visit(v); }) || ctx.failed()) {
        Log::Error("render", ctx.failed() ? ctx.error() : path + ": " + err);
        return nullptr;
    }
    // Build does not look at asset, so without this check such a reference would be dropped
    // silently.
    if (!desc.asset.empty()) {
        Log::Error("render", path + ": asset: a material file cannot name another material");
        return nullptr;
    }
    auto m = Build(desc);
    m->name = name;
    // Only successes are cached; a missing or broken file is read and logged again on each call.
    cache[name] = m;
    return m;
}

void MaterialDesc::Visit(FieldVisitor& v) {
    v("asset", asset);
    v("color", color);
    v("emission", emission);
    v("texture", texture);
    v("textureOffset", textureOffset);
    v("textureScale", textureScale);
    v.Enum("shading", shading, {{Shading::Lit, "Lit"}, {Shading::Unlit, "Unlit"}});
    v.Enum("blend", blend,
           {{BlendMode::Opaque, "Opaque"}, {BlendMode::Transparent, "Transparent"}, {BlendMode::Additive, "Additive"}});
    v("doubleSided", doubleSided);
}

std::shared_ptr<Material> MaterialDesc::Resolve() const {
    if (!asset.empty()) {
        auto m = Material::Find(asset);
        // A failed lookup becomes the default grey, so the caller gets a material to draw with
        // either way.
        return m ? m : Material::Default();
    }
    // The key must cover what Build reads. A field added there but not here would make two
    // different descriptions share one material. Emission alpha is left out because it is unused.
    auto key = std::make_tuple(color.r, color.g, color.b, color.a, emission.r, emission.g, emission.b, texture,
                               textureOffset.x, textureOffset.y, textureScale.x, textureScale.y,
                               static_cast<int>(shading), static_cast<int>(blend), doubleSided);
    // Weak references keep the table from holding materials alive; an expired entry is replaced by
    // the fresh build below.
    static std::map<decltype(key), std::weak_ptr<Material>> shared;
    if (auto it = shared.find(key); it != shared.end())
        if (auto m = it->second.lock()) return m;
    auto m = Build(*this);
    shared[key] = m;
    return m;
}

// Produces the inline form: asset stays empty, and the name and the extra named floats and colours
// are not carried over.
MaterialDesc MaterialDesc::From(const Material& m) {
    MaterialDesc d;
    d.color = m.color;
    d.emission = m.emission;
    d.texture = m.mainTexture ? m.mainTexture->name() : "";
    d.textureOffset = m.mainTextureOffset;
    d.textureScale = m.mainTextureScale;
    d.shading = m.shading;
    d.blend = m.blend;
    d.doubleSided = m.cull == CullMode::Off;
    return d;
}

} // namespace engine
