#include "SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"

static_assert(sizeof(SDL_Vertex) == 20, "SdlVertex mirrors SDL_Vertex");

namespace engine::sdl {

// A Texture2D's platform handle. It outlives the SDL texture when the renderer dies first:
// the renderer then frees the SDL texture and clears `owner`, and the Texture2D frees the rest.
struct SdlRenderer::TextureHandle {
    SDL_Texture* texture = nullptr;
    SdlRenderer* owner = nullptr;
    bool opaque = false; // every texel has full alpha
};

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // A 1 × 1 transparent texel drawn without blending overwrites pixels with transparency.
    eraser_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (eraser_) {
        const uint32_t clear = 0;
        SDL_UpdateTexture(eraser_, nullptr, &clear, 4);
        SDL_SetTextureBlendMode(eraser_, SDL_BLENDMODE_NONE);
    }
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    offsetY_ = float(outH_);
}

SdlRenderer::~SdlRenderer() {
    for (TextureHandle* h : handles_) {
        if (h->texture) SDL_DestroyTexture(h->texture);
        h->texture = nullptr;
        h->owner = nullptr;
    }
    dropCaches();
    for (SDL_Texture* t : layerPool_)
        SDL_DestroyTexture(t);
    for (SDL_Texture* t : {scratch_, stage_, eraser_})
        if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : blur_)
        if (t) SDL_DestroyTexture(t);
}

void SdlRenderer::freeHandle(void* p) {
    auto* h = static_cast<TextureHandle*>(p);
    if (h->owner) h->owner->forget(h);
    if (h->texture) SDL_DestroyTexture(h->texture);
    delete h;
}

