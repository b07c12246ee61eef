// The one drawing interface the nodes use. Positions are world design points (y up); the
// backend maps them to pixels through the design-resolution policy. The SDL backend implements
// it; without a renderer nothing is drawn and everything else runs the same.
#pragma once

#include <cstdint>

#include "engine/Types.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position; ///< world design points
    Color4B color; ///< multiplied with the texture
    Vec2 texCoord; ///< 0..1, (0, 0) at the top-left of the texture
};

class Renderer {
  public:
    virtual ~Renderer() = default;
    /// Triangles (three indices each). A null texture draws flat colour.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                               const int* indices, int indexCount) = 0;
    /// Until the matching pop, draws go to an offscreen layer; punchHole makes convex polygons
    /// (world design points) of it transparent; pop composites the layer onto what lies below.
    virtual void pushInvertedClip() = 0;
    virtual void punchHole(const Vec2* polygon, int count) = 0;
    virtual void popInvertedClip() = 0;
    /// Restricts drawing to an axis-aligned world rectangle (nested rectangles intersect).
    virtual void pushClipRect(const Rect& worldRect) = 0;
    virtual void popClipRect() = 0;
    /// While on, draws add their colour to what lies below (glows) instead of blending over it.
    virtual void setAdditiveBlending(bool on) { (void)on; }

    /// Makes ready now what the first draw of `texture` would otherwise do then (an upload).
    virtual void prepareTexture(Texture2D* texture) { (void)texture; }

    /// Cached drawing of an opaque part of the frame that rarely changes (CachedNode). `key`
    /// names the cache, `signature` sums up everything the part would draw and `worldRect`
    /// bounds it. True: the caller draws the part now, then calls endCache (a renderer that
    /// caches keeps what was drawn there). False: the cached picture was drawn in its place.
    /// The default caches nothing: every frame draws the part directly.
    virtual bool beginCache(const void* key, uint64_t signature, const Rect& worldRect) {
        (void)key;
        (void)signature;
        (void)worldRect;
        return true;
    }
    /// A renderer frees a cache that was not drawn for a while on its own.
    virtual void endCache(const void* key) { (void)key; }

    /// Paged drawing of a scrolled layer (ui::Layout::setPages). The draws until endPages are of
    /// a layer of `layerSize` at `toWorld` (moved and scaled, not turned), cut into a grid of
    /// `pageSize` pages from its origin, where opaque pictures cover every page. While the layer
    /// moves, a renderer that pages may move its draws by under a pixel so that it starts on a
    /// whole pixel, keep each page's picture and copy it wherever the page has gone while it
    /// shows the same. True: it does so this frame, and the caller draws the pages that show
    /// whole (not only what is on screen). The default draws everything directly.
    virtual bool beginPages(const void* key, const AffineTransform& toWorld, const Size& layerSize,
                            const Size& pageSize) {
        (void)key;
        (void)toWorld;
        (void)layerSize;
        (void)pageSize;
        return false;
    }
    virtual void endPages(const void* key) { (void)key; }
};

} // namespace engine
