#include "SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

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
    uint64_t serial = 0; // this upload's number (never reused, unlike the address)
    // Which texels have full alpha, a bit each in rows of `width` (only for pictures that are not
    // opaque throughout): where a blended copy may be an unblended one.
    std::vector<uint64_t> opaqueBits;
    int width = 0, height = 0;
    // The opaque middle of each part drawn so far, by part (x, y, w, h in texels).
    std::map<std::array<int, 4>, PixelRect> cores;
};

namespace {

// A running hash of the bytes that decide a unit's pixels.
struct Hasher {
    uint64_t h = 0x9e3779b97f4a7c15ull;
    void add(uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        h *= 0xff51afd7ed558ccdull;
    }
    void add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            add(w);
        }
        uint64_t rest = 0;
        std::memcpy(&rest, p + i, size - i);
        add(rest ^ size);
    }
};

void mixInto(uint64_t& hash, uint64_t v) {
    Hasher h;
    h.h = hash;
    h.add(v);
    hash = h.h;
}

} // namespace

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
    // SDL's software renderer draws into a surface of its own (or the window's), which keeps its
    // pixels from one frame to the next; a GPU's back buffer does not.
    SDL_RendererInfo info;
    outputKeeps_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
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
    for (SDL_Texture* t : {scratch_, stage_, eraser_, kept_, readTarget_})
        if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : doomed_)
        SDL_DestroyTexture(t);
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
    handlesBySerial_.erase(handle->serial);
    if (recording_ && handle->texture) { // this frame's recorded draws may still use it
        doomed_.push_back(handle->texture);
        handle->texture = nullptr;
    }
}

