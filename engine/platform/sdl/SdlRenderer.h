// The engine's Renderer on SDL_Renderer: triangles through SDL_RenderGeometry (batched while
// the texture stays the same), textures uploaded lazily from Texture2D pixels, clip rectangles,
// and inverted clipping through an offscreen layer. It looks the same on a GPU renderer and on
// SDL's software renderer, which offscreen mode and the screenshot tests use. When the view has
// bands beside its game area (a frame wider than the game shows), the frame is drawn into a stage
// texture and the bands get a backdrop: the game area's own picture, darkened and blurred.
// By default a frame draws only what changed: the frame's draws are kept as a list, compared with
// the last frame's, and only the area where the two differ is drawn again (clipped to it) into a
// frame picture that persists between frames; the pixels equal a full redraw.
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
    /// Whether a blended picture copied texel for pixel with a large opaque middle copies that
    /// middle unblended (on by default; the pixels are the same, off only to compare).
    void setOpaqueCores(bool on) { opaqueCores_ = on; }
    /// An opaque middle is drawn apart when it holds at least this many texels (and a third of
    /// the picture).
    static constexpr long kMinCoreTexels = 2048;
    /// Quads drawn as an opaque middle and the strips round it since the renderer was made (for
    /// tests and benchmarks).
    int coreSplitCount() const { return coreSplits_; }
    /// Forgets every cached picture (a GPU renderer lost its targets); they are drawn anew, and
    /// so is the next frame, whole.
    void dropCaches();
    /// Whether a frame draws only where it differs from the last (on by default). Off, every
    /// frame is drawn whole, straight onto the output (to compare, and for yardsticks).
    void setDamageTracking(bool on);
    bool isDamageTracking() const { return damageTracking_; }
    /// The next frame is drawn whole (its damage is the output).
    void invalidateFrame() { frameValid_ = false; }
    /// Whether a picture drawn scaled (the same part at the same size in two frames running) is
    /// copied from a picture made once at its drawn size (on by default; the pixels are those of
    /// the scaled draw, off only to compare).
    void setSizedCopies(bool on);
    /// Pictures made at their drawn size since the renderer was made (for benchmarks).
    int sizedCopyCount() const { return sizedMade_; }
    /// The most pixels the pictures made at their drawn size may hold together.
    static constexpr long kSizedPixelBudget = 2L * 1024 * 1024;
    /// Pixels drawn again in the last frame (its damaged area; the output's when drawn whole).
    long damagedPixels() const { return damagedPixels_; }
    /// The kept picture of the last frame (before the bands' backdrop), or with `whole` the same
    /// frame drawn whole onto a cleared picture, in RGBA rows from the top (for tests: the two
    /// must be equal). False without damage tracking or when SDL refuses.
    bool readFrame(std::vector<uint8_t>& rgba, int& width, int& height, bool whole);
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
    bool beginPages(const void* key, const AffineTransform& toWorld, const Size& layerSize,
                    const Size& pageSize) override;
    void endPages(const void* key) override;
    /// Whether a moving paged layer is drawn through kept pictures of its pages (on by default;
    /// off, it is drawn directly, only to compare).
    void setPaging(bool on) { paging_ = on; }
    /// Pages drawn anew into their kept pictures since the renderer was made (for tests and
    /// benchmarks).
    int pageRedrawCount() const { return pageRedraws_; }
    /// Frames a page's picture may go undrawn before it is freed.
    static constexpr int kPageKeepFrames = 8;

    struct TextureHandle; // what a Texture2D's platform handle points to

  private:
    /// Draws batched triangles of an SDL texture (null: flat colour) now; `textureOpaque` tells
    /// whether every texel of it is opaque.
    void drawNow(SDL_Texture* t, bool textureOpaque, const Vertex* vertices, int vertexCount,
                 const int* indices, int indexCount);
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
        uint64_t generation = 0; // counts the times it was drawn
        int srcX = 0, srcY = 0;  // where `rect` lies in the texture, less where it is copied to
        int texW = 0, texH = 0;  // a page's picture: its size
    };
    /// The SDL texture of an image (uploaded on first use); `opaque` tells whether every texel is.
    SDL_Texture* textureFor(Texture2D* texture, bool* opaque = nullptr, uint64_t* serial = nullptr);
    void drawCache(const Cache& cache);
    void forget(TextureHandle* handle);
    static void freeHandle(void* handle);
    void flush();
    /// Fills the whole current target with the frame's clear colour.
    void clearTarget();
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

    // --- drawing only what changed ---------------------------------------------------------------
    // While a frame is recorded, the top-level draws are kept as ops, grouped in units: one draw,
    // a whole inverted clip (its inner draws and holes), or the copy of a cached picture. A unit
    // knows the pixels it can touch, the clip it was drawn under and a hash of everything that
    // decides its pixels. endFrame matches this frame's units with the last frame's in order; the
    // units left over on either side are the damage, drawn again from this frame's ops.
    struct Op {
        enum Kind : uint8_t {
            Draw,
            PushClip,
            PopClip,
            PushLayer,
            Punch,
            PopLayer,
            Additive,
            CacheCopy,
            PageCopy
        };
        Kind kind = Draw;
        bool flag = false; // Draw: the texture is opaque; Additive: on
        SDL_Texture* texture = nullptr;
        uint32_t vertex = 0, vertexCount = 0, index = 0, indexCount = 0; // into recVertices_/recIndices_
        Rect rect;                                                       // PushClip, in world design points
        const void* cache = nullptr;                                     // CacheCopy
        uint64_t serial = 0;        // Draw: the texture's upload; PageCopy: the page's key in pages_
        bool coreCandidate = false; // Draw: may have an opaque middle to draw apart (coreOf)
        int texW = 0, texH = 0;     // Draw: the texture's size, in texels
    };
    struct Unit {
        uint32_t op = 0, opCount = 0;
        PixelRect clip;   // the clip in force, in pixels (the output when none)
        PixelRect bounds; // the pixels it can touch, within clip
        uint64_t hash = 0;
        bool additive = false;
        bool exact = false;  // clipping it anywhere leaves its other pixels as they were
        bool covers = false; // it puts opaque pixels on every pixel of its bounds (a kept picture)
    };
    struct UnitSummary {
        uint64_t hash;
        PixelRect bounds;
    };
    bool recordingTop() const { return recording_ && !capturing_; }
    static PixelRect intersect(const PixelRect& a, const PixelRect& b);
    /// Whether the rectangles together hold every pixel of `r`.
    static bool coveredBy(const PixelRect& r, const std::vector<PixelRect>& rects);
    /// The whole pixels a draw within these float bounds can touch, within `clip`.
    static PixelRect boundsOf(float minX, float minY, float maxX, float maxY, const PixelRect& clip);
    void addCacheUnit(const void* key, const Cache& cache);
    PixelRect currentClip() const;
    /// Whether an SDL copy of these quads is texel for pixel (no scaling, turning or rasterising),
    /// so a clip through it leaves the rest of its pixels as they were.
    bool isExactCopy(SDL_Texture* t, int texW, int texH, const Vertex* vertices, int vertexCount,
                     const int* indices, int indexCount) const;
    void replayFrame();
    /// A recorded draw's hash: its texture, blending and triangles.
    uint64_t drawHash(const Op& op, bool additive) const;
    /// Gives a lone draw's unit its hash and whether it is an exact copy.
    /// `exact`: whether it is an exact copy when already known (-1: not yet).
    void finishUnit(Unit& unit, int exact = -1);
    /// Whether a quad may have an opaque middle worth drawing apart: a white quad from a picture
    /// with opaque texels and transparent ones, large enough (cheap; coreOf decides).
    bool mayHaveCore(Texture2D* texture, SDL_Texture* t, int texW, int texH, const Vertex* vertices) const;
    /// The opaque middle (in the part's texels) of a blended, white quad copied texel for pixel
    /// from an upload; empty when it has none worth drawing apart.
    PixelRect coreOf(TextureHandle& handle, int texW, int texH, const Vertex* vertices);
    /// Draws such a quad as its middle, unblended, and the strips round it, blended.
    void drawSplit(SDL_Texture* t, int texW, int texH, const Vertex* vertices, const int* indices,
                   const PixelRect& core);
    /// The largest rectangle of opaque texels in the part (x, y, w, h) of an upload, in the part's
    /// texels; empty when it is too small to be worth drawing apart.
    PixelRect opaqueCore(TextureHandle& handle, int x, int y, int w, int h);
    /// The moving paged layer's units (from pagedFirstUnit_ on) replaced by copies of its pages'
    /// pictures, drawn anew where a page shows something else; false (units left as they are)
    /// when the layer is not such that its pages can hold it.
    bool pageLayer();
    /// Draws `units` (those of a paged layer that touch the page) into the page's picture.
    bool drawPage(Cache& page, const PixelRect& pageRect, const std::vector<const Unit*>& units);
    /// Hash of what the units draw in a page, with pixels counted from the page's corner.
    uint64_t pageSignature(const PixelRect& pageRect, const std::vector<const Unit*>& units) const;
    /// For one upright axis-aligned quad drawn scaled from whole texels: the picture of that part
    /// made at the drawn size (made now if it was drawn so last frame too), or null. `uv` gets the
    /// corners' texture coordinates in it.
    SDL_Texture* sizedCopy(uint64_t serial, SDL_Texture* t, int texW, int texH, const Vertex* vertices,
                           Vec2 uv[4], uint64_t& sizedSerial);
    void dropSized();
    void replayUnit(const Unit& unit, const PixelRect& damage);
    /// The damaged rectangles of this frame against the last (empty: nothing changed).
    std::vector<PixelRect> damage();
    /// The target a recorded frame is kept in between frames: the stage, the output itself (a
    /// software renderer keeps its pixels) or a picture of the output's size.
    SDL_Texture* keptTarget();

    /// More damaged rectangles than this are drawn as their common bounds.
    static constexpr size_t kMaxDamageRects = 12;
    struct SizedKey {
        uint64_t serial;
        int x, y, w, h, dw, dh; // the part in texels, the drawn size in pixels
        bool operator==(const SizedKey&) const = default;
    };
    struct SizedKeyHash {
        size_t operator()(const SizedKey& k) const {
            return size_t(k.serial * 0x9e3779b97f4a7c15ull ^ uint64_t(k.x) << 48 ^ uint64_t(k.y) << 32 ^
                          uint64_t(k.w) << 24 ^ uint64_t(k.h) << 16 ^ uint64_t(k.dw) << 8 ^ uint64_t(k.dh));
        }
    };
    struct Sized {
        SDL_Texture* texture = nullptr; // null until drawn so in two frames
        uint64_t serial = 0;
        long lastFrame = 0;
    };
    std::unordered_map<SizedKey, Sized, SizedKeyHash> sized_;
    bool opaqueCores_ = true;
    int coreSplits_ = 0;
    long sizedPixels_ = 0;
    int sizedMade_ = 0;
    int sizedW_ = 0, sizedH_ = 0; // the size of the picture sizedCopy returned last
    bool sizedCopies_ = true;
    bool damageTracking_ = true;
    bool recording_ = false;
    bool frameValid_ = false;            // the kept frame holds the last frame's pixels
    bool outputKeeps_ = false;           // the output keeps its pixels between frames (software renderer)
    SDL_Texture* kept_ = nullptr;        // the kept frame when the output does not keep it
    SDL_Texture* wholeTarget_ = nullptr; // readFrame's picture while it is drawn
    SDL_Texture* readTarget_ = nullptr;  // readFrame's picture, made on its first use
    std::vector<Op> ops_;
    std::vector<Vertex> recVertices_;
    std::vector<int> recIndices_;
    std::vector<Unit> units_;
    std::vector<UnitSummary> lastUnits_;
    int groupDepth_ = 0; // inverted clips open in the unit being built
    Unit group_;         // the layer group being built
    float groupMinX_ = 0, groupMinY_ = 0, groupMaxX_ = 0, groupMaxY_ = 0;
    uint64_t frameKey_ = 0; // the output's size, mapping, bands and clear colour of the kept frame
    long damagedPixels_ = 0;
    uint64_t nextSerial_ = 1;          // numbers uploads, so a hash never mistakes one for another
    std::vector<SDL_Texture*> doomed_; // freed while recorded draws may still use them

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
    std::unordered_map<uint64_t, TextureHandle*> handlesBySerial_;
    int drawCalls_ = 0;
    bool opaqueUnblended_ = true;
    bool batchOpaque_ = false; // the batch is an opaque texture at full opacity: drawn unblended
    Color4B clear_{0, 0, 0, 255};
    std::unordered_map<const void*, Cache> caches_;
    // --- paged layers --------------------------------------------------------------------------
    struct PagedLayer {
        float originX = 0, originY = 0; // where the layer's origin fell last frame, in pixels
        long lastFrame = 0;
    };
    std::unordered_map<const void*, PagedLayer> pagedLayers_;
    std::unordered_map<uint64_t, Cache> pages_; // by layer and page number
    bool paging_ = true;
    const void* pagedKey_ = nullptr;        // the moving paged layer being drawn
    size_t pagedFirstUnit_ = 0;             // its first unit
    float pageShiftX_ = 0, pageShiftY_ = 0; // design points its draws are moved by
    struct PageSlot {
        uint64_t key;
        PixelRect rect; // the whole page in pixels
    };
    std::vector<PageSlot> pageSlots_; // its pages that show this frame
    PixelRect pagesClip_;             // the clip the layer is drawn under
    PixelRect pagedArea_;             // its pages that show, whole: the clip of its units
    size_t pagedClipDepth_ = 0;
    std::vector<Vertex> pageShifted_; // a draw of it, moved
    int pageRedraws_ = 0;
    const void* capturing_ = nullptr; // the cache being drawn into
    long frame_ = 0;
    int cacheRedraws_ = 0;
};

} // namespace engine::sdl
