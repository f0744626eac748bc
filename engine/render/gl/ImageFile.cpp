/*
 * Moves images between files and RGBA memory with the stb libraries. Reading checks the header's
 * size first, then decodes; writing checks that the buffer covers the stated size. Both report
 * failure through a false return and a text, and reading leaves the output untouched then.
 */
#include "engine/render/gl/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <cstring>

namespace engine::gl {

bool readImage(const std::string& path, Pixels& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    // A damaged header could claim any size: refuse before decoding anything huge.
    if (!stbi_info(path.c_str(), &w, &h, &n)) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
        return false;
    }
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) {
        error = "image size out of range";
        return false;
    }
    // The 4 asks for RGBA whatever the file holds; n still receives the file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (!data) {
        error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(data);
    return true;
}

bool writePng(const std::string& path, const Pixels& in, std::string& error) {
    // The encoder trusts width and height, so a shorter buffer would be read past its end.
    if (in.width <= 0 || in.height <= 0 ||
        in.rgba.size() < static_cast<size_t>(in.width) * static_cast<size_t>(in.height) * 4) {
        error = "no pixels";
        return false;
    }
    if (!stbi_write_png(path.c_str(), in.width, in.height, 4, in.rgba.data(), in.width * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace engine::gl
