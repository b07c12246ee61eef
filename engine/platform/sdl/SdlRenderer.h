// The engine's Renderer on SDL_Renderer: triangles through SDL_RenderGeometry (batched while
// the texture stays the same), textures uploaded lazily from Texture2D pixels, clip rectangles,
// and inverted clipping through an offscreen layer. It looks the same on a GPU renderer and on
// SDL's software renderer, which offscreen mode and the screenshot tests use. When the view has
// bands beside its game area (a frame wider than the game shows), the frame is drawn into a stage
// texture and the bands get a backdrop: the game area's own picture, darkened and blurred.
// Depends on SDL2 only through SdlRenderer.cpp; this header forward-declares the SDL types.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
class GLView;
}

namespace engine::sdl {

class SdlRenderer : public Renderer {
  public:
    /// Does not own `renderer`; must die before it. Textures it made are freed when it dies.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    /// The view whose design-to-pixel mapping positions everything (not owned; null = 1:1).
    void setView(GLView* view) { view_ = view; }
    /// Starts a frame: takes the view's mapping and clears the target to `clear`.
    void beginFrame(const Color4B& clear = Color4B(0, 0, 0, 255));
    /// Sends everything still batched to SDL and draws the bands' backdrop. Call before
    /// presenting or reading pixels.
    void endFrame();
    /// How much of the game area's brightness the backdrop keeps (0-255).
    static constexpr int kBackdropBrightness = 96;
    /// The backdrop's blur: the game area's picture is halved this many times (each halving
    /// averages two by two pixels), then stretched back.
    static constexpr int kBackdropSteps = 6;
    /// The backdrop's picture is at most this many times the frame's longer side, either way.
    static constexpr int kBackdropMaxCover = 4;
    /// The current output in RGBA rows from the top (after endFrame). False when SDL refuses.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height);
    /// Output size in pixels.
    void outputSize(int& width, int& height) const;
    SDL_Renderer* sdlRenderer() const { return renderer_; }
    /// SDL_RenderGeometry calls made since beginFrame (for benchmarks).
    int drawCallCount() const { return drawCalls_; }
    /// Images turned into SDL textures since the renderer was made (for benchmarks).
    int textureUploadCount() const { return uploads_; }
    /// Cached pictures (CachedNode) drawn anew since the renderer was made (for benchmarks).
    int cacheRedrawCount() const { return cacheRedraws_; }
    /// Whether opaque pictures at full opacity are copied without blending (on by default; the
    /// result is the same, off only to compare).
    void setOpaqueUnblended(bool on) { opaqueUnblended_ = on; }
    /// Forgets every cached picture (a GPU renderer lost its targets); they are drawn anew.
    void dropCaches();
    /// Frames a cached picture may go undrawn before its texture is freed.
    static constexpr int kCacheKeepFrames = 120;

    void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount, const int* indices,
                       int indexCount) override;
    void pushInvertedClip() override;
    void punchHole(const Vec2* polygon, int count) override;
    void popInvertedClip() override;
    void pushClipRect(const Rect& worldRect) override;
    void popClipRect() override;
    void setAdditiveBlending(bool on) override;
    void prepareTexture(Texture2D* texture) override;
    bool beginCache(const void* key, uint64_t signature, const Rect& worldRect) override;
    void endCache(const void* key) override;

    struct TextureHandle; // what a Texture2D's platform handle points to

  private:
    struct PixelRect {
        int x = 0, y = 0, w = 0, h = 0;
        bool empty() const { return w <= 0 || h <= 0; }
    };
    struct Layer {
        SDL_Texture* target = nullptr;
        SDL_Texture* below = nullptr; // the target to composite onto
        float minX, minY, maxX, maxY; // pixels touched in this layer
    };
    struct SdlVertex { // the layout of SDL_Vertex
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };

    struct Cache {
        SDL_Texture* texture = nullptr;
        uint64_t signature = 0;
        bool valid = false;   // holds what `signature` draws
        PixelRect rect, clip; // the pixels kept, and the clip they were drawn under
        float scaleX = 0, scaleY = 0, offsetX = 0, offsetY = 0; // the mapping they were drawn with
        long lastFrame = 0;
    };
    /// The SDL texture of an image (uploaded on first use); `opaque` tells whether every texel is.
    SDL_Texture* textureFor(Texture2D* texture, bool* opaque = nullptr);
    void drawCache(const Cache& cache);
    void forget(TextureHandle* handle);
    static void freeHandle(void* handle);
    void flush();
    bool additive_ = false;
    /// Whether the six indices are a quad, axis-aligned in pixels, cut along the diagonal that
    /// rises from its first corner (the batched vertices start at `base`).
    bool isTurnedOrMirroredQuad(const int* idx, int vertexCount, int base) const;
    /// Rounds the corners of an axis-aligned quad (the batched vertices start at `base`) to
    /// whole pixels.
    void snapAlignedQuad(const int* idx, int vertexCount, int base);
    bool splitsOnRisingDiagonal(const int* indices, int vertexCount, int base) const;
    void applyClip();
    Vec2 toPixels(const Vec2& p) const { return {p.x * scaleX_ + offsetX_, p.y * scaleY_ + offsetY_}; }
    void touch(float minX, float minY, float maxX, float maxY);
    SDL_Texture* layerTexture(size_t depth);
    SDL_Texture* scratchTexture();
    SDL_Texture* makeTarget();
    /// The target the scene draws into this frame: the stage when there are bands, else the screen.
    SDL_Texture* frameTarget();
    /// Frees every target texture (their size follows the output's).
    void dropTargets();
    void drawBackdrop();

    SDL_Renderer* renderer_;
    int uploads_ = 0;
    GLView* view_ = nullptr;
    float scaleX_ = 1, scaleY_ = -1, offsetX_ = 0, offsetY_ = 0;
    int outW_ = 0, outH_ = 0;

    std::vector<SdlVertex> batch_;
    std::vector<int> batchIndices_;
    SDL_Texture* batchTexture_ = nullptr;

    std::vector<PixelRect> clips_;
    std::vector<Layer> layers_;
    std::vector<SDL_Texture*> layerPool_;    // one target per nesting depth
    SDL_Texture* scratch_ = nullptr;         // used while compositing a layer
    int targetW_ = 0, targetH_ = 0;          // size of the pooled targets
    SDL_Texture* eraser_ = nullptr;          // 1 × 1 transparent, blend NONE: punches holes
    SDL_Texture* stage_ = nullptr;           // the frame of a view with bands, before the backdrop
    SDL_Texture* blur_[kBackdropSteps] = {}; // the backdrop's picture, reduced step by step
    int blurW_[kBackdropSteps] = {}, blurH_[kBackdropSteps] = {};
    bool staged_ = false; // this frame draws into stage_
    PixelRect gameArea_;  // in output pixels

    std::unordered_set<TextureHandle*> handles_;
    int drawCalls_ = 0;
    bool opaqueUnblended_ = true;
    bool batchOpaque_ = false; // the batch is an opaque texture at full opacity: drawn unblended
    Color4B clear_{0, 0, 0, 255};
    std::unordered_map<const void*, Cache> caches_;
    const void* capturing_ = nullptr; // the cache being drawn into
    long frame_ = 0;
    int cacheRedraws_ = 0;
};

} // namespace engine::sdl
