// Layout (panel): a background colour and / or image stretched to the panel, optional clipping
// of the children to the panel's rectangle. While a clipping panel (a scroll view) draws, images
// and texts wholly outside its rectangle are skipped, so a long scrolled map costs only what shows.
#include <algorithm>
#include <cmath>
#include <optional>

#include "UiInternal.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"

namespace engine::ui {

Layout* Layout::create() {
    return createAutoreleased<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) return false;
    anchorPoint_ = Vec2(0, 0);
    return true;
}

void Layout::setBackGroundColor(const Color3B& color, uint8_t opacity) {
    hasColor_ = true;
    bgColor_ = Color4B(color, opacity);
}

bool Layout::setBackGroundImage(const std::string& file, TextureResType type) {
    if (bgImage_) {
        if (!detail::setSpriteImage(bgImage_, file, type, "Layout")) return false;
    } else {
        bgImage_ = detail::makeImageSprite(file, type, "Layout");
        if (!bgImage_) return false;
        addRenderer(bgImage_);
    }
    // A panel without a size takes its image's.
    if (contentSize_.width <= 0 || contentSize_.height <= 0)
        Widget::setContentSize(bgImage_->getContentSize());
    fitBackGroundImage();
    return true;
}

void Layout::setContentSize(const Size& s) {
    Widget::setContentSize(s);
    fitBackGroundImage();
}

void Layout::fitBackGroundImage() {
    if (!bgImage_) return;
    const Rect& r = bgImage_->getTextureRect();
    bgImage_->setPosition(0, 0);
    bgImage_->setScale(r.size.width > 0 ? contentSize_.width / r.size.width : 1,
                       r.size.height > 0 ? contentSize_.height / r.size.height : 1);
}

void Layout::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer) return;
    if (hasColor_ && bgColor_.a > 0 && ctx.opacity > 0) {
        const float w = contentSize_.width, h = contentSize_.height;
        Color4B c(uint8_t(unsigned(bgColor_.r) * ctx.color.r / 255),
                  uint8_t(unsigned(bgColor_.g) * ctx.color.g / 255),
                  uint8_t(unsigned(bgColor_.b) * ctx.color.b / 255),
                  uint8_t(unsigned(bgColor_.a) * ctx.opacity / 255));
        Vertex v[4] = {{ctx.transform.apply({0, 0}), c, {0, 1}},
                       {ctx.transform.apply({w, 0}), c, {1, 1}},
                       {ctx.transform.apply({w, h}), c, {1, 0}},
                       {ctx.transform.apply({0, h}), c, {0, 0}}};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer->drawTriangles(nullptr, v, 4, idx, 6);
    }
    Widget::draw(renderer, ctx);
}

void Layout::setPages(const Size& pageSize, int lastPagedZOrder) {
    pageSize_ = pageSize.width > 0 && pageSize.height > 0 ? pageSize : Size();
    lastPagedZOrder_ = lastPagedZOrder;
}

Rect Layout::pagesMeeting(const AffineTransform& toWorld, const Rect& worldRect) const {
    // In the panel's own points (it is moved and scaled, not turned), out to whole pages.
    auto localX = [&](float wx) { return (wx - toWorld.tx) / toWorld.a; };
    auto localY = [&](float wy) { return (wy - toWorld.ty) / toWorld.d; };
    const float x0 = localX(worldRect.getMinX()), x1 = localX(worldRect.getMaxX());
    const float y0 = localY(worldRect.getMinY()), y1 = localY(worldRect.getMaxY());
    const float pw = pageSize_.width, ph = pageSize_.height;
    const float px0 = std::floor(std::min(x0, x1) / pw) * pw, px1 = std::ceil(std::max(x0, x1) / pw) * pw;
    const float py0 = std::floor(std::min(y0, y1) / ph) * ph, py1 = std::ceil(std::max(y0, y1) / ph) * ph;
    const Vec2 corner = toWorld.apply(Vec2(px0, py0));
    AffineTransform at = toWorld;
    at.tx = corner.x;
    at.ty = corner.y;
    return detail::hull(at, Size(px1 - px0, py1 - py0));
}

// Node::visit's order and cascading, plus the clip rectangle and the skipping of hidden leaves.
void Layout::visit(Renderer* renderer, const DrawContext& parent) {
    if (!visible_ || !renderer) return;
    DrawContext ctx, forChildren;
    makeDrawContexts(parent, ctx, forChildren);
    sortChildren();

    const bool clip = isClippingChildren();
    std::optional<detail::CullScope> cull;
    if (clip) {
        Rect r = detail::hull(ctx.transform, contentSize_);
        renderer->pushClipRect(r);
        cull.emplace(r);
    }
    auto visitChild = [&](Node* c) {
        if (!detail::isCulled(c, forChildren.transform)) c->visit(renderer, forChildren);
    };
    // Paged: while the renderer keeps the pages, every page that shows is drawn whole, so a kept
    // page holds all of it.
    bool pagesOpen = pageSize_.width > 0 && ctx.transform.a > 0 && ctx.transform.d > 0 &&
                     ctx.transform.b == 0 && ctx.transform.c == 0;
    std::optional<detail::CullScope> pageCull;
    if (pagesOpen && renderer->beginPages(this, forChildren.transform, contentSize_, pageSize_))
        if (const Rect* shown = detail::activeCullRect())
            pageCull.emplace(pagesMeeting(forChildren.transform, *shown), true);
    auto endPages = [&] {
        if (!pagesOpen) return;
        renderer->endPages(this);
        pageCull.reset();
        pagesOpen = false;
    };
    size_t i = 0;
    for (; i < children_.size() && children_[i]->getLocalZOrder() < 0; ++i)
        visitChild(children_[i]);
    draw(renderer, ctx);
    for (; i < children_.size(); ++i) {
        if (children_[i]->getLocalZOrder() > lastPagedZOrder_) endPages();
        visitChild(children_[i]);
    }
    endPages();
    if (clip) renderer->popClipRect();
}

} // namespace engine::ui
