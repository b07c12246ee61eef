// A decoded image: RGBA pixels (straight alpha) kept in memory so that sizes are known without
// a renderer; the renderer uploads it lazily and stores its handle here. A large image read from
// a file gives its pixels up once uploaded (the renderer holds its copy) and reads them again from
// the file if they are asked for later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture2D : public Ref {
  public:
    /// Takes RGBA8 pixels, rows from the top.
    static Texture2D* createWithPixels(int width, int height, std::vector<uint8_t> rgba,
                                       const std::string& key = "");
    /// Decodes PNG / JPEG bytes; null (and a log line naming `key`) when they cannot be decoded.
    static Texture2D* createWithImageData(const uint8_t* data, size_t size, const std::string& key);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    /// Size in design points (one pixel per point).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    /// The pixels; read again from the file when they were released (empty if that fails).
    const std::vector<uint8_t>& getPixels() const;
    /// Marks the image as read from the file named by its key (the texture cache does).
    void setFromFile(bool fromFile) { fromFile_ = fromFile; }
    /// Frees the pixels of a large image read from a file (after its upload); false when kept.
    bool releasePixels();
    /// Images smaller than this (bytes of pixels) keep them: digit atlases are measured often.
    static constexpr size_t kReleaseFrom = 256 * 1024;
    /// The cache key (full path) or the name given at creation.
    const std::string& getKey() const { return key_; }
    /// Alpha (0..255) at a pixel, 0 outside.
    uint8_t alphaAt(int x, int y) const;

    /// For the renderer: its own handle and how to free it.
    void* getPlatformHandle() const { return handle_; }
    void setPlatformHandle(void* handle, void (*freeFn)(void*));

    /// Decodes an image file's bytes to RGBA (used by the cache's worker thread).
    static bool decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
                       std::string* why = nullptr);
    /// The widest and tallest image decoded, in pixels; larger ones are refused unread.
    static constexpr int kMaxImageSide = 8192;

  private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    mutable std::vector<uint8_t> pixels_;
    bool fromFile_ = false;
    std::string key_;
    void* handle_ = nullptr;
    void (*freeHandle_)(void*) = nullptr;
};

} // namespace engine