void SdlRenderer::forget(TextureHandle* handle) {
    if (batchTexture_ == handle->texture) flush();
    handles_.erase(handle);
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, bool* opaque) {
    auto* h = static_cast<TextureHandle*>(texture->getPlatformHandle());
    if (h && h->owner == this) {
        if (opaque) *opaque = h->opaque;
        return h->texture;
    }
    if (opaque) *opaque = false;
    // First use here (or the texture was made by a renderer that has gone): upload it now.
    const int w = texture->getPixelsWide(), hgt = texture->getPixelsHigh();
    // ARGB8888 is what every SDL renderer, the software one included, blends fastest.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, hgt);
    ++uploads_;
    if (!t) {
        // Keep a handle without a texture so that the failure is logged once per image.
        log("Renderer: [%s] cannot make a %d x %d texture: %s", texture->getKey().c_str(), w, hgt,
            SDL_GetError());
        auto* nh = new TextureHandle{nullptr, this};
        handles_.insert(nh);
        texture->setPlatformHandle(nh, &SdlRenderer::freeHandle);
        return nullptr;
    }
    // Texture2D pixels are R, G, B, A bytes.
    const std::vector<uint8_t>& px = texture->getPixels();
    bool allOpaque = false;
    if (px.size() == size_t(w) * size_t(hgt) * 4) {
        std::vector<uint8_t> argb(size_t(w) * size_t(hgt) * 4);
        SDL_ConvertPixels(w, hgt, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                          argb.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
        // An opaque picture (a background) is copied without blending, which costs far less.
        allOpaque = true;
        for (size_t i = 3; allOpaque && i < px.size(); i += 4)
            allOpaque = px[i] == 255;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    if (opaque) *opaque = allOpaque;
    // The texture holds the picture now; a large image's own copy is freed (read again if needed).
    texture->releasePixels();
    auto* nh = new TextureHandle{t, this, allOpaque};
    handles_.insert(nh);
    texture->setPlatformHandle(nh, &SdlRenderer::freeHandle); // frees the old handle, if any
    return t;
}

void SdlRenderer::prepareTexture(Texture2D* texture) {
    if (texture) textureFor(texture);
}

void SdlRenderer::outputSize(int& width, int& height) const {
    width = outW_;
    height = outH_;
}

void SdlRenderer::beginFrame(const Color4B& clear) {
    if (!layers_.empty()) {
        log("Renderer: %zu inverted clip(s) were not popped last frame", layers_.size());
        layers_.clear();
    }
    clips_.clear();
    batch_.clear();
    batchIndices_.clear();
    drawCalls_ = 0;
    clear_ = clear;
    capturing_ = nullptr;
    ++frame_;
    for (auto it = caches_.begin(); it != caches_.end();) { // caches no longer drawn
        if (frame_ - it->second.lastFrame > kCacheKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = caches_.erase(it);
        } else {
            ++it;
        }
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_GetRendererOutputSize(renderer_, &outW_, &outH_);
    if (targetW_ != outW_ || targetH_ != outH_) dropTargets(); // the window was resized
    gameArea_ = {0, 0, outW_, outH_};
    if (view_) {
        const Vec2 o = view_->designToFrame(Vec2(0, 0));
        scaleX_ = view_->getScaleX();
        scaleY_ = -view_->getScaleY();
        offsetX_ = o.x;
        offsetY_ = o.y;
        if (view_->hasBands()) {
            const Rect& a = view_->getGameArea();
            gameArea_ = {int(a.origin.x), int(a.origin.y), int(a.size.width), int(a.size.height)};
        }
    } else {
        scaleX_ = 1;
        scaleY_ = -1;
        offsetX_ = 0;
        offsetY_ = float(outH_);
    }
    const bool bands = gameArea_.w < outW_ || gameArea_.h < outH_;
    staged_ = false;
    if (bands) {
        if (!stage_) stage_ = makeTarget();
        staged_ = stage_ != nullptr; // without a stage the bands stay plain
    }
    SDL_SetRenderTarget(renderer_, frameTarget());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* SdlRenderer::frameTarget() {
    return staged_ ? stage_ : nullptr;
}

void SdlRenderer::endFrame() {
    flush();
    if (!staged_) return;
    if (!layers_.empty()) return; // unbalanced inverted clips: beginFrame reports them
    drawBackdrop();
    staged_ = false;
}

// The bands show the game area's own picture, scaled to cover the whole frame, darkened and
// blurred: reduced in linear steps and stretched back with linear filtering.
void SdlRenderer::drawBackdrop() {
    const SDL_Rect area{gameArea_.x, gameArea_.y, gameArea_.w, gameArea_.h};
    SDL_RenderSetClipRect(renderer_, nullptr);
    int w = std::max(1, area.w), h = std::max(1, area.h);
    SDL_Texture* from = stage_;
    const SDL_Rect* fromRect = &area;
    SDL_Texture* blurred = nullptr;
    for (int i = 0; i < kBackdropSteps; ++i) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        if (!blur_[i] || blurW_[i] != w || blurH_[i] != h) {
            if (blur_[i]) SDL_DestroyTexture(blur_[i]);
            blur_[i] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            blurW_[i] = w;
            blurH_[i] = h;
        }
        if (!blur_[i]) break;
        SDL_SetRenderTarget(renderer_, blur_[i]);
        SDL_SetTextureScaleMode(from, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(from, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(renderer_, from, fromRect, nullptr);
        from = blurred = blur_[i];
        fromRect = nullptr;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // A window dragged to a sliver leaves no whole pixel of game area: the bands stay black
    // rather than a picture stretched to thousands of pixels both ways.
    if (blurred && area.w >= 1 && area.h >= 1) {
        // Cover the frame, keeping the game area's shape and centre (never more than a few frames
        // big: beyond that only an extreme shape would ask for it).
        const float cover = std::max(float(outW_) / float(area.w), float(outH_) / float(area.h));
        const float limit = float(kBackdropMaxCover) * float(std::max(outW_, outH_));
        const int cw = int(std::min(limit, std::ceil(float(area.w) * cover)));
        const int ch = int(std::min(limit, std::ceil(float(area.h) * cover)));
        const SDL_Rect dst{(outW_ - cw) / 2, (outH_ - ch) / 2, cw, ch};
        SDL_SetTextureScaleMode(blurred, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(blurred, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(blurred, kBackdropBrightness, kBackdropBrightness, kBackdropBrightness);
        SDL_RenderCopy(renderer_, blurred, nullptr, &dst);
        drawCalls_ += kBackdropSteps + 1;
    }
    SDL_SetTextureScaleMode(stage_, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(stage_, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, stage_, &area, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    ++drawCalls_;
}

bool SdlRenderer::readPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    flush();
    width = outW_;
    height = outH_;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (width <= 0 || height <= 0) return false;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
        log("Renderer: cannot read the frame: %s", SDL_GetError());
        return false;
    }
    return true;
}

void SdlRenderer::setAdditiveBlending(bool on) {
    if (on == additive_) return;
    flush();
    additive_ = on;
}

void SdlRenderer::flush() {
    if (batchIndices_.empty()) {
        batch_.clear();
        return;
    }
    if (additive_) {
        if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, SDL_BLENDMODE_ADD);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_ADD);
    }
    if (batchOpaque_ && batchTexture_) SDL_SetTextureBlendMode(batchTexture_, SDL_BLENDMODE_NONE);
    SDL_RenderGeometry(renderer_, batchTexture_, reinterpret_cast<const SDL_Vertex*>(batch_.data()),
                       int(batch_.size()), batchIndices_.data(), int(batchIndices_.size()));
    if (batchOpaque_ && batchTexture_) SDL_SetTextureBlendMode(batchTexture_, SDL_BLENDMODE_BLEND);
    if (additive_) {
        if (batchTexture_) SDL_SetTextureBlendMode(batchTexture_, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
    ++drawCalls_;
    batch_.clear();
    batchIndices_.clear();
}

void SdlRenderer::touch(float minX, float minY, float maxX, float maxY) {
    if (layers_.empty()) return;
    Layer& l = layers_.back();
    l.minX = std::min(l.minX, minX);
    l.minY = std::min(l.minY, minY);
    l.maxX = std::max(l.maxX, maxX);
    l.maxY = std::max(l.maxY, maxY);
}

bool SdlRenderer::splitsOnRisingDiagonal(const int* idx, int vertexCount, int base) const {
    // Quads come as (q, q+1, q+2, q, q+2, q+3), corners in order around the rectangle.
    const int q = idx[0];
    if (q < 0 || q + 3 >= vertexCount || idx[1] != q + 1 || idx[2] != q + 2 || idx[3] != q ||
        idx[4] != q + 2 || idx[5] != q + 3)
        return false;
    const SdlVertex* v = &batch_[size_t(base + q)];
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const bool alignedA =
        same(v[0].y, v[1].y) && same(v[1].x, v[2].x) && same(v[2].y, v[3].y) && same(v[3].x, v[0].x);
    const bool alignedB =
        same(v[0].x, v[1].x) && same(v[1].y, v[2].y) && same(v[2].x, v[3].x) && same(v[3].y, v[0].y);
    if (!alignedA && !alignedB) return false;
    // Pixels run y down: the diagonal from q to q+2 rises when dx and dy have opposite signs.
    return (v[2].x - v[0].x) * (v[2].y - v[0].y) < 0;
}

void SdlRenderer::snapAlignedQuad(const int* idx, int vertexCount, int base) {
    const int q = idx[0];
    if (q < 0 || q + 3 >= vertexCount || idx[1] != q + 1 || idx[2] != q + 2 || idx[3] != q ||
        idx[4] != q + 2 || idx[5] != q + 3)
        return;
    SdlVertex* v = &batch_[size_t(base + q)];
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const bool alignedA =
        same(v[0].y, v[1].y) && same(v[1].x, v[2].x) && same(v[2].y, v[3].y) && same(v[3].x, v[0].x);
    const bool alignedB =
        same(v[0].x, v[1].x) && same(v[1].y, v[2].y) && same(v[2].x, v[3].x) && same(v[3].y, v[0].y);
    if (!alignedA && !alignedB) return;
    // SDL copies such a quad as a rectangle, cutting its corners to whole pixels on its own; two
    // rectangles that share an edge at a fractional pixel could then leave a gap row between
    // them. Rounding every corner the same way makes shared edges land on the same pixel.
    for (int k = 0; k < 4; ++k) {
        v[k].x = std::floor(v[k].x + 0.5f);
        v[k].y = std::floor(v[k].y + 0.5f);
    }
}

bool SdlRenderer::isTurnedOrMirroredQuad(const int* idx, int vertexCount, int base) const {
    const int q = idx[0];
    if (q < 0 || q + 3 >= vertexCount || idx[1] != q + 1 || idx[2] != q + 2 || idx[3] != q ||
        idx[4] != q + 2 || idx[5] != q + 3)
        return false;
    const SdlVertex* v = &batch_[size_t(base + q)];
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // An edge keeps the texture upright when u follows x and v follows y (both pixels y down).
    auto upright = [&](const SdlVertex& a, const SdlVertex& b) {
        const float dx = b.x - a.x, dy = b.y - a.y, du = b.u - a.u, dv = b.v - a.v;
        if (same(dy, 0) && !same(dx, 0)) return same(dv, 0) && du * dx > 0;
        if (same(dx, 0) && !same(dy, 0)) return same(du, 0) && dv * dy > 0;
        return true; // not axis-aligned: SDL rasterises it as triangles anyway
    };
    return !upright(v[0], v[1]) || !upright(v[1], v[2]);
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int vertexCount,
                                const int* indices, int indexCount) {
    if (!vertices || !indices || vertexCount <= 0 || indexCount < 3) return;
    if (!clips_.empty() && clips_.back().empty()) return; // SDL would treat an empty clip as none
    SDL_Texture* t = nullptr;
    bool opaque = false;
    if (texture) {
        t = textureFor(texture, &opaque);
        if (!t) return;
    }
    // Unblended only when the result is the same: an opaque picture at full opacity.
    for (int i = 0; opaque && i < vertexCount; ++i)
        opaque = vertices[i].color.a == 255;
    opaque = opaque && !additive_ && opaqueUnblended_;
    if (t != batchTexture_ || opaque != batchOpaque_) {
        flush();
        batchTexture_ = t;
        batchOpaque_ = opaque;
    }
    const int base = int(batch_.size());
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        const Vec2 p = toPixels(v.position);
        batch_.push_back({p.x, p.y, v.color.r, v.color.g, v.color.b, v.color.a, v.texCoord.x, v.texCoord.y});
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    for (int i = 0; i + 2 < indexCount; i += 3) {
        if (t && i + 5 < indexCount) snapAlignedQuad(&indices[i], vertexCount, base);
        if (t && i + 5 < indexCount && isTurnedOrMirroredQuad(&indices[i], vertexCount, base)) {
            // SDL's software renderer copies two-triangle rectangles as upright rectangles, which
            // loses a quarter turn or a mirroring of the texture: draw a fan of four triangles
            // around the centre instead, which it rasterises as triangles.
            const int q = base + indices[i];
            SdlVertex c{};
            float r = 0, g = 0, b = 0, a = 0;
            for (int k = 0; k < 4; ++k) {
                const SdlVertex& corner = batch_[size_t(q + k)];
                c.x += corner.x / 4;
                c.y += corner.y / 4;
                c.u += corner.u / 4;
                c.v += corner.v / 4;
                r += corner.r;
                g += corner.g;
                b += corner.b;
                a += corner.a;
            }
            c.r = uint8_t(r / 4), c.g = uint8_t(g / 4), c.b = uint8_t(b / 4), c.a = uint8_t(a / 4);
            const int centre = int(batch_.size());
            batch_.push_back(c);
            for (int k = 0; k < 4; ++k) {
                batchIndices_.push_back(centre);
                batchIndices_.push_back(q + k);
                batchIndices_.push_back(q + (k + 1) % 4);
            }
            i += 3;
            continue;
        }
        if (i + 5 < indexCount && splitsOnRisingDiagonal(&indices[i], vertexCount, base)) {
            // The same axis-aligned quad cut along its other diagonal: SDL's software renderer
            // then copies it as a rectangle, texel for pixel, instead of rasterising triangles
            // (which would shift the texture by half a texel).
            const int q = indices[i];
            for (int k : {1, 2, 3, 1, 3, 0})
                batchIndices_.push_back(base + q + k);
            i += 3;
            continue;
        }
        const int a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        batchIndices_.push_back(base + a);
        batchIndices_.push_back(base + b);
        batchIndices_.push_back(base + c);
    }
    touch(minX, minY, maxX, maxY);
}

// --- clip rectangles ------------------------------------------------------------------------------

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const PixelRect& c = clips_.back();
    SDL_Rect r{c.x, c.y, std::max(c.w, 0), std::max(c.h, 0)};
    SDL_RenderSetClipRect(renderer_, c.empty() ? nullptr : &r);
}

void SdlRenderer::pushClipRect(const Rect& worldRect) {
    flush();
    const Vec2 a = toPixels(worldRect.origin);
    const Vec2 b = toPixels(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    int x0 = int(std::lround(std::min(a.x, b.x))), x1 = int(std::lround(std::max(a.x, b.x)));
    int y0 = int(std::lround(std::min(a.y, b.y))), y1 = int(std::lround(std::max(a.y, b.y)));
    if (!clips_.empty()) {
        const PixelRect& o = clips_.back();
        x0 = std::max(x0, o.x);
        y0 = std::max(y0, o.y);
        x1 = std::min(x1, o.x + o.w);
        y1 = std::min(y1, o.y + o.h);
    }
    clips_.push_back({x0, y0, x1 - x0, y1 - y0});
    applyClip();
}

void SdlRenderer::popClipRect() {
    if (clips_.empty()) return;
    flush();
    clips_.pop_back();
    applyClip();
}

// --- inverted clipping ------------------------------------------------------------------------------
//
// Children are drawn into a cleared target texture. Blending onto transparent black leaves that
// target holding premultiplied colour P and coverage A. Holes are punched by overwriting with a
// transparent texel. Compositing P over the pixels D below needs D·(1 − A) + P, which SDL's
// fixed blend modes give in two draws that every renderer (the software one included) supports:
// the target with its colour modulated to black under BLEND gives D·(1 − A); a copy of P made
// opaque (MOD onto white keeps the destination's alpha) added under ADD gives + P.

SDL_Texture* SdlRenderer::makeTarget() {
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, outW_, outH_);
    if (!t) {
        log("Renderer: cannot make an offscreen layer: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
}

void SdlRenderer::dropTargets() {
    dropCaches();
    for (SDL_Texture* t : layerPool_)
        SDL_DestroyTexture(t);
    layerPool_.clear();
    for (SDL_Texture** t : {&scratch_, &stage_}) {
        if (*t) SDL_DestroyTexture(*t);
        *t = nullptr;
    }
    for (SDL_Texture*& t : blur_) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
    targetW_ = outW_;
    targetH_ = outH_;
}

SDL_Texture* SdlRenderer::layerTexture(size_t depth) {
    while (layerPool_.size() <= depth) {
        SDL_Texture* t = makeTarget();
        if (!t) return nullptr;
        layerPool_.push_back(t);
    }
    return layerPool_[depth];
}

SDL_Texture* SdlRenderer::scratchTexture() {
    if (!scratch_) scratch_ = makeTarget();
    return scratch_;
}

void SdlRenderer::pushInvertedClip() {
    flush();
    Layer l;
    l.below = layers_.empty() ? frameTarget() : layers_.back().target;
    l.target = layerTexture(layers_.size());
    l.minX = l.minY = 1e30f;
    l.maxX = l.maxY = -1e30f;
    if (l.target) {
        SDL_SetRenderTarget(renderer_, l.target);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        applyClip();
    }
    // Without a target the children draw straight onto what lies below, unclipped.
    layers_.push_back(l);
}

void SdlRenderer::punchHole(const Vec2* polygon, int count) {
    if (layers_.empty() || !layers_.back().target || !polygon || count < 3 || !eraser_) return;
    flush();
    std::vector<SdlVertex> v;
    v.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const Vec2 p = toPixels(polygon[i]);
        v.push_back({p.x, p.y, 255, 255, 255, 255, 0.5f, 0.5f});
    }
    std::vector<int> idx;
    for (int i = 1; i + 1 < count; ++i) { // a fan: the polygons are convex
        idx.push_back(0);
        idx.push_back(i);
        idx.push_back(i + 1);
    }
    SDL_RenderGeometry(renderer_, eraser_, reinterpret_cast<const SDL_Vertex*>(v.data()), int(v.size()),
                       idx.data(), int(idx.size()));
    ++drawCalls_;
}

void SdlRenderer::popInvertedClip() {
    if (layers_.empty()) return;
    flush();
    Layer l = layers_.back();
    layers_.pop_back();
    if (!l.target) return;
    // Only the part that was drawn on needs compositing (one pixel more for edge coverage). The
    // bounds are clamped to the frame while still floats: a layer nothing drew on keeps its
    // +-1e30 start values, and vertices far off screen give values no int can hold.
    const bool drawn = l.minX <= l.maxX && l.minY <= l.maxY;
    auto pixel = [](float v, int limit) { return int(std::clamp(v, 0.0f, float(limit))); };
    const int x0 = drawn ? pixel(std::floor(l.minX) - 1, outW_) : 0;
    const int y0 = drawn ? pixel(std::floor(l.minY) - 1, outH_) : 0;
    const int x1 = drawn ? pixel(std::ceil(l.maxX) + 1, outW_) : 0;
    const int y1 = drawn ? pixel(std::ceil(l.maxY) + 1, outH_) : 0;
    SDL_Texture* opaque = x1 > x0 && y1 > y0 ? scratchTexture() : nullptr;
    if (opaque) {
        const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
        SDL_SetRenderTarget(renderer_, opaque);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 255, 255, 255, 255);
        SDL_RenderFillRect(renderer_, &r);
        SDL_SetTextureBlendMode(l.target, SDL_BLENDMODE_MOD);
        SDL_RenderCopy(renderer_, l.target, &r, &r);

        SDL_SetRenderTarget(renderer_, l.below);
        applyClip();
        SDL_SetTextureBlendMode(l.target, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(l.target, 0, 0, 0);
        SDL_RenderCopy(renderer_, l.target, &r, &r);
        SDL_SetTextureColorMod(l.target, 255, 255, 255);
        SDL_SetTextureBlendMode(opaque, SDL_BLENDMODE_ADD);
        SDL_RenderCopy(renderer_, opaque, &r, &r);
        drawCalls_ += 3;
        touch(float(x0), float(y0), float(x1), float(y1));
    } else {
        SDL_SetRenderTarget(renderer_, l.below);
        applyClip();
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// --- cached pictures --------------------------------------------------------------------------------
//
// A cache is a target of the output's size drawn with the screen's own mapping and clip, so its
// pixels are the ones a direct draw would have left; only its rectangle is copied back, unblended
// (what it holds starts from the frame's clear colour and an opaque underlay).

void SdlRenderer::dropCaches() {
    for (auto& [key, cache] : caches_)
        if (cache.texture) SDL_DestroyTexture(cache.texture);
    caches_.clear();
    capturing_ = nullptr;
}

bool SdlRenderer::beginCache(const void* key, uint64_t signature, const Rect& worldRect) {
    // Nested in another cache or in an inverted clip: drawn directly.
    if (capturing_ || !layers_.empty() || !key) return true;
    const Vec2 a = toPixels(worldRect.origin), b = toPixels(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    int x0 = std::max(0, int(std::floor(std::min(a.x, b.x)))),
        y0 = std::max(0, int(std::floor(std::min(a.y, b.y))));
    int x1 = std::min(outW_, int(std::ceil(std::max(a.x, b.x)))),
        y1 = std::min(outH_, int(std::ceil(std::max(a.y, b.y))));
    PixelRect clip{0, 0, outW_, outH_};
    if (!clips_.empty()) {
        clip = clips_.back();
        x0 = std::max(x0, clip.x);
        y0 = std::max(y0, clip.y);
        x1 = std::min(x1, clip.x + clip.w);
        y1 = std::min(y1, clip.y + clip.h);
    }
    if (x1 <= x0 || y1 <= y0) return false; // nothing of it shows
    const PixelRect rect{x0, y0, x1 - x0, y1 - y0};
    Cache& c = caches_[key];
    c.lastFrame = frame_;
    auto same = [](const PixelRect& p, const PixelRect& q) {
        return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
    };
    if (c.valid && c.signature == signature && same(c.rect, rect) && same(c.clip, clip) &&
        c.scaleX == scaleX_ && c.scaleY == scaleY_ && c.offsetX == offsetX_ && c.offsetY == offsetY_) {
        drawCache(c);
        return false;
    }
    flush();
    if (!c.texture) c.texture = makeTarget();
    if (!c.texture) return true; // no target: drawn directly
    c.valid = false;
    c.signature = signature;
    c.rect = rect;
    c.clip = clip;
    c.scaleX = scaleX_;
    c.scaleY = scaleY_;
    c.offsetX = offsetX_;
    c.offsetY = offsetY_;
    SDL_SetRenderTarget(renderer_, c.texture);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    const SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    applyClip();
    capturing_ = key;
    ++cacheRedraws_;
    return true;
}

void SdlRenderer::endCache(const void* key) {
    if (!capturing_ || capturing_ != key) return;
    flush();
    capturing_ = nullptr;
    SDL_SetRenderTarget(renderer_, frameTarget());
    applyClip();
    auto it = caches_.find(key);
    if (it == caches_.end()) return;
    it->second.valid = true;
    drawCache(it->second);
}

void SdlRenderer::drawCache(const Cache& cache) {
    flush();
    const SDL_Rect r{cache.rect.x, cache.rect.y, cache.rect.w, cache.rect.h};
    SDL_SetTextureBlendMode(cache.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, cache.texture, &r, &r);
    ++drawCalls_;
}

} // namespace engine::sdl
