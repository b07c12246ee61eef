// Layout (panel): a background colour and / or image stretched to the panel, optional clipping
// of the children to the panel's rectangle. While a clipping panel (a scroll view) draws, images
// and texts wholly outside its rectangle are skipped, so a long scrolled map costs only what shows.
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
    size_t i = 0;
    for (; i < children_.size() && children_[i]->getLocalZOrder() < 0; ++i)
        visitChild(children_[i]);
    draw(renderer, ctx);
    for (; i < children_.size(); ++i)
        visitChild(children_[i]);
    if (clip) renderer->popClipRect();
}

} // namespace engine::ui
