#include "Png.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/Log.h"

// The encoder is compiled into this file only, with internal linkage.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::sdl {

namespace {
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        log("PNG: [%s] nothing to write (%d x %d)", path.c_str(), width, height);
        return false;
    }
    // Encoded in memory, then written with every step checked: a full disk or a closed pipe is
    // a failure, not a silent half-written file.
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, rgba.data(), width * 4)) {
        log("PNG: [%s] cannot encode the image", path.c_str());
        return false;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        log("PNG: [%s] cannot write the file: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size() && std::fflush(f) == 0;
    int err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        log("PNG: [%s] cannot write the file: %s", path.c_str(), std::strerror(err));
        return false;
    }
    return true;
}

} // namespace engine::sdl
