#include "engine/Texture2D.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/FileUtils.h"
#include "engine/Log.h"

#include <cstdlib>

// The decoder's allocations are held to what the image's declared size can need: a few hundred
// bytes of compressed data must not make it inflate gigabytes. Per thread, as the texture
// worker decodes too.
static thread_local size_t t_decodeLimit = SIZE_MAX;
static void* limitedMalloc(size_t n) {
    return n > t_decodeLimit ? nullptr : std::malloc(n);
}
static void* limitedRealloc(void* p, size_t n) {
    return n > t_decodeLimit ? nullptr : std::realloc(p, n);
}
#define STBI_MALLOC(n) limitedMalloc(n)
#define STBI_REALLOC(p, n) limitedRealloc(p, n)
#define STBI_FREE(p) std::free(p)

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

// A PNG's image data may come in several chunks; an empty one before the first non-empty one
// makes the decoder copy zero bytes from a null buffer. Such chunks carry nothing: a copy of the
// file without them is decoded instead. Null when there are none.
static std::unique_ptr<std::vector<uint8_t>> withoutEmptyImageChunks(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(data, signature, 8) != 0) return nullptr;
    std::unique_ptr<std::vector<uint8_t>> copy;
    size_t at = 8;
    // A chunk's length and type (8 bytes) are enough to know it: the last one may be cut off by
    // the end of the file before its data or checksum, and the decoder still reads it.
    while (at + 8 <= size) {
        const uint32_t length = (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) |
                                (uint32_t(data[at + 2]) << 8) | data[at + 3];
        const size_t chunk = 12 + size_t(length);
        const bool emptyData = length == 0 && std::memcmp(data + at + 4, "IDAT", 4) == 0;
        if (emptyData && !copy) copy = std::make_unique<std::vector<uint8_t>>(data, data + at);
        if (copy && !emptyData) copy->insert(copy->end(), data + at, data + std::min(size, at + chunk));
        if (chunk > size - at) {
            at = size;
            break;
        }
        at += chunk;
    }
    if (copy) copy->insert(copy->end(), data + at, data + size);
    return copy;
}

// This decoder's JPEG reader fills a Huffman table's 257 code sizes without looking at how many
// codes the file declares, and writes past them. The declared counts of every table are checked
// first: at most 256 codes each. "" when the tables are sound (or the bytes are no JPEG).
static std::string checkJpegTables(const uint8_t* data, size_t size) {
    // The start-of-image marker, after as many 0xFF fill bytes as the decoder skips.
    size_t at = 0;
    while (at < size && data[at] == 0xFF)
        ++at;
    if (at == 0 || at >= size || data[at] != 0xD8) return "";
    ++at;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) { // entropy-coded data after a scan: on to the next marker
            ++at;
            continue;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7)) {
            ++at; // fill byte, stuffed zero or restart marker
            continue;
        }
        if (marker == 0xD9) break; // end of image
        const size_t length = (size_t(data[at + 2]) << 8) | data[at + 3];
        const size_t end = at + 2 + length; // may lie past the file: the decoder reads zeros there
        if (marker == 0xC4) {               // Huffman tables
            for (size_t p = at + 4; p < end && p < size;) {
                size_t codes = 0;
                for (size_t i = p + 1; i <= p + 16 && i < size; ++i)
                    codes += data[i];
                if (codes > 256)
                    return "a Huffman table declares " + std::to_string(codes) + " codes, at most 256";
                p += 17 + codes;
            }
        }
        at = std::max(at + 2, at + 2 + length);
    }
    return "";
}

bool Texture2D::decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                       std::string* why) {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (!data || size == 0) return fail("empty file");
    if (size > size_t(INT32_MAX)) return fail("the file is larger than 2 GB");
    const auto cleaned = withoutEmptyImageChunks(data, size);
    if (cleaned) {
        data = cleaned->data();
        size = cleaned->size();
    }
    if (std::string bad = checkJpegTables(data, size); !bad.empty()) return fail(bad);
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &comp))
        return fail(stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
    // Refused before anything is allocated for the pixels.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide)
        return fail("the image is " + std::to_string(w) + " x " + std::to_string(h) +
                    " pixels, too large (at most " + std::to_string(kMaxImageSide) + " x " +
                    std::to_string(kMaxImageSide) + ")");
    // Up to 16 bits in 4 channels per pixel and a filter byte per row, twice over for the
    // decoder's working copies, and some room for small tables.
    t_decodeLimit = 2 * (size_t(w) * size_t(h) * 8 + size_t(h)) + (size_t(1) << 20);
    unsigned char* px = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    t_decodeLimit = SIZE_MAX;
    if (!px) return fail(stbi_failure_reason() ? stbi_failure_reason() : "unknown format");
    width = w;
    height = h;
    rgba.assign(px, px + size_t(w) * size_t(h) * 4);
    stbi_image_free(px);
    return true;
}

Texture2D* Texture2D::createWithImageData(const uint8_t* data, size_t size, const std::string& key) {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string why;
    if (!decode(data, size, w, h, rgba, &why)) {
        log("Texture: [%s] cannot decode the image: %s", key.c_str(), why.c_str());
        return nullptr;
    }
    return createWithPixels(w, h, std::move(rgba), key);
}

Texture2D::~Texture2D() {
    if (handle_ && freeHandle_) freeHandle_(handle_);
}

uint8_t Texture2D::alphaAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::vector<uint8_t>& px = getPixels();
    const size_t at = (size_t(y) * size_t(width_) + size_t(x)) * 4 + 3;
    return at < px.size() ? px[at] : 0;
}

bool Texture2D::releasePixels() {
    if (!fromFile_ || pixels_.size() < kReleaseFrom) return false;
    std::vector<uint8_t>().swap(pixels_);
    return true;
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    if (!pixels_.empty() || !fromFile_) return pixels_;
    std::vector<uint8_t> bytes;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string why = "the file cannot be read";
    if (FileUtils::getInstance()->getDataFromFile(key_, bytes) &&
        decode(bytes.data(), bytes.size(), w, h, rgba, &why)) {
        if (w == width_ && h == height_) {
            pixels_ = std::move(rgba);
            return pixels_;
        }
        why = "it changed size since it was first read";
    }
    log("Texture: [%s] cannot read the image again: %s", key_.c_str(), why.c_str());
    return pixels_;
}

void Texture2D::setPlatformHandle(void* handle, void (*freeFn)(void*)) {
    if (handle_ && freeHandle_ && handle_ != handle) freeHandle_(handle_);
    handle_ = handle;
    freeHandle_ = freeFn;
}

} // namespace engine
