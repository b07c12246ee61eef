/*
 * Leaves a fading ribbon behind a moving node. Each update ages the recorded points, drops those
 * that have reached fade_ and records the current position once it is far enough from the last
 * one; draw then turns the list, oldest point first, into a strip of textured quads. Points are
 * kept in the parent's space, so visit passes the parent's transform on unchanged.
 */
#include "engine/MotionStreak.h"

#include <algorithm>
#include <cmath>

#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& textureFile) {
    return create(fade, minSeg, stroke, color, TextureCache::getInstance()->addImage(textureFile));
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   Texture2D* texture) {
    auto* m = new MotionStreak();
    // The lower bound keeps the division by fade_ in draw away from zero.
    m->fade_ = std::max(0.01f, fade);
    m->minSeg_ = minSeg < 0 ? 3 : minSeg;
    m->stroke_ = stroke;
    m->color_ = color;
    m->texture_ = texture;
    if (texture) texture->retain();
    m->autorelease();
    return m;
}

MotionStreak::~MotionStreak() {
    if (texture_) texture_->release();
}

void MotionStreak::onEnter() {
    Node::onEnter();
    // Comes after Node::onEnter so that running_ is set and the callback is not scheduled as
    // paused.
    scheduleUpdate();
}

void MotionStreak::setPosition(const Vec2& p) {
    Node::setPosition(p);
}

void MotionStreak::reset() {
    points_.clear();
}

void MotionStreak::update(float dt) {
    for (auto& p : points_)
        p.age += dt;
    points_.erase(
        std::remove_if(points_.begin(), points_.end(), [&](const StreakPoint& p) { return p.age >= fade_; }),
        points_.end());
    if (points_.empty() || points_.back().position.distance(position_) >= minSeg_)
        points_.push_back({position_, 0});
}

void MotionStreak::visit(Renderer* renderer, const DrawContext& parent) {
    // The ribbon lives in the parent's space: the node's own transform is its head only.
    if (!visible_) return;
    DrawContext ctx = parent;
    ctx.opacity = uint8_t(unsigned(opacity_) * parent.opacity / 255);
    draw(renderer, ctx);
}

void MotionStreak::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || points_.size() < 2 || ctx.opacity == 0) return;
    vertices_.clear();
    indices_.clear();
    const size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 prev = points_[i > 0 ? i - 1 : 0].position, next = points_[i + 1 < n ? i + 1 : n - 1].position;
        Vec2 d = next - prev;
        float len = d.length();
        // Half the stroke to each side, at right angles to the line between the neighbours.
        // Coinciding neighbours give no direction, so the ribbon narrows to a point there.
        Vec2 normal = len > 0 ? Vec2(-d.y / len, d.x / len) * (stroke_ / 2) : Vec2();
        float life = 1 - points_[i].age / fade_;
        // With fade_ 2 and age 0.5, life is 0.75, so an opacity of 200 becomes 150.
        Color4B c(color_, uint8_t(std::clamp(life, 0.0f, 1.0f) * float(ctx.opacity)));
        float u = float(i) / float(n - 1);
        vertices_.push_back({ctx.transform.apply(points_[i].position + normal), c, {u, 0}});
        vertices_.push_back({ctx.transform.apply(points_[i].position - normal), c, {u, 1}});
        if (i > 0) {
            // Each point adds two vertices, so point i starts at 2i and joins the pair before it.
            int b = int(i) * 2;
            for (int k : {b - 2, b - 1, b, b - 1, b + 1, b})
                indices_.push_back(k);
        }
    }
    renderer->drawTriangles(texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                            int(indices_.size()));
}

} // namespace engine