SDL_Texture* SdlRenderer::textureFor(Texture2D* texture, bool* opaque, uint64_t* serial) {
    auto* h = static_cast<TextureHandle*>(texture->getPlatformHandle());
    if (h && h->owner == this) {
        if (opaque) *opaque = h->opaque;
        if (serial) *serial = h->serial;
        return h->texture;
    }
    if (opaque) *opaque = false;
    if (serial) *serial = nextSerial_;
    // First use here (or the texture was made by a renderer that has gone): upload it now.
    const int w = texture->getPixelsWide(), hgt = texture->getPixelsHigh();
    // ARGB8888 is what every SDL renderer, the software one included, blends fastest.
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, hgt);
    ++uploads_;
    if (!t) {
        // Keep a handle without a texture so that the failure is logged once per image.
        log("Renderer: [%s] cannot make a %d x %d texture: %s", texture->getKey().c_str(), w, hgt,
            SDL_GetError());
        auto* nh = new TextureHandle{nullptr, this, false, nextSerial_++, {}, 0, 0, {}};
        handles_.insert(nh);
        texture->setPlatformHandle(nh, &SdlRenderer::freeHandle);
        return nullptr;
    }
    // Texture2D pixels are R, G, B, A bytes.
    const std::vector<uint8_t>& px = texture->getPixels();
    bool allOpaque = false;
    std::vector<uint64_t> opaqueBits;
    if (px.size() == size_t(w) * size_t(hgt) * 4) {
        std::vector<uint8_t> argb(size_t(w) * size_t(hgt) * 4);
        SDL_ConvertPixels(w, hgt, SDL_PIXELFORMAT_RGBA32, px.data(), w * 4, SDL_PIXELFORMAT_ARGB8888,
                          argb.data(), w * 4);
        SDL_UpdateTexture(t, nullptr, argb.data(), w * 4);
        // An opaque picture (a background) is copied without blending, which costs far less.
        allOpaque = true;
        for (size_t i = 3; allOpaque && i < px.size(); i += 4)
            allOpaque = px[i] == 255;
        if (!allOpaque) {
            opaqueBits.assign((size_t(w) * size_t(hgt) + 63) / 64, 0);
            for (size_t i = 0; i < size_t(w) * size_t(hgt); ++i)
                if (px[i * 4 + 3] == 255) opaqueBits[i / 64] |= uint64_t(1) << (i % 64);
        }
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    if (opaque) *opaque = allOpaque;
    // The texture holds the picture now; a large image's own copy is freed (read again if needed).
    texture->releasePixels();
    auto* nh = new TextureHandle{t, this, allOpaque, nextSerial_++, std::move(opaqueBits), w, hgt, {}};
    handles_.insert(nh);
    handlesBySerial_[nh->serial] = nh;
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
    recording_ = false;
    groupDepth_ = 0;
    ops_.clear();
    recVertices_.clear();
    recIndices_.clear();
    units_.clear();
    ++frame_;
    auto freeUnused = [&](auto& caches, int keepFrames) {
        std::erase_if(caches, [&](auto& entry) {
            if (frame_ - entry.second.lastFrame <= keepFrames) return false;
            if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
            return true;
        });
    };
    freeUnused(caches_, kCacheKeepFrames); // cached parts no longer drawn
    freeUnused(pages_, kPageKeepFrames);   // pages no longer shown
    std::erase_if(pagedLayers_, [&](const auto& l) { return frame_ - l.second.lastFrame > kPageKeepFrames; });
    pagedKey_ = nullptr;
    for (auto it = sized_.begin(); it != sized_.end();) { // pictures no longer drawn at that size
        if (frame_ - it->second.lastFrame > kCacheKeepFrames) {
            if (it->second.texture) {
                SDL_DestroyTexture(it->second.texture);
                sizedPixels_ -= long(it->first.dw) * it->first.dh;
            }
            it = sized_.erase(it);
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
    if (damageTracking_ && !staged_ && !outputKeeps_ && !kept_) {
        kept_ = makeTarget();
        frameValid_ = false;
    }
    // Without a picture to keep the frame in, it is drawn whole onto the output.
    recording_ = damageTracking_ && (staged_ || outputKeeps_ || kept_);
    SDL_SetRenderTarget(renderer_, frameTarget());
    if (recording_) {
        // Anything that moves every pixel makes the kept frame useless: it is drawn whole.
        Hasher key;
        const float mapping[6] = {float(outW_), float(outH_), scaleX_, scaleY_, offsetX_, offsetY_};
        key.add(mapping, sizeof mapping);
        key.add(&gameArea_, sizeof gameArea_);
        key.add(uint64_t(staged_) | uint64_t(opaqueUnblended_) << 1);
        key.add(&clear, sizeof clear);
        if (key.h != frameKey_) frameValid_ = false;
        frameKey_ = key.h;
        return; // drawn at endFrame
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Texture* SdlRenderer::frameTarget() {
    if (wholeTarget_) return wholeTarget_;
    if (staged_) return stage_;
    return damageTracking_ && !outputKeeps_ ? kept_ : nullptr;
}

void SdlRenderer::setDamageTracking(bool on) {
    damageTracking_ = on;
    frameValid_ = false;
    lastUnits_.clear();
    if (!on && kept_) {
        SDL_DestroyTexture(kept_);
        kept_ = nullptr;
    }
}

void SdlRenderer::endFrame() {
    flush();
    if (recording_) {
        while (groupDepth_ > 0) // an inverted clip left open: closed here, as beginFrame reports
            popInvertedClip();
        recording_ = false;
        replayFrame();
        for (SDL_Texture* t : doomed_)
            SDL_DestroyTexture(t);
        doomed_.clear();
    } else {
        damagedPixels_ = long(outW_) * outH_;
        lastUnits_.clear();
        frameValid_ = false;
    }
    if (!staged_) {
        if (frameTarget()) { // the kept frame onto the output
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderSetClipRect(renderer_, nullptr);
            SDL_SetTextureBlendMode(kept_, SDL_BLENDMODE_NONE);
            SDL_RenderCopy(renderer_, kept_, nullptr, nullptr);
            ++drawCalls_;
        }
        return;
    }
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
    if (recordingTop() && groupDepth_ > 0) {
        Op op;
        op.kind = Op::Additive;
        op.flag = on;
        ops_.push_back(op);
        mixInto(group_.hash, on ? 0xadd1 : 0xadd0);
    }
    flush();
    additive_ = on;
}

void SdlRenderer::clearTarget() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
    SDL_RenderClear(renderer_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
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
    if (!clips_.empty() && clips_.back().empty()) return;  // SDL would treat an empty clip as none
    if (pagedKey_ && recordingTop() && groupDepth_ == 0) { // a moving paged layer starts on a whole pixel
        pageShifted_.assign(vertices, vertices + vertexCount);
        for (Vertex& v : pageShifted_) {
            v.position.x += pageShiftX_;
            v.position.y += pageShiftY_;
        }
        vertices = pageShifted_.data();
    }
    SDL_Texture* t = nullptr;
    bool opaque = false;
    uint64_t serial = 0;
    int texW = 0, texH = 0;
    if (texture) {
        t = textureFor(texture, &opaque, &serial);
        if (!t) return;
        texW = texture->getPixelsWide();
        texH = texture->getPixelsHigh();
    }
    Vertex sizedQuad[4];
    if (t && sizedCopies_ && vertexCount == 4 && indexCount == 6 && !additive_) {
        Vec2 uv[4];
        uint64_t sizedSerial = 0;
        if (SDL_Texture* st = sizedCopy(serial, t, texW, texH, vertices, uv, sizedSerial)) {
            // The same quad, texel for pixel from the part made at its size.
            for (int k = 0; k < 4; ++k)
                sizedQuad[k] = Vertex{vertices[k].position, vertices[k].color, uv[k]};
            vertices = sizedQuad;
            t = st;
            serial = sizedSerial;
            texW = sizedW_;
            texH = sizedH_;
        }
    }
    // A blended quad copied texel for pixel with a large opaque middle is drawn in parts.
    int exact = -1; // whether it is an exact copy, once asked
    auto isExact = [&] {
        if (exact < 0)
            exact = !additive_ && isExactCopy(t, texW, texH, vertices, vertexCount, indices, indexCount);
        return exact == 1;
    };
    // Found when it is drawn (most recorded draws are not: they are the same as last frame's).
    auto coreCandidate = [&] {
        return texture && !opaque && !additive_ && vertexCount == 4 && indexCount == 6 &&
               mayHaveCore(texture, t, texW, texH, vertices) && isExact();
    };
    if (!recordingTop()) {
        auto* handle = static_cast<TextureHandle*>(texture ? texture->getPlatformHandle() : nullptr);
        const PixelRect c =
            opaqueCores_ && coreCandidate() ? coreOf(*handle, texW, texH, vertices) : PixelRect{};
        if (c.empty())
            drawNow(t, opaque, vertices, vertexCount, indices, indexCount);
        else
            drawSplit(t, texW, texH, vertices, indices, c);
        return;
    }
    Op op;
    op.kind = Op::Draw;
    op.flag = opaque;
    op.texture = t;
    op.serial = serial;
    op.texW = texW;
    op.texH = texH;
    op.vertex = uint32_t(recVertices_.size());
    op.vertexCount = uint32_t(vertexCount);
    op.index = uint32_t(recIndices_.size());
    op.indexCount = uint32_t(indexCount);
    recVertices_.insert(recVertices_.end(), vertices, vertices + vertexCount);
    recIndices_.insert(recIndices_.end(), indices, indices + indexCount);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (int i = 0; i < vertexCount; ++i) {
        const Vec2 p = toPixels(vertices[i].position);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    if (groupDepth_ > 0) { // inside an inverted clip: part of its unit
        op.coreCandidate = coreCandidate();
        ops_.push_back(op);
        mixInto(group_.hash, drawHash(op, additive_));
        groupMinX_ = std::min(groupMinX_, minX);
        groupMinY_ = std::min(groupMinY_, minY);
        groupMaxX_ = std::max(groupMaxX_, maxX);
        groupMaxY_ = std::max(groupMaxY_, maxY);
        return;
    }
    Unit u;
    u.op = uint32_t(ops_.size());
    u.opCount = 1;
    // In a moving paged layer, what lies in a page that shows counts, on screen or not.
    u.clip = pagedKey_ && clips_.size() == pagedClipDepth_ ? pagedArea_ : currentClip();
    u.additive = additive_;
    u.bounds = boundsOf(minX, minY, maxX, maxY, u.clip);
    if (u.bounds.empty()) return;                     // nothing of it shows
    op.coreCandidate = !pagedKey_ && coreCandidate(); // a paged layer's pages are drawn seldom
    ops_.push_back(op);
    // A moving paged layer's draws are summed up by page (pageLayer), and only if that fails
    // like the others (finishUnit).
    if (!pagedKey_) finishUnit(u, isExact());
    units_.push_back(u);
}

uint64_t SdlRenderer::drawHash(const Op& op, bool additive) const {
    Hasher h;
    h.add(op.serial);
    h.add(uint64_t(op.flag) | uint64_t(additive) << 1 | uint64_t(op.kind) << 8);
    h.add(&recVertices_[op.vertex], sizeof(Vertex) * op.vertexCount);
    h.add(&recIndices_[op.index], sizeof(int) * op.indexCount);
    return h.h;
}

void SdlRenderer::finishUnit(Unit& u, int exact) {
    const Op& op = ops_[u.op];
    Hasher h;
    h.h = drawHash(op, u.additive);
    h.add(&u.clip, sizeof u.clip);
    u.hash = h.h;
    u.exact = exact >= 0 ? exact == 1
                         : !u.additive &&
                               isExactCopy(op.texture, op.texW, op.texH, &recVertices_[op.vertex],
                                           int(op.vertexCount), &recIndices_[op.index], int(op.indexCount));
}

void SdlRenderer::drawNow(SDL_Texture* t, bool opaque, const Vertex* vertices, int vertexCount,
                          const int* indices, int indexCount) {
    if (!clips_.empty() && clips_.back().empty()) return;
    // Unblended only when the result is the same: an opaque picture at full opacity.
    for (int i = 0; opaque && i < vertexCount; ++i)
        opaque = vertices[i].color.a == 255;
    opaque = opaque && !additive_ && opaqueUnblended_;
    // A draw of an odd number of triangles goes to SDL alone, so that every quad of the others
    // starts a pair of triangles in its batch wherever the batch starts (SDL's software renderer
    // copies a pair that forms a rectangle as one): what else is drawn beside never changes how.
    const bool odd = (indexCount / 3) % 2 == 1;
    if (t != batchTexture_ || opaque != batchOpaque_ || odd) {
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
    if (odd) flush();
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
    if (recordingTop() && groupDepth_ > 0) {
        Op op;
        op.kind = Op::PushClip;
        op.rect = worldRect;
        ops_.push_back(op);
        Hasher h;
        h.add(&worldRect, sizeof worldRect);
        mixInto(group_.hash, h.h);
    }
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
    if (!recordingTop()) applyClip(); // a recorded frame keeps the clip in its units
}

void SdlRenderer::popClipRect() {
    if (clips_.empty()) return;
    if (recordingTop() && groupDepth_ > 0) {
        Op op;
        op.kind = Op::PopClip;
        ops_.push_back(op);
        mixInto(group_.hash, 0xc11f);
    }
    flush();
    clips_.pop_back();
    if (!recordingTop()) applyClip();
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
    for (SDL_Texture** t : {&scratch_, &stage_, &kept_, &readTarget_}) {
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
    if (recordingTop()) {
        if (groupDepth_ == 0) { // a unit of its own, up to the matching pop
            group_ = Unit{};
            group_.op = uint32_t(ops_.size());
            group_.clip = currentClip();
            group_.additive = additive_;
            group_.hash = 0x1a7e5;
            mixInto(group_.hash, uint64_t(additive_));
            Hasher h;
            h.add(&group_.clip, sizeof group_.clip);
            mixInto(group_.hash, h.h);
            groupMinX_ = groupMinY_ = 1e30f;
            groupMaxX_ = groupMaxY_ = -1e30f;
        }
        Op op;
        op.kind = Op::PushLayer;
        ops_.push_back(op);
        mixInto(group_.hash, 0x9054);
        ++groupDepth_;
        return;
    }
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
    if (recordingTop()) {
        if (groupDepth_ == 0 || !polygon || count < 3) return;
        Op op;
        op.kind = Op::Punch;
        op.vertex = uint32_t(recVertices_.size());
        op.vertexCount = uint32_t(count);
        for (int i = 0; i < count; ++i)
            recVertices_.push_back(Vertex{polygon[i], Color4B(255, 255, 255, 255), Vec2(0, 0)});
        ops_.push_back(op);
        Hasher h;
        h.add(polygon, sizeof(Vec2) * size_t(count));
        mixInto(group_.hash, h.h);
        return;
    }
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
    if (recordingTop()) {
        if (groupDepth_ == 0) return;
        Op op;
        op.kind = Op::PopLayer;
        ops_.push_back(op);
        mixInto(group_.hash, 0x909);
        if (--groupDepth_ > 0) return;
        group_.opCount = uint32_t(ops_.size()) - group_.op;
        // The layer is composited one pixel beyond what was drawn on it.
        if (groupMinX_ <= groupMaxX_) {
            group_.bounds =
                boundsOf(groupMinX_ - 1, groupMinY_ - 1, groupMaxX_ + 1, groupMaxY_ + 1, group_.clip);
            group_.exact = false;
            if (!group_.bounds.empty()) units_.push_back(group_);
        }
        return;
    }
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
    for (auto& [key, page] : pages_)
        if (page.texture) SDL_DestroyTexture(page.texture);
    pages_.clear();
    capturing_ = nullptr;
    frameValid_ = false;
    dropSized(); // render targets too
}

bool SdlRenderer::beginCache(const void* key, uint64_t signature, const Rect& worldRect) {
    // Nested in another cache or in an inverted clip: drawn directly.
    if (capturing_ || !layers_.empty() || groupDepth_ > 0 || !key) return true;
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
        if (recording_)
            addCacheUnit(key, c);
        else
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
    ++it->second.generation;
    if (recording_)
        addCacheUnit(key, it->second);
    else
        drawCache(it->second);
}

void SdlRenderer::addCacheUnit(const void* key, const Cache& cache) {
    Op op;
    op.kind = Op::CacheCopy;
    op.cache = key;
    Unit u;
    u.op = uint32_t(ops_.size());
    u.opCount = 1;
    u.clip = currentClip();
    u.bounds = intersect(cache.rect, u.clip);
    if (u.bounds.empty()) return;
    u.exact = true;  // copied texel for pixel
    u.covers = true; // the cached picture is opaque
    Hasher h;
    h.add(uint64_t(reinterpret_cast<uintptr_t>(key)));
    h.add(cache.signature);
    h.add(cache.generation);
    h.add(&cache.rect, sizeof cache.rect);
    h.add(&u.clip, sizeof u.clip);
    u.hash = h.h;
    ops_.push_back(op);
    units_.push_back(u);
}

void SdlRenderer::drawCache(const Cache& cache) {
    flush();
    const SDL_Rect r{cache.rect.x, cache.rect.y, cache.rect.w, cache.rect.h};
    const SDL_Rect src{r.x + cache.srcX, r.y + cache.srcY, r.w, r.h};
    SDL_SetTextureBlendMode(cache.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, cache.texture, &src, &r);
    ++drawCalls_;
}

// --- opaque cores ----------------------------------------------------------------------------------
//
// SDL's software renderer blends a picture pixel by pixel, at many times the cost of a copy, even
// where its texels are opaque, which give the texel itself. A blended picture copied texel for
// pixel with a large opaque middle (a box of the HUD) is drawn as that middle, copied unblended,
// and the strips around it, blended: the same pixels.

namespace {
// The texel SDL reads at a texture coordinate (its float sum cut down, which may be one before
// the texel meant), and the coordinate it reads as texel t.
int texelAt(float uv, int size) {
    return int(uv * float(size));
}
float coordinateOf(int t, int size) {
    float c = float(t) / float(size);
    while (texelAt(c, size) < t)
        c = std::nextafter(c, 2.0f);
    return c;
}
// The part of the texture an upright quad shows, in texels as SDL reads them.
struct QuadPart {
    float u0, u1, v0, v1;
    int x, y, w, h;
};
QuadPart partOf(const Vertex* v, int texW, int texH) {
    QuadPart p{v[0].texCoord.x, v[0].texCoord.x, v[0].texCoord.y, v[0].texCoord.y, 0, 0, 0, 0};
    for (int k = 1; k < 4; ++k) {
        p.u0 = std::min(p.u0, v[k].texCoord.x), p.u1 = std::max(p.u1, v[k].texCoord.x);
        p.v0 = std::min(p.v0, v[k].texCoord.y), p.v1 = std::max(p.v1, v[k].texCoord.y);
    }
    p.x = texelAt(p.u0, texW), p.y = texelAt(p.v0, texH);
    p.w = texelAt(p.u1, texW) - p.x, p.h = texelAt(p.v1, texH) - p.y;
    return p;
}
} // namespace

bool SdlRenderer::mayHaveCore(Texture2D* texture, SDL_Texture* t, int texW, int texH, const Vertex* v) const {
    auto* handle = static_cast<TextureHandle*>(texture->getPlatformHandle());
    if (!handle || handle->texture != t || handle->opaqueBits.empty()) return false;
    for (int k = 0; k < 4; ++k)
        if (v[k].color.r != 255 || v[k].color.g != 255 || v[k].color.b != 255 || v[k].color.a != 255)
            return false;
    const float du = std::fabs(v[2].texCoord.x - v[0].texCoord.x) * float(texW);
    const float dv = std::fabs(v[2].texCoord.y - v[0].texCoord.y) * float(texH);
    return du * dv >= float(kMinCoreTexels);
}

SdlRenderer::PixelRect SdlRenderer::coreOf(TextureHandle& handle, int texW, int texH, const Vertex* v) {
    // One texel a pixel in SDL's reckoning too (the caller has checked it is so in ours).
    const QuadPart p = partOf(v, texW, texH);
    if (p.w != int(std::lround((p.u1 - p.u0) * float(texW))) ||
        p.h != int(std::lround((p.v1 - p.v0) * float(texH))))
        return {};
    return opaqueCore(handle, p.x, p.y, p.w, p.h);
}

void SdlRenderer::drawSplit(SDL_Texture* t, int texW, int texH, const Vertex* v, const int* idx,
                            const PixelRect& core) {
    const QuadPart p = partOf(v, texW, texH);
    int topLeft = 0, topRight = 0, bottomLeft = 0; // the corners at (u0, v0), (u1, v0), (u0, v1)
    for (int k = 0; k < 4; ++k) {
        const bool left = v[k].texCoord.x == p.u0, top = v[k].texCoord.y == p.v0;
        if (left && top) topLeft = k;
        if (!left && top) topRight = k;
        if (left && !top) bottomLeft = k;
    }
    const Vec2 origin = v[topLeft].position, across = v[topRight].position - origin,
               down = v[bottomLeft].position - origin;
    // The quad of texels (a0, b0)-(a1, b1) of the part, its corners in the order of the original.
    auto part = [&](int a0, int b0, int a1, int b1, bool opaque) {
        if (a1 <= a0 || b1 <= b0) return;
        Vertex q[4];
        for (int k = 0; k < 4; ++k) {
            const bool left = v[k].texCoord.x == p.u0, top = v[k].texCoord.y == p.v0;
            const int a = left ? a0 : a1, b = top ? b0 : b1;
            q[k].color = v[k].color;
            q[k].position = origin + across * (float(a) / float(p.w)) + down * (float(b) / float(p.h));
            q[k].texCoord = Vec2(a == 0     ? p.u0
                                 : a == p.w ? p.u1
                                            : coordinateOf(p.x + a, texW),
                                 b == 0     ? p.v0
                                 : b == p.h ? p.v1
                                            : coordinateOf(p.y + b, texH));
        }
        drawNow(t, opaque, q, 4, idx, 6);
    };
    ++coreSplits_;
    part(0, 0, p.w, core.y, false);                               // above
    part(0, core.y, core.x, core.y + core.h, false);              // left
    part(core.x, core.y, core.x + core.w, core.y + core.h, true); // the middle
    part(core.x + core.w, core.y, p.w, core.y + core.h, false);   // right
    part(0, core.y + core.h, p.w, p.h, false);                    // below
}

SdlRenderer::PixelRect SdlRenderer::opaqueCore(TextureHandle& handle, int x, int y, int w, int h) {
    const std::array<int, 4> key{x, y, w, h};
    auto it = handle.cores.find(key);
    if (it != handle.cores.end()) return it->second;
    PixelRect best;
    if (x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= handle.width && y + h <= handle.height) {
        // The largest all-opaque rectangle: row by row, the runs of opaque texels above each
        // column, and the widest rectangle under that skyline.
        auto opaqueAt = [&](int cx, int cy) {
            const size_t i = size_t(y + cy) * size_t(handle.width) + size_t(x + cx);
            return (handle.opaqueBits[i / 64] >> (i % 64) & 1) != 0;
        };
        std::vector<int> height(size_t(w) + 1, 0);
        std::vector<std::pair<int, int>> stack; // (first column, height)
        long bestArea = 0;
        for (int row = 0; row < h; ++row) {
            for (int col = 0; col < w; ++col)
                height[size_t(col)] = opaqueAt(col, row) ? height[size_t(col)] + 1 : 0;
            stack.clear();
            for (int col = 0; col <= w; ++col) {
                int start = col;
                while (!stack.empty() && stack.back().second >= height[size_t(col)]) {
                    const auto [first, hgt] = stack.back();
                    stack.pop_back();
                    if (long(hgt) * (col - first) > bestArea) {
                        bestArea = long(hgt) * (col - first);
                        best = {first, row - hgt + 1, col - first, hgt};
                    }
                    start = first;
                }
                stack.emplace_back(start, height[size_t(col)]);
            }
        }
        // Worth four more draws only when it is a good part of a picture of some size.
        if (bestArea < kMinCoreTexels || bestArea * 3 < long(w) * h) best = PixelRect{};
    }
    handle.cores[key] = best;
    return best;
}

// --- paged layers -----------------------------------------------------------------------------------
//
// A scrolled map moves every pixel each frame, so the damage is the whole screen and every
// blended picture on it is blended again. A paged layer that moves is drawn instead as copies of
// its pages' kept pictures: the layer is moved by under a pixel so that it starts on a whole
// pixel, so a page that only moved draws the same pixels from its own corner, and its picture is
// copied, unblended (opaque tiles cover every page), to where the page is now. A page is drawn
// into its picture again only when what it shows changes. A layer at rest is drawn directly: the
// frame draws only its changes anyway, and it stands where it stood before.

bool SdlRenderer::beginPages(const void* key, const AffineTransform& toWorld, const Size& layerSize,
                             const Size& pageSize) {
    if (!key || pagedKey_ || !recordingTop() || groupDepth_ > 0 || !layers_.empty()) return false;
    if (toWorld.a <= 0 || toWorld.d <= 0 || toWorld.b != 0 || toWorld.c != 0) return false;
    if (pageSize.width <= 0 || pageSize.height <= 0 || layerSize.width <= 0 || layerSize.height <= 0)
        return false;
    const Vec2 o = toPixels(Vec2(toWorld.tx, toWorld.ty));
    PagedLayer& layer = pagedLayers_[key];
    const bool moving = layer.lastFrame == frame_ - 1 && (o.x != layer.originX || o.y != layer.originY);
    layer.originX = o.x;
    layer.originY = o.y;
    layer.lastFrame = frame_;
    if (!paging_ || !moving) return false;
    const float ox = std::floor(o.x + 0.5f), oy = std::floor(o.y + 0.5f);
    pageShiftX_ = (ox - o.x) / scaleX_;
    pageShiftY_ = (oy - o.y) / scaleY_;
    pagesClip_ = currentClip();
    pagedClipDepth_ = clips_.size();
    pageSlots_.clear();
    const int cols = int(std::ceil(layerSize.width / pageSize.width));
    const int rows = int(std::ceil(layerSize.height / pageSize.height));
    // Page edges in pixels from the layer's whole-pixel corner: the same while it moves.
    const float px = toWorld.a * scaleX_, py = toWorld.d * scaleY_;
    auto edgeX = [&](int c) {
        return int(ox) + int(std::floor(std::min(float(c) * pageSize.width, layerSize.width) * px + 0.5f));
    };
    auto edgeY = [&](int r) {
        return int(oy) + int(std::floor(std::min(float(r) * pageSize.height, layerSize.height) * py + 0.5f));
    };
    int ax0 = std::numeric_limits<int>::max(), ay0 = ax0, ax1 = std::numeric_limits<int>::min(), ay1 = ax1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int x0 = edgeX(c), x1 = edgeX(c + 1), y0 = std::min(edgeY(r), edgeY(r + 1)),
                      y1 = std::max(edgeY(r), edgeY(r + 1));
            const PixelRect rect{x0, y0, x1 - x0, y1 - y0};
            if (rect.empty() || intersect(rect, pagesClip_).empty()) continue;
            Hasher h;
            h.add(uint64_t(reinterpret_cast<uintptr_t>(key)));
            h.add(uint64_t(r) << 32 | uint64_t(c));
            pageSlots_.push_back({h.h, rect});
            ax0 = std::min(ax0, x0);
            ay0 = std::min(ay0, y0);
            ax1 = std::max(ax1, x1);
            ay1 = std::max(ay1, y1);
        }
    if (pageSlots_.empty()) return false;
    pagedArea_ = {ax0, ay0, ax1 - ax0, ay1 - ay0};
    pagedKey_ = key;
    pagedFirstUnit_ = units_.size();
    return true;
}

void SdlRenderer::endPages(const void* key) {
    if (!pagedKey_ || pagedKey_ != key) return;
    if (!pageLayer()) { // drawn directly after all, under the layer's own clip
        for (size_t i = pagedFirstUnit_; i < units_.size(); ++i) {
            Unit& u = units_[i];
            if (u.opCount != 1 || ops_[u.op].kind != Op::Draw) continue; // not the layer's own draw
            u.clip = intersect(u.clip, pagesClip_);
            u.bounds = intersect(u.bounds, u.clip);
            finishUnit(u);
        }
        units_.erase(std::remove_if(units_.begin() + long(pagedFirstUnit_), units_.end(),
                                    [](const Unit& u) { return u.bounds.empty(); }),
                     units_.end());
    }
    pagedKey_ = nullptr;
    pageShiftX_ = pageShiftY_ = 0;
}

bool SdlRenderer::pageLayer() {
    const size_t first = pagedFirstUnit_;
    if (first >= units_.size()) return false;
    auto same = [](const PixelRect& p, const PixelRect& q) {
        return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
    };
    auto inside = [](const PixelRect& in, const PixelRect& out) {
        return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
    };
    // Only lone draws under the layer's own clip (no nested clip, inverted clip or cache).
    for (size_t i = first; i < units_.size(); ++i) {
        const Unit& u = units_[i];
        if (u.opCount != 1 || ops_[u.op].kind != Op::Draw || !same(u.clip, pagedArea_)) return false;
    }
    // Every page needs an opaque picture over all of it, or its picture would not be opaque.
    std::vector<std::vector<const Unit*>> touching(pageSlots_.size());
    for (size_t p = 0; p < pageSlots_.size(); ++p) {
        const PixelRect& page = pageSlots_[p].rect;
        bool covered = false;
        for (size_t i = first; i < units_.size(); ++i) {
            const Unit& u = units_[i];
            if (intersect(u.bounds, page).empty()) continue;
            touching[p].push_back(&u);
            const Op& op = ops_[u.op];
            if (covered || !op.flag || u.additive || op.vertexCount != 4 || op.indexCount != 6) continue;
            float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
            bool full = true;
            for (uint32_t k = 0; k < 4; ++k) {
                const Vertex& v = recVertices_[op.vertex + k];
                full = full && v.color.a == 255;
                const Vec2 q = toPixels(v.position);
                minX = std::min(minX, q.x);
                minY = std::min(minY, q.y);
                maxX = std::max(maxX, q.x);
                maxY = std::max(maxY, q.y);
            }
            const PixelRect quad{int(std::floor(minX + 0.5f)), int(std::floor(minY + 0.5f)),
                                 int(std::floor(maxX + 0.5f)) - int(std::floor(minX + 0.5f)),
                                 int(std::floor(maxY + 0.5f)) - int(std::floor(minY + 0.5f))};
            covered = full && inside(page, quad);
        }
        if (!covered) return false;
    }
    // Each page's picture, drawn anew where it shows something else, then copied in its place.
    std::vector<Unit> copies;
    for (size_t p = 0; p < pageSlots_.size(); ++p) {
        const PageSlot& slot = pageSlots_[p];
        const uint64_t signature = pageSignature(slot.rect, touching[p]);
        Cache& page = pages_[slot.key];
        page.lastFrame = frame_;
        if (!page.valid || page.signature != signature || page.texW != slot.rect.w ||
            page.texH != slot.rect.h) {
            if (!drawPage(page, slot.rect, touching[p])) return false;
            page.signature = signature;
        }
        page.rect = intersect(slot.rect, pagesClip_);
        page.srcX = -slot.rect.x;
        page.srcY = -slot.rect.y;
        Op op;
        op.kind = Op::PageCopy;
        op.serial = slot.key;
        Unit u;
        u.op = uint32_t(ops_.size());
        u.opCount = 1;
        u.clip = pagesClip_;
        u.bounds = page.rect;
        u.exact = true;
        u.covers = true;
        Hasher h;
        h.add(slot.key);
        h.add(page.signature);
        h.add(page.generation);
        h.add(&page.rect, sizeof page.rect);
        h.add(page.srcX);
        h.add(page.srcY);
        u.hash = h.h;
        ops_.push_back(op);
        copies.push_back(u);
    }
    units_.resize(first);
    units_.insert(units_.end(), copies.begin(), copies.end());
    return true;
}

uint64_t SdlRenderer::pageSignature(const PixelRect& pageRect, const std::vector<const Unit*>& units) const {
    Hasher h;
    h.add(&pageRect.w, sizeof pageRect.w * 2);
    // Pixels from the page's corner, in 1/64 pixels: the same wherever the page has moved.
    auto local = [](float v, int corner) { return uint64_t(std::llround(double(v - float(corner)) * 64)); };
    for (const Unit* u : units) {
        const Op& op = ops_[u->op];
        h.add(op.serial);
        h.add(uint64_t(op.flag) | uint64_t(u->additive) << 1);
        for (uint32_t k = 0; k < op.vertexCount; ++k) {
            const Vertex& v = recVertices_[op.vertex + k];
            const Vec2 q = toPixels(v.position);
            h.add(local(q.x, pageRect.x));
            h.add(local(q.y, pageRect.y));
            h.add(&v.color, sizeof v.color);
            h.add(&v.texCoord, sizeof v.texCoord);
        }
        h.add(&recIndices_[op.index], sizeof(int) * op.indexCount);
    }
    return h.h;
}

bool SdlRenderer::drawPage(Cache& page, const PixelRect& pageRect, const std::vector<const Unit*>& units) {
    flush();
    if (page.texture && (page.texW != pageRect.w || page.texH != pageRect.h)) {
        doomed_.push_back(page.texture); // an earlier copy this frame may still read it
        page.texture = nullptr;
    }
    if (!page.texture) {
        page.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         pageRect.w, pageRect.h);
        if (!page.texture) {
            log("Renderer: cannot make a %d x %d page: %s", pageRect.w, pageRect.h, SDL_GetError());
            page.valid = false;
            return false;
        }
        SDL_SetTextureScaleMode(page.texture, SDL_ScaleModeNearest);
    }
    page.valid = false;
    page.texW = pageRect.w;
    page.texH = pageRect.h;
    SDL_SetRenderTarget(renderer_, page.texture);
    const float savedX = offsetX_, savedY = offsetY_;
    offsetX_ -= float(pageRect.x);
    offsetY_ -= float(pageRect.y);
    const PixelRect whole{0, 0, pageRect.w, pageRect.h};
    clips_.clear();
    applyClip();
    clearTarget();
    for (const Unit* u : units) {
        Unit moved = *u;
        moved.clip = whole;
        replayUnit(moved, whole);
    }
    flush();
    setAdditiveBlending(false);
    offsetX_ = savedX;
    offsetY_ = savedY;
    clips_.clear();
    SDL_SetRenderTarget(renderer_, frameTarget());
    applyClip();
    page.valid = true;
    ++page.generation;
    ++pageRedraws_;
    return true;
}

// --- drawing only what changed -----------------------------------------------------------------------
//
// The kept frame holds the last frame's pixels. A unit matched in order with one of the last
// frame's (the same hash) drew the same pixels there; every other unit, new or gone, damages its
// bounds. Each damaged rectangle is filled with the clear colour and every unit touching it is
// drawn again, clipped to it, in the frame's order: its pixels become those of a full redraw.
// SDL scales, turns and rasterises with sums that start at the clipped edge, so a clip through
// such a draw could shift its other pixels; a damaged rectangle that meets one therefore grows
// to hold it whole (as far as its own clip goes), and only texel-for-pixel copies and flat
// rectangles are ever cut.

bool SdlRenderer::coveredBy(const PixelRect& r, const std::vector<PixelRect>& rects) {
    if (r.empty()) return true;
    // Band by band between the rectangles' top and bottom edges, the runs across must join up.
    std::vector<int> edges{r.y, r.y + r.h};
    for (const PixelRect& c : rects)
        for (int y : {c.y, c.y + c.h})
            if (y > r.y && y < r.y + r.h) edges.push_back(y);
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    std::vector<std::pair<int, int>> runs;
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        const int y0 = edges[i], y1 = edges[i + 1];
        runs.clear();
        for (const PixelRect& c : rects)
            if (!c.empty() && c.y <= y0 && c.y + c.h >= y1) runs.emplace_back(c.x, c.x + c.w);
        std::sort(runs.begin(), runs.end());
        int x = r.x;
        for (const auto& [a, b] : runs)
            if (a <= x) x = std::max(x, b);
        if (x < r.x + r.w) return false;
    }
    return true;
}

SdlRenderer::PixelRect SdlRenderer::intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SdlRenderer::PixelRect SdlRenderer::boundsOf(float minX, float minY, float maxX, float maxY,
                                             const PixelRect& clip) {
    // One pixel more each way: snapped corners and filtered edges stay inside. Clamped while
    // still floats (vertices far off screen give values no int holds).
    auto px = [&](float v, int lo, int hi) { return int(std::clamp(v, float(lo), float(hi))); };
    const int x0 = px(std::floor(minX) - 1, clip.x, clip.x + clip.w);
    const int y0 = px(std::floor(minY) - 1, clip.y, clip.y + clip.h);
    const int x1 = px(std::ceil(maxX) + 1, clip.x, clip.x + clip.w);
    const int y1 = px(std::ceil(maxY) + 1, clip.y, clip.y + clip.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SdlRenderer::PixelRect SdlRenderer::currentClip() const {
    const PixelRect all{0, 0, outW_, outH_};
    return clips_.empty() ? all : intersect(clips_.back(), all);
}

bool SdlRenderer::isExactCopy(SDL_Texture* t, int texW, int texH, const Vertex* v, int vertexCount,
                              const int* idx, int indexCount) const {
    if (indexCount % 6 != 0) return false;
    auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
    for (int i = 0; i < indexCount; i += 6) {
        const int q = idx[i];
        if (q < 0 || q + 3 >= vertexCount || idx[i + 1] != q + 1 || idx[i + 2] != q + 2 || idx[i + 3] != q ||
            idx[i + 4] != q + 2 || idx[i + 5] != q + 3)
            return false;
        Vec2 p[4];
        for (int k = 0; k < 4; ++k) {
            p[k] = toPixels(v[q + k].position);
            if (t) p[k] = Vec2(std::floor(p[k].x + 0.5f), std::floor(p[k].y + 0.5f)); // as drawn
            const Color4B& c = v[q + k].color;
            const Color4B& c0 = v[q].color;
            if (c.r != c0.r || c.g != c0.g || c.b != c0.b || c.a != c0.a) return false;
        }
        auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
        const bool alignedA =
            same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x);
        const bool alignedB =
            same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y);
        if (!alignedA && !alignedB) return false;
        if (!t) continue; // a flat rectangle
        // Texel for pixel: u follows x and v follows y, one texel a pixel, on whole texels.
        const float dx = p[2].x - p[0].x, dy = p[2].y - p[0].y;
        const float du = (v[q + 2].texCoord.x - v[q].texCoord.x) * float(texW);
        const float dv = (v[q + 2].texCoord.y - v[q].texCoord.y) * float(texH);
        if (!same(dx, du) || !same(dy, dv)) return false;
        if (!whole(v[q].texCoord.x * float(texW)) || !whole(v[q].texCoord.y * float(texH))) return false;
        const Vec2 e1 = Vec2(p[1].x - p[0].x, p[1].y - p[0].y);
        const float eu = (v[q + 1].texCoord.x - v[q].texCoord.x) * float(texW);
        const float ev = (v[q + 1].texCoord.y - v[q].texCoord.y) * float(texH);
        if (!same(e1.x, eu) || !same(e1.y, ev)) return false;
    }
    return true;
}

std::vector<SdlRenderer::PixelRect> SdlRenderer::damage() {
    const PixelRect all{0, 0, outW_, outH_};
    if (!frameValid_) return {all};
    std::unordered_map<uint64_t, std::vector<int>> last;
    last.reserve(lastUnits_.size());
    for (int i = 0; i < int(lastUnits_.size()); ++i)
        last[lastUnits_[size_t(i)].hash].push_back(i);
    std::vector<char> matched(lastUnits_.size(), 0);
    std::vector<PixelRect> rects;
    int at = -1; // the last frame's unit matched last: matches keep the frame's order
    for (const Unit& u : units_) {
        auto it = last.find(u.hash);
        if (it != last.end()) {
            auto j = std::upper_bound(it->second.begin(), it->second.end(), at);
            if (j != it->second.end()) {
                at = *j;
                matched[size_t(at)] = 1;
                continue;
            }
        }
        rects.push_back(u.bounds);
    }
    for (size_t i = 0; i < lastUnits_.size(); ++i)
        if (!matched[i]) rects.push_back(lastUnits_[i].bounds);
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    if (rects.empty()) return rects;
    auto overlap = [](const PixelRect& a, const PixelRect& b) { return !intersect(a, b).empty(); };
    auto unite = [](const PixelRect& a, const PixelRect& b) {
        const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return PixelRect{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
    };
    auto area = [](const PixelRect& r) { return long(r.w) * r.h; };
    for (bool changed = true; changed;) {
        changed = false;
        // A rectangle that cuts an inexact draw grows to hold it.
        for (PixelRect& r : rects)
            for (const Unit& u : units_)
                if (!u.exact && overlap(r, u.bounds) && area(intersect(r, u.bounds)) != area(u.bounds)) {
                    r = unite(r, u.bounds);
                    changed = true;
                }
        // Overlapping rectangles (or too many) become one.
        for (size_t i = 0; i < rects.size(); ++i)
            for (size_t j = i + 1; j < rects.size();) {
                if (overlap(rects[i], rects[j]) || rects.size() > kMaxDamageRects) {
                    rects[i] = unite(rects[i], rects[j]);
                    rects.erase(rects.begin() + long(j));
                    changed = true;
                } else {
                    ++j;
                }
            }
    }
    for (PixelRect& r : rects)
        r = intersect(r, all);
    return rects;
}

void SdlRenderer::replayFrame() {
    const std::vector<PixelRect> rects = damage();
    damagedPixels_ = 0;
    // Where kept pictures (a scrolling map's pages) put opaque pixels: no clear colour needed.
    std::vector<PixelRect> covering;
    for (const Unit& u : units_)
        if (u.covers) covering.push_back(intersect(u.bounds, u.clip));
    SDL_SetRenderTarget(renderer_, frameTarget());
    setAdditiveBlending(false);
    for (const PixelRect& r : rects) {
        if (r.empty()) continue;
        damagedPixels_ += long(r.w) * r.h;
        clips_.clear();
        applyClip();
        if (!coveredBy(r, covering)) { // the clear colour first
            const SDL_Rect fill{r.x, r.y, r.w, r.h};
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, clear_.r, clear_.g, clear_.b, clear_.a);
            SDL_RenderFillRect(renderer_, &fill);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        }
        for (const Unit& u : units_)
            if (!intersect(u.bounds, r).empty()) replayUnit(u, r);
        flush();
        while (!layers_.empty()) // an inverted clip left open in the frame
            popInvertedClip();
    }
    flush();
    setAdditiveBlending(false);
    clips_.clear();
    applyClip();
    lastUnits_.clear();
    lastUnits_.reserve(units_.size());
    for (const Unit& u : units_)
        lastUnits_.push_back({u.hash, u.bounds});
    frameValid_ = true;
}

bool SdlRenderer::readFrame(std::vector<uint8_t>& rgba, int& width, int& height, bool whole) {
    flush();
    width = outW_;
    height = outH_;
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    if (width <= 0 || height <= 0 || !damageTracking_) return false;
    if (whole && !readTarget_) readTarget_ = makeTarget(); // kept for the next call
    SDL_Texture* target = whole ? readTarget_ : nullptr;
    if (whole && !target) return false;
    if (whole) { // this frame's units onto a cleared picture, as the first frame of a scene is drawn
        wholeTarget_ = target;
        SDL_SetRenderTarget(renderer_, target);
        const PixelRect all{0, 0, outW_, outH_};
        clips_.clear();
        applyClip();
        clearTarget();
        for (const Unit& u : units_)
            replayUnit(u, all);
        flush();
        while (!layers_.empty())
            popInvertedClip();
        setAdditiveBlending(false);
        clips_.clear();
        applyClip();
    } else {
        const bool bands = stage_ && (gameArea_.w < outW_ || gameArea_.h < outH_);
        SDL_SetRenderTarget(renderer_, bands ? stage_ : outputKeeps_ ? nullptr : kept_);
    }
    const bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    wholeTarget_ = nullptr;
    SDL_SetRenderTarget(renderer_, nullptr);
    return ok;
}

void SdlRenderer::replayUnit(const Unit& u, const PixelRect& damage) {
    const PixelRect c = intersect(u.clip, damage);
    if (c.empty()) return;
    const bool sameClip = clips_.size() == 1 && clips_[0].x == c.x && clips_[0].y == c.y &&
                          clips_[0].w == c.w && clips_[0].h == c.h;
    if (!sameClip) {
        flush();
        clips_.assign(1, c);
        applyClip();
    }
    setAdditiveBlending(u.additive);
    std::vector<Vec2> polygon;
    for (uint32_t i = u.op; i < u.op + u.opCount; ++i) {
        const Op& op = ops_[i];
        switch (op.kind) {
        case Op::Draw: {
            PixelRect core;
            if (op.coreCandidate && opaqueCores_) {
                auto h = handlesBySerial_.find(op.serial);
                if (h != handlesBySerial_.end())
                    core = coreOf(*h->second, op.texW, op.texH, &recVertices_[op.vertex]);
            }
            if (core.empty())
                drawNow(op.texture, op.flag, &recVertices_[op.vertex], int(op.vertexCount),
                        &recIndices_[op.index], int(op.indexCount));
            else
                drawSplit(op.texture, op.texW, op.texH, &recVertices_[op.vertex], &recIndices_[op.index],
                          core);
            break;
        }
        case Op::PushClip:
            pushClipRect(op.rect);
            break;
        case Op::PopClip:
            popClipRect();
            break;
        case Op::PushLayer:
            pushInvertedClip();
            break;
        case Op::Punch:
            polygon.clear();
            for (uint32_t k = 0; k < op.vertexCount; ++k)
                polygon.push_back(recVertices_[op.vertex + k].position);
            punchHole(polygon.data(), int(polygon.size()));
            break;
        case Op::PopLayer:
            popInvertedClip();
            break;
        case Op::Additive:
            setAdditiveBlending(op.flag);
            break;
        case Op::CacheCopy: {
            auto it = caches_.find(op.cache);
            if (it != caches_.end() && it->second.valid && it->second.texture) drawCache(it->second);
            break;
        }
        case Op::PageCopy: {
            auto it = pages_.find(op.serial);
            if (it != pages_.end() && it->second.valid && it->second.texture) drawCache(it->second);
            break;
        }
        }
    }
}

// --- pictures made at their drawn size ---------------------------------------------------------------
//
// SDL's software renderer draws a scaled, blended picture by stretching the part into a picture of
// the drawn size and blending that texel for pixel. Made once and kept, the stretch is not paid
// again every frame, and the copy is exact under any clip (damage can cut it). Only a part drawn
// at the same size in two frames running is made, so a pop or a zoom makes nothing.

void SdlRenderer::setSizedCopies(bool on) {
    sizedCopies_ = on;
    frameValid_ = false;
    if (!on) dropSized();
}

void SdlRenderer::dropSized() {
    for (auto& [key, sized] : sized_)
        if (sized.texture) SDL_DestroyTexture(sized.texture);
    sized_.clear();
    sizedPixels_ = 0;
}

SDL_Texture* SdlRenderer::sizedCopy(uint64_t serial, SDL_Texture* t, int texW, int texH, const Vertex* v,
                                    Vec2 uv[4], uint64_t& sizedSerial) {
    Vec2 p[4];
    for (int k = 0; k < 4; ++k) {
        p[k] = toPixels(v[k].position);
        p[k] = Vec2(std::floor(p[k].x + 0.5f), std::floor(p[k].y + 0.5f)); // as drawn
    }
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    auto whole = [](float f) { return std::fabs(f - std::round(f)) < 1e-3f; };
    if (!(same(p[0].y, p[1].y) && same(p[1].x, p[2].x) && same(p[2].y, p[3].y) && same(p[3].x, p[0].x)) &&
        !(same(p[0].x, p[1].x) && same(p[1].y, p[2].y) && same(p[2].x, p[3].x) && same(p[3].y, p[0].y)))
        return nullptr; // not axis-aligned
    // Upright: along every edge, u follows x and v follows y (both downwards).
    for (int k = 1; k < 4; ++k) {
        const float dx = p[k].x - p[0].x, dy = p[k].y - p[0].y;
        const float du = v[k].texCoord.x - v[0].texCoord.x, dv = v[k].texCoord.y - v[0].texCoord.y;
        if (same(dx, 0) ? !same(du, 0) : !(du * dx > 0)) return nullptr;
        if (same(dy, 0) ? !same(dv, 0) : !(dv * dy > 0)) return nullptr;
    }
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    float u0 = v[0].texCoord.x, u1 = u0, v0 = v[0].texCoord.y, v1 = v0;
    for (int k = 1; k < 4; ++k) {
        x0 = std::min(x0, p[k].x), x1 = std::max(x1, p[k].x);
        y0 = std::min(y0, p[k].y), y1 = std::max(y1, p[k].y);
        u0 = std::min(u0, v[k].texCoord.x), u1 = std::max(u1, v[k].texCoord.x);
        v0 = std::min(v0, v[k].texCoord.y), v1 = std::max(v1, v[k].texCoord.y);
    }
    const float sx = u0 * float(texW), sy = v0 * float(texH);
    const float sw = (u1 - u0) * float(texW), sh = (v1 - v0) * float(texH);
    const int dw = int(x1 - x0), dh = int(y1 - y0);
    if (!whole(sx) || !whole(sy) || !whole(sw) || !whole(sh) || dw <= 0 || dh <= 0) return nullptr;
    const SizedKey key{
        serial, int(std::lround(sx)), int(std::lround(sy)), int(std::lround(sw)), int(std::lround(sh)), dw,
        dh};
    if (key.w <= 0 || key.h <= 0 || (key.w == dw && key.h == dh)) return nullptr; // not scaled
    const long pixels = long(dw) * dh;
    auto it = sized_.find(key);
    if (it == sized_.end()) { // first seen: made if it is drawn so again in a later frame
        if (sizedPixels_ + pixels <= kSizedPixelBudget) sized_[key] = Sized{nullptr, 0, frame_};
        return nullptr;
    }
    Sized& sz = it->second;
    if (!sz.texture) {
        if (sz.lastFrame == frame_ || sizedPixels_ + pixels > kSizedPixelBudget) return nullptr;
        sz.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
        if (!sz.texture) {
            sized_.erase(it);
            return nullptr;
        }
        flush();
        SDL_Texture* was = SDL_GetRenderTarget(renderer_);
        SDL_SetRenderTarget(renderer_, sz.texture);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(t, 255, 255, 255);
        SDL_SetTextureAlphaMod(t, 255);
        const SDL_Rect from{key.x, key.y, key.w, key.h};
        SDL_RenderCopy(renderer_, t, &from, nullptr);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(sz.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(sz.texture, SDL_ScaleModeNearest);
        SDL_SetRenderTarget(renderer_, was);
        applyClip();
        sz.serial = nextSerial_++;
        sizedPixels_ += pixels;
        ++sizedMade_;
        ++drawCalls_;
    }
    sz.lastFrame = frame_;
    for (int k = 0; k < 4; ++k)
        uv[k] = Vec2((v[k].texCoord.x - u0) / (u1 - u0), (v[k].texCoord.y - v0) / (v1 - v0));
    sizedSerial = sz.serial;
    sizedW_ = dw;
    sizedH_ = dh;
    return sz.texture;
}

} // namespace engine::sdl
