// Texture: pixel storage, file loading, built-in textures and named render targets.
#include "platform/render/Texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/RenderBackend.h"

namespace engine {

// Keeps image pixels in memory and hands out shared textures by name. Find tries Builtin, then its
// own cache, then Load, which reads a file and flips its rows; shared render targets come from
// RenderTexture::Named. Code that rewrites pixels has to finish with a version bump, through
// Resize or Apply, because the version is how a change is made known.
Texture2D::Texture2D(int width, int height, Color fill) {
    Resize(width, height);
    const uint32_t p = PackColor(fill);
    const uint8_t rgba[4] = {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
                             static_cast<uint8_t>(p >> 24)};
    for (size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(rgba, rgba + 4, pixels_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Discards the old contents: every byte becomes 0, and a negative side counts as 0. A 4 by 2
// texture takes 32 bytes. Widening to size_t before multiplying keeps large sizes from overflowing
// int.
void Texture2D::Resize(int width, int height) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
    Bump();
}

// Leaves the version alone, so a run of calls needs one Apply at its end. Points outside the image
// are ignored.
void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint32_t p = PackColor(c);
    uint8_t* d = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    d[0] = p & 255;
    d[1] = (p >> 8) & 255;
    d[2] = (p >> 16) & 255;
    d[3] = (p >> 24) & 255;
}

Color Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
    const uint8_t* d = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4];
    return {d[0] / 255.0f, d[1] / 255.0f, d[2] / 255.0f, d[3] / 255.0f};
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string err;
    if (!ImageFile::Read(path, rgba, w, h, err)) {
        Log::Error("render", err);
        return nullptr;
    }
    ImageFile::FlipRows(rgba, w, h);
    auto t = std::make_shared<Texture2D>();
    // Sets the sides first; the pixel vector is then replaced whole, so rgba must hold w * h * 4
    // bytes for the indexing in SetPixel and GetPixel to stay in bounds.
    t->Resize(w, h);
    t->pixels() = std::move(rgba);
    t->Apply();
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Builtin(const std::string& name) {
    static std::map<std::string, std::shared_ptr<Texture2D>> builtins;
    if (auto it = builtins.find(name); it != builtins.end()) return it->second;
    std::shared_ptr<Texture2D> t;
    if (name == "white") {
        t = std::make_shared<Texture2D>(4, 4, Color::White());
    } else if (name == "particle") {
        const int n = 64;
        t = std::make_shared<Texture2D>(n, n, Color::Clear());
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Pixel centres map into -1..1: x = 0 gives 0.5 / 64 * 2 - 1 = -0.984 and x = 63
                // gives 0.984, so the spot is symmetric.
                float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
                float r = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1 - r, 0.0f, 1.0f);
                // Smoothstep on the falloff, flat at both the centre and the rim: a = 0.25 gives
                // 0.0625 * 2.5 = 0.156.
                t->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
            }
        t->Apply();
    } else {
        return nullptr;
    }
    t->SetName(name);
    builtins[name] = t;
    return t;
}

std::shared_ptr<Texture2D> Texture2D::Find(const std::string& name) {
    // A built-in name wins over a file of the same name.
    if (auto b = Builtin(name)) return b;
    static std::map<std::string, std::shared_ptr<Texture2D>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    bool safe = !name.empty() && name.size() <= 100 && name.find("..") == std::string::npos;
    // Slashes pass, so a name may reach into a subfolder. The cast is needed because isalnum is
    // undefined for negative char values.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '/')) safe = false;
    if (!safe) {
        Log::Error("render", "bad texture name '" + name + "'");
        return nullptr;
    }
    auto t = Load(Application::AssetsDir() + "/textures/" + name + ".png");
    if (t) t->SetName(name);
    cache[name] = t; // a missing file is reported once
    return t;
}

RenderTexture::RenderTexture(int width, int height) { Resize(width, height); }

void RenderTexture::Resize(int width, int height) {
    if (width == width_ && height == height_) return;
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    Bump();
}

std::shared_ptr<RenderTexture> RenderTexture::Named(const std::string& name, int width, int height) {
    // The table does not keep targets alive: once the last holder lets go, the next request for
    // that name makes a new one.
    static std::map<std::string, std::weak_ptr<RenderTexture>> named;
    auto existing = named[name].lock();
    if (existing) {
        if (width > 0 && height > 0) existing->Resize(width, height);
        return existing;
    }
    // Each missing side falls back to 256 on its own, so (512, 0) gives 512 by 256, whereas an
    // existing target is resized only when both are above 0.
    auto t = std::make_shared<RenderTexture>(width > 0 ? width : 256, height > 0 ? height : 256);
    t->SetName(name);
    t->wrapMode = WrapMode::Clamp;
    named[name] = t;
    return t;
}

bool RenderTexture::ReadPixels(std::vector<uint8_t>& rgba) const {
    auto* backend = ActiveRenderBackend();
    return backend && backend->ReadTarget(*this, rgba);
}

std::shared_ptr<Texture2D> RenderTexture::ToTexture2D() const {
    std::vector<uint8_t> rgba;
    if (!ReadPixels(rgba)) return nullptr;
    auto t = std::make_shared<Texture2D>();
    t->Resize(width_, height_);
    t->pixels() = std::move(rgba);
    t->Apply();
    t->SetName(name_ + "-copy");
    return t;
}

} // namespace engine
