// PNG (and other stb_image formats) in and out: sprite textures and screenshots.
#pragma once

#include <string>
#include <vector>

namespace engine::gl {

struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba; ///< rows top to bottom, 4 bytes a pixel
};

/// Read an image file as RGBA; false with a reason in `error` (missing, damaged, too big).
bool readImage(const std::string& path, Pixels& out, std::string& error);
/// Write RGBA pixels (rows top to bottom) as a PNG.
bool writePng(const std::string& path, const Pixels& in, std::string& error);

} // namespace engine::gl
