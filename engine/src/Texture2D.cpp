#include "engine/Texture2D.h"

#include "engine/Log.h"

// The decoder is compiled into this file only, with internal linkage.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// Images larger than this are refused rather than allocated.
static constexpr int kMaxImageSide = 8192;

Texture2D* Texture2D::createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                       const std::string& key) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) return nullptr;
    auto* t = new Texture2D();
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    t->key_ = key;
    t->autorelease();
    return t;
}

bool Texture2D::decode(const uint8_t* data, size_t size, int& width, int& height,
                       std::vector<uint8_t>& rgba) {
    if (!data || size == 0 || size > size_t(INT32_MAX)) return false;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) return false;
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) return false;
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!px) return false;
    width = w;
    height = h;
    rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

Texture2D* Texture2D::createWithImageData(const uint8_t* data, size_t size, const std::string& key) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decode(data, size, w, h, rgba)) {
        log("Texture: [%s] cannot decode the image: %s", key.c_str(),
            size == 0               ? "empty file"
            : stbi_failure_reason() ? stbi_failure_reason()
                                    : "unknown format");
        return nullptr;
    }
    return createWithPixels(w, h, std::move(rgba), key);
}

Texture2D::~Texture2D() {
    if (handle_ && freeHandle_) freeHandle_(handle_);
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4 + 3];
}

void Texture2D::setPlatformHandle(void* handle, void (*freeFn)(void*)) {
    if (handle_ && freeHandle_ && handle_ != handle) freeHandle_(handle_);
    handle_ = handle;
    freeHandle_ = freeFn;
}

} // namespace engine
