// ImageFile: PNG reading and writing of RGBA8 pixel buffers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ImageFile {
public:
    // Rows top to bottom, as files store them. False with a reason on failure.
    static bool Read(const std::string& path, std::vector<uint8_t>& rgba, int& width, int& height, std::string& error);
    static bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error);
    // Reverses row order in place (GL rows run bottom to top).
    static void FlipRows(std::vector<uint8_t>& rgba, int width, int height);
};

} // namespace engine
