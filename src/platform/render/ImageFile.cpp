// ImageFile: stb_image and stb_image_write live here (their one implementation unit).
#include "platform/render/ImageFile.h"

#include <algorithm>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#include "platform/render/StbHeaders.h"

namespace engine {

// Moves RGBA8 pixels between image files and memory through stb_image, reporting failure as false
// plus a message that starts with the path. Read asks for four channels whatever the file holds,
// and both directions use tightly packed rows, width * 4 bytes apart. FlipRows is a separate step
// for a buffer whose rows run the other way.
bool ImageFile::Read(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error) {
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = path + ": " + (why ? why : "cannot read image");
        return false;
    }
    rgba.assign(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    stbi_image_free(data);
    return true;
}

bool ImageFile::WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error) {
    if (width <= 0 || height <= 0 || !rgba) {
        error = path + ": empty image";
        return false;
    }
    std::error_code ec;
    auto dir = std::filesystem::path(path).parent_path();
    // With ec passed, a failure here does not throw; if the directory could not be made, the write
    // below fails and reports it.
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4)) {
        error = path + ": cannot write PNG";
        return false;
    }
    return true;
}

void ImageFile::FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
    const size_t row = static_cast<size_t>(width) * 4;
    // Stops at the middle: with height 5, rows 0 and 1 swap with rows 4 and 3, and row 2 stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(rgba.begin() + static_cast<long>(y * row), rgba.begin() + static_cast<long>((y + 1) * row),
                         rgba.begin() + static_cast<long>((height - 1 - y) * row));
}

} // namespace engine
