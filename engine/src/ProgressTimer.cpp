/*
 * Draws part of a sprite's picture according to a percentage, either as a bar cut along the axes
 * or as a pie slice around a midpoint. The sprite supplies texture, frame rectangle, tint and
 * opacity, while the node's own content size, taken from the sprite at creation, sets the
 * geometry. Both shapes turn local points into texture coordinates with the same helper, so a cut
 * picture stays in place instead of being squeezed into the shown part.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    if (!sprite) return nullptr;
    auto* p = new ProgressTimer();
    p->sprite_ = sprite;
    // This reference belongs to the timer and is given back in its destructor.
    sprite->retain();
    p->anchorPoint_ = Vec2(0.5f, 0.5f);
    p->setContentSize(sprite->getContentSize());
    p->autorelease();
    return p;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setPercentage(float percent) {
    percentage_ = std::clamp(percent, 0.0f, 100.0f);
}

// The spare length is split by the midpoint. With width 200, change rate (1, 0) and 25 percent, w
// is 50; midpoint.x 0 gives x = 0, while midpoint.x 1 gives x = 150, so the bar grows from the
// right edge.
Rect ProgressTimer::getShownRect() const {
    // The shown part grows from the midpoint along the change rate; axes with rate 0 show whole.
    float a = percentage_ / 100.0f;
    if (reverse_) a = 1 - a;
    const Size s = contentSize_;
    float w = changeRate_.x != 0 ? s.width * a : s.width;
    float h = changeRate_.y != 0 ? s.height * a : s.height;
    float x = (s.width - w) * midpoint_.x;
    float y = (s.height - h) * midpoint_.y;
    if (changeRate_.x == 0) x = 0;
    if (changeRate_.y == 0) y = 0;
    return Rect(x, y, w, h);
}

void ProgressTimer::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || !sprite_ || !sprite_->getTexture() || ctx.opacity == 0) return;
    Texture2D* tex = sprite_->getTexture();
    const Rect& tr = sprite_->getTextureRect();
    const float tw = float(tex->getPixelsWide()), th = float(tex->getPixelsHigh());
    const Size s = contentSize_;
    if (s.width <= 0 || s.height <= 0) return;
    // Channels multiply as fractions of 255: 255 leaves the other factor unchanged, and 128 with
    // 128 gives 64.
    Color4B c(Color3B(uint8_t(unsigned(ctx.color.r) * sprite_->getColor().r / 255),
                      uint8_t(unsigned(ctx.color.g) * sprite_->getColor().g / 255),
                      uint8_t(unsigned(ctx.color.b) * sprite_->getColor().b / 255)),
              uint8_t(unsigned(ctx.opacity) * sprite_->getOpacity() / 255));
    auto uv = [&](float lx, float ly) {
        // Local (y up) to texture coordinates (y down from the top of the frame).
        return Vec2((tr.origin.x + lx / s.width * tr.size.width) / tw,
                    (tr.origin.y + (1 - ly / s.height) * tr.size.height) / th);
    };
    if (type_ == Type::BAR) {
        Rect r = getShownRect();
        if (r.size.width <= 0 || r.size.height <= 0) return;
        Vec2 corners[4] = {{r.getMinX(), r.getMinY()},
                           {r.getMaxX(), r.getMinY()},
                           {r.getMaxX(), r.getMaxY()},
                           {r.getMinX(), r.getMaxY()}};
        Vertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {ctx.transform.apply(corners[i]), c, uv(corners[i].x, corners[i].y)};
        static const int idx[6] = {0, 1, 2, 0, 2, 3};
        renderer->drawTriangles(tex, v, 4, idx, 6);
        return;
    }
    // Radial: a fan from the midpoint, clockwise from 12 o'clock.
    float a = percentage_ / 100.0f;
    if (a <= 0) return;
    // A full circle takes 48 steps of 7.5 degrees and a quarter takes 12; at 1 percent the rounded
    // 1 is raised to 2.
    const int steps = std::max(2, int(std::ceil(a * 48)));
    std::vector<Vertex> v;
    std::vector<int> idx;
    Vec2 centre(s.width * midpoint_.x, s.height * midpoint_.y);
    v.push_back({ctx.transform.apply(centre), c, uv(centre.x, centre.y)});
    // The diagonal is at least as long as any ray inside the rectangle, so the clipping below only
    // has to shorten it.
    float radius = std::sqrt(s.width * s.width + s.height * s.height);
    for (int i = 0; i <= steps; ++i) {
        // Here reverse turns the sweep counter-clockwise, whereas a reversed bar shows the
        // remaining share instead.
        float ang = (reverse_ ? -1.0f : 1.0f) * a * 6.2831853f * float(i) / float(steps);
        // Sine for x and cosine for y make angle 0 point up and positive angles run clockwise.
        Vec2 dir(std::sin(ang), std::cos(ang));
        // Clip the ray to the content rectangle.
        float tmax = radius;
        if (dir.x > 0) tmax = std::min(tmax, (s.width - centre.x) / dir.x);
        if (dir.x < 0) tmax = std::min(tmax, -centre.x / dir.x);
        if (dir.y > 0) tmax = std::min(tmax, (s.height - centre.y) / dir.y);
        if (dir.y < 0) tmax = std::min(tmax, -centre.y / dir.y);
        Vec2 p = centre + dir * tmax;
        v.push_back({ctx.transform.apply(p), c, uv(p.x, p.y)});
        // The first rim point has no predecessor; each later one closes a triangle with the centre
        // and the point before it.
        if (i > 0) {
            idx.push_back(0);
            idx.push_back(int(v.size()) - 2);
            idx.push_back(int(v.size()) - 1);
        }
    }
    renderer->drawTriangles(tex, v.data(), int(v.size()), idx.data(), int(idx.size()));
}

} // namespace engine
