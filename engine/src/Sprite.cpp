/*
 * Draws a rectangle of a texture as a tinted quad and looks after the texture and frame behind it.
 * The sprite holds a reference to each and releases them when they are replaced or the sprite
 * dies. Setting a frame brings its texture and rectangle along, while setting a different texture
 * or rectangle directly drops the frame, so that a stored frame agrees with what is shown.
 * Factories that find no image or frame log the name and return null.
 */
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

Sprite* Sprite::create() {
    return createAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& imageFile) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) {
        log("Sprite: [%s] cannot create the sprite", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(t);
}

Sprite* Sprite::create(const std::string& imageFile, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) {
        log("Sprite: [%s] cannot create the sprite", imageFile.c_str());
        return nullptr;
    }
    return createWithTexture(t, rect);
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* s = new Sprite();
    s->initWithTexture(texture, rect);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    auto* s = new Sprite();
    s->initWithSpriteFrame(frame);
    s->autorelease();
    return s;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        log("Sprite: no sprite frame named %s", name.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(f);
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
    if (frame_) frame_->release();
}

bool Sprite::init() {
    anchorPoint_ = Vec2(0.5f, 0.5f);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect) {
    init();
    setTexture(texture);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    init();
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // Retaining before releasing matters when the same frame is set again: if the sprite held the
    // last reference, the release would destroy it first.
    frame->retain();
    if (frame_) frame_->release();
    frame_ = frame;
    // The texture is swapped by hand because setTexture would drop the frame that was just stored.
    if (frame->getTexture() != texture_) {
        Texture2D* t = frame->getTexture();
        if (t) t->retain();
        if (texture_) texture_->release();
        texture_ = t;
    }
    rect_ = frame->getRect();
    setContentSize(rect_.size);
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        log("Sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(f);
    return true;
}

// Without a stored frame, one is requested for the current texture and rectangle but not kept.
// Compare through isFrameDisplayed, which also accepts a different frame object with equal
// contents, rather than by pointer.
SpriteFrame* Sprite::getSpriteFrame() const {
    if (frame_) return frame_;
    if (!texture_) return nullptr;
    return SpriteFrame::createWithTexture(texture_, rect_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    if (!frame) return false;
    return frame == frame_ || (frame->getTexture() == texture_ && frame->getRect() == rect_);
}

bool Sprite::setTexture(const std::string& imageFile) {
    Texture2D* t = TextureCache::getInstance()->addImage(imageFile);
    if (!t) return false;
    setTexture(t);
    // setTexture leaves the rectangle alone, so the old cut-out would otherwise be applied to the
    // new image.
    setTextureRect(Rect(Vec2(), t->getContentSize()));
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    // Setting the same texture again keeps the current frame and rectangle.
    if (texture == texture_) return;
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    if (frame_) {
        frame_->release();
        frame_ = nullptr;
    }
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    if (frame_ && !(frame_->getRect() == rect)) {
        frame_->release();
        frame_ = nullptr;
    }
    setContentSize(rect.size);
}

void Sprite::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || !texture_ || ctx.opacity == 0) return;
    const float tw = float(texture_->getPixelsWide()), th = float(texture_->getPixelsHigh());
    // Pixels become fractions of the texture: x 64 and width 32 in a texture 256 wide give u from
    // 0.25 to 0.375.
    float u0 = rect_.origin.x / tw, u1 = (rect_.origin.x + rect_.size.width) / tw;
    float vTop = rect_.origin.y / th, vBottom = (rect_.origin.y + rect_.size.height) / th;
    // Flipping swaps texture coordinates only, so the sprite keeps its place and bounds.
    if (flipX_) std::swap(u0, u1);
    if (flipY_) std::swap(vTop, vBottom);
    const float w = contentSize_.width, h = contentSize_.height;
    Color4B c(ctx.color, ctx.opacity);
    // Local y grows upwards but texture rows run downwards, so the lower corners take vBottom.
    Vertex v[4] = {{ctx.transform.apply({0, 0}), c, {u0, vBottom}},
                   {ctx.transform.apply({w, 0}), c, {u1, vBottom}},
                   {ctx.transform.apply({w, h}), c, {u1, vTop}},
                   {ctx.transform.apply({0, h}), c, {u0, vTop}}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    if (additive_) renderer->setAdditiveBlending(true);
    renderer->drawTriangles(texture_, v, 4, idx, 6);
    // The renderer's blending is switched back at once, so that later draws do not inherit it.
    if (additive_) renderer->setAdditiveBlending(false);
}

// Mirrors draw: it adds the sprite's own fields that draw reads and stops on the same missing
// texture or zero opacity. A new field that changes the picture has to be added here as well.
void Sprite::summarizeDraw(DrawSummary& summary, const DrawContext& ctx) {
    const Texture2D* texture = texture_;
    // Added before the early return, so a sprite without a texture still contributes its null
    // pointer.
    summary.add(texture);
    if (!texture_ || ctx.opacity == 0) return;
    summary.add(rect_);
    summary.add(contentSize_);
    summary.add(flipX_);
    summary.add(flipY_);
    summary.add(additive_);
    summary.cover(transformedBounds(ctx.transform, contentSize_));
}

} // namespace engine
