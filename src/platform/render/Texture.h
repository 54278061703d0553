// Texture: images the renderer samples; Texture2D holds pixels, RenderTexture is a camera target.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Mesh.h" // GpuObject

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Repeat, Clamp };

class Texture {
public:
    virtual ~Texture() = default;
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    FilterMode filterMode = FilterMode::Bilinear;
    WrapMode wrapMode = WrapMode::Repeat;

    mutable std::unique_ptr<GpuObject> gpu;
    mutable uint64_t gpuVersion = 0;
    uint64_t version() const { return version_; }

protected:
    void Bump() { ++version_; }
    int width_ = 0, height_ = 0;
    std::string name_;

private:
    uint64_t version_ = 1;
};

// RGBA8 pixels, rows bottom to top (row 0 is the bottom of the image, as texture space has it).
class Texture2D : public Texture {
public:
    Texture2D() = default;
    Texture2D(int width, int height, Color fill = Color::White());
    // Reads a PNG/JPEG/TGA file; nullptr with a logged message naming the file when it fails.
    static std::shared_ptr<Texture2D> Load(const std::string& path);
    // assets/textures/<name>.png, loaded once and shared.
    static std::shared_ptr<Texture2D> Find(const std::string& name);
    // Built-ins: "white", and "particle" (a soft round spot).
    static std::shared_ptr<Texture2D> Builtin(const std::string& name);

    void Resize(int width, int height);
    void SetPixel(int x, int y, Color c);
    Color GetPixel(int x, int y) const;
    // Tells the renderer the pixels changed.
    void Apply() { Bump(); }
    std::vector<uint8_t>& pixels() { return pixels_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

private:
    std::vector<uint8_t> pixels_;
};

// A colour + depth target for a camera (shop preview, item icons), sampled like any texture.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height);
    // One shared target per name, so a camera and an interface image can meet on it.
    // An existing target keeps its size unless a different non-zero size is asked for.
    static std::shared_ptr<RenderTexture> Named(const std::string& name, int width = 0, int height = 0);
    void Resize(int width, int height);
    // Copies the last rendered contents (rows bottom to top); false without a GPU.
    bool ReadPixels(std::vector<uint8_t>& rgba) const;
    // Copies it into a new Texture2D (item icons); nullptr without a GPU.
    std::shared_ptr<Texture2D> ToTexture2D() const;
};

} // namespace engine
