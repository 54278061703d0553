// Material: how a surface is drawn: colour, optional texture with offset and tiling, emission.
#pragma once
#include <map>
#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Texture.h"

namespace engine {

class FieldVisitor;

enum class Shading { Lit, Unlit };
enum class BlendMode { Opaque, Transparent, Additive };
enum class CullMode { Back, Off };

class Material {
public:
    Material() = default;
    explicit Material(Color c) : color(c) {}

    std::string name;
    Shading shading = Shading::Lit;
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    Color color = Color::White();
    Color emission = Color::Black(); // added after lighting; alpha unused
    std::shared_ptr<Texture> mainTexture;
    Vector2 mainTextureOffset{0, 0};
    Vector2 mainTextureScale{1, 1};

    // Named extra values (the sky's "_Exposure", its colours); unknown names read as the fallback.
    void SetFloat(const std::string& property, float value) { floats_[property] = value; }
    float GetFloat(const std::string& property, float fallback = 0) const;
    bool HasFloat(const std::string& property) const { return floats_.count(property) != 0; }
    void SetColor(const std::string& property, Color value);
    Color GetColor(const std::string& property, Color fallback = Color::White()) const;

    // A copy that can change without touching the original (a renderer's own instance).
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    // assets/materials/<name>.json, read once and shared; nullptr (logged) when missing or broken.
    static std::shared_ptr<Material> Find(const std::string& name);
    // The fallback pink-free grey used when nothing else is set.
    static std::shared_ptr<Material> Default();

private:
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

// The scene-data form of a material: either the name of a shared asset, or inline values.
struct MaterialDesc {
    std::string asset; // name under assets/materials; when set, the inline values are ignored
    Color color = Color::White();
    Color emission = Color::Black();
    std::string texture; // name under assets/textures (without .png), or a built-in
    Vector2 textureOffset{0, 0};
    Vector2 textureScale{1, 1};
    Shading shading = Shading::Lit;
    BlendMode blend = BlendMode::Opaque;
    bool doubleSided = false;

    void Visit(FieldVisitor& v);
    // Shared between equal descriptions, so identical inline materials cost one material.
    std::shared_ptr<Material> Resolve() const;
    static MaterialDesc From(const Material& m);
};

} // namespace engine
