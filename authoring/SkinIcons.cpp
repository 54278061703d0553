// SkinIcons: the off-screen camera, light and framing per kind; pixels to PNG bytes.
#include "SkinIcons.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Display.h"
#include "platform/render/ImageFile.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/StbHeaders.h"
#include "platform/render/Texture.h"

namespace author {

namespace skin_icons {

// Rendered at twice the size and averaged down, for smooth edges.
constexpr int kRender = kIconSize * 2;
const Color kBackground{0.93f, 0.95f, 0.98f, 1};

// What the camera looks at and how much of it must fit, per kind.
struct Framing {
    // Point in the preview model's own space that ends up in the middle of the picture.
    Vector3 centre;
    float size;
    float yaw, pitch;
};
// The case numbers are SkinKindDescription::kind, and the speedometer takes the default. A yaw
// beyond 90 degrees turns the view back towards -z, so the camera stands on the model's +z side
// and sees its front. The speedometer's yaw of 20 with a steep pitch looks down on the face from
// behind instead.
Framing FramingFor(int kind) {
    switch (kind) {
    case 0:
        return {{0, 0.42f, 0.03f}, 1.75f, 125, 16};
    case 1:
        return {{0, 0.01f, 0.0f}, 0.38f, 150, 38};
    case 2:
        return {{0, 0.06f, -0.02f}, 0.48f, 145, 18};
    default:
        return {{0, 0.0f, 0.0f}, 0.24f, 20, 55};
    }
}

// Averages each 2x2 block, channel by channel, so kRender has to stay exactly twice kIconSize.
// Adding 2 before dividing rounds to nearest: samples 10, 10, 11 and 12 sum to 43 and give 11, not
// 10.
void Downsample(const std::vector<uint8_t>& big, std::vector<uint8_t>& small) {
    small.assign(static_cast<size_t>(kIconSize) * kIconSize * 4, 0);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum +=
                            big[((static_cast<size_t>(y) * 2 + dy) * kRender + (static_cast<size_t>(x) * 2 + dx)) * 4 +
                                c];
                small[(static_cast<size_t>(y) * kIconSize + x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
            }
}

// Callback for stb's writer; context is the vector whose address EncodePng hands over. It appends,
// so the output may arrive in several pieces.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    auto* p = static_cast<uint8_t*>(data);
    out->insert(out->end(), p, p + size);
}

// Expects tightly packed RGBA, w * 4 bytes per row, top row first. Old contents of png are dropped
// because AppendBytes only adds to the end.
bool EncodePng(const std::vector<uint8_t>& rgbaTopDown, int w, int h, std::vector<uint8_t>& png) {
    png.clear();
    return stbi_write_png_to_func(AppendBytes, &png, w, h, 4, rgbaTopDown.data(), w * 4) != 0;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return error = "cannot write " + path, false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose stands before "&& ok" so that the file is closed even after a short write. Its result
    // counts too, since buffered bytes may fail to reach the disk only at this point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}

} // namespace skin_icons

// Draws the items one after another through a single camera and appends the pictures in catalogue
// order, which WriteContactSheet relies on. The first failure ends the work; icons then holds what
// was finished before it.
bool RenderSkinIcons(const std::vector<SkinKindDescription>& kinds, std::vector<SkinIcon>& icons, std::string& error) {
    using namespace skin_icons;
    icons.clear();
    engine::DisplayOptions d;
    d.width = 64;
    d.height = 64;
    d.headless = true;
    d.needPixels = true;
    if (!engine::Display::Open(d) || !engine::Display::HasPixels()) {
        engine::Display::Close();
        return error = "the item pictures need an off-screen display (SDL_VIDEODRIVER=offscreen)", false;
    }
    bool ok = true;
    {
        // The world lives in this inner block so that it is destroyed, with its scene and camera,
        // before Display::Close below.
        engine::World world;
        world.GetSystem<engine::RenderSystem>();
        engine::Scene* scene = engine::Scenes().CreateScene("SkinIcons");
        engine::Scenes().SetActiveScene(scene);
        SceneBuilder b(*scene);
        GameObject& sun = b.Make("Sun", nullptr, {0, 0, 0}, {42, 150, 0});
        AddLight(sun, Color(1, 0.97f, 0.92f, 1), 1.05f);
        GameObject& camObject = b.Make("IconCamera", nullptr);
        auto& cam = camObject.AddComponent<engine::Camera>();
        cam.fieldOfView = 30;
        cam.nearClipPlane = 0.02f;
        cam.farClipPlane = 50;
        cam.clearFlags = engine::CameraClearFlags::SolidColor;
        cam.backgroundColor = kBackground;
        cam.SetTargetTexture(std::make_shared<engine::RenderTexture>(kRender, kRender));
        for (const SkinKindDescription& kind : kinds) {
            Framing f = FramingFor(kind.kind);
            // Distance at which size fills the field of view, plus 12 percent of margin. For a
            // bicycle that is 0.875 / tan(15 degrees) * 1.12, about 3.66. The target is square, so
            // width and height fit alike.
            float distance = f.size * 0.5f / std::tan(engine::math::kDeg2Rad * cam.fieldOfView * 0.5f) * 1.12f;
            Vector3 dir = engine::math::Euler(f.pitch, f.yaw, 0) * Vector3(0, 0, 1);
            camObject.transform().SetPosition(f.centre - dir * distance);
            camObject.transform().SetRotation(engine::math::LookRotation(dir));
            // Testing ok here also keeps the remaining kinds from building anything after a
            // failure.
            for (size_t i = 0; i < kind.items.size() && ok; ++i) {
                GameObject& root = b.Make(kind.kindName + "_" + std::to_string(i), nullptr);
                ok = BuildPreviewModel(b, root, kind, i, error);
                // Built live, the renderers woke before their looks were set: resolve them now.
                std::vector<engine::MeshRenderer*> renderers;
                root.GetComponentsInChildren(renderers, true);
                for (engine::MeshRenderer* r : renderers)
                    r->SetSharedMaterial(r->materialDesc.Resolve());
                // One frame draws the item into the target, so it has to come after the materials
                // are resolved and before the pixels are read.
                world.Frame(1.0 / 60.0);
                std::vector<uint8_t> big, small;
                if (ok && !cam.targetTexture()->ReadPixels(big))
                    ok = (error = "the off-screen target could not be read", false);
                if (ok) {
                    // EncodePng wants the top row first, so the rows are turned over before the
                    // picture is reduced.
                    engine::ImageFile::FlipRows(big, kRender, kRender);
                    Downsample(big, small);
                    SkinIcon icon{SkinAssetName(kind, i), {}};
                    ok = EncodePng(small, kIconSize, kIconSize, icon.png) || (error = "PNG encoding failed", false);
                    icons.push_back(std::move(icon));
                }
                // Removed at once, otherwise this item would still stand in the next one's
                // picture.
                engine::DestroyImmediate(root);
            }
        }
    }
    engine::Display::Close();
    return ok;
}

// The name already carries its folder, so "skins/Cycle_3" becomes textures/skins/Cycle_3.png.
// Pictures written before a failure stay on disk.
bool WriteSkinIcons(const std::string& assetsDir, const std::vector<SkinIcon>& icons, std::string& error) {
    using namespace skin_icons;
    for (const SkinIcon& icon : icons)
        if (!WriteBytes(assetsDir + "/textures/" + icon.name + ".png", icon.png, error)) return false;
    return true;
}

// Icons carry no position of their own: they are matched to the items by counting, so they must
// come in the order RenderSkinIcons produced them, at kIconSize square.
bool WriteContactSheet(const std::string& path, const std::vector<SkinKindDescription>& kinds,
                       const std::vector<SkinIcon>& icons, std::string& error) {
    using namespace skin_icons;
    size_t columns = 0;
    for (const auto& k : kinds)
        columns = std::max(columns, k.items.size());
    const int w = static_cast<int>(columns) * kIconSize, h = static_cast<int>(kinds.size()) * kIconSize;
    // Filled with 255, so the cells after a shorter row stay opaque white.
    std::vector<uint8_t> sheet(static_cast<size_t>(w) * h * 4, 255);
    size_t next = 0;
    for (size_t row = 0; row < kinds.size(); ++row)
        for (size_t col = 0; col < kinds[row].items.size() && next < icons.size(); ++col, ++next) {
            int iw = 0, ih = 0, n = 0;
            const std::vector<uint8_t>& png = icons[next].png;
            uint8_t* px = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &iw, &ih, &n, 4);
            if (!px) return error = "cannot read back " + icons[next].name, false;
            // Copies row by row because the sheet is wider than a picture. With four columns, the
            // cell at row 1, column 2 starts at pixel 256 * 1024 + 512.
            for (int y = 0; y < ih; ++y)
                std::copy(px + static_cast<size_t>(y) * iw * 4, px + static_cast<size_t>(y + 1) * iw * 4,
                          sheet.begin() + ((row * kIconSize + y) * static_cast<size_t>(w) + col * kIconSize) * 4);
            stbi_image_free(px);
        }
    std::vector<uint8_t> bytes;
    if (!EncodePng(sheet, w, h, bytes)) return error = "PNG encoding failed", false;
    return WriteBytes(path, bytes, error);
}

} // namespace author
