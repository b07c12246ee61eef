// Shows part of a sprite by a percentage. Bar type: the shown part grows from the midpoint
// along the change rate ((1, 0) horizontal, midpoint (0, y) from the left).
#pragma once

#include "engine/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
  public:
    enum class Type { RADIAL, BAR };
    static ProgressTimer* create(Sprite* sprite);
    ~ProgressTimer() override;
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    /// 0..100, clamped.
    void setPercentage(float percent);
    float getPercentage() const { return percentage_; }
    void setMidpoint(const Vec2& m) { midpoint_ = m; }
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& r) { changeRate_ = r; }
    const Vec2& getBarChangeRate() const { return changeRate_; }
    void setReverseDirection(bool r) { reverse_ = r; }
    Sprite* getSprite() const { return sprite_; }
    /// The shown part of the sprite in its own space (bar type).
    Rect getShownRect() const;
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    Sprite* sprite_ = nullptr;
    Type type_ = Type::RADIAL;
    float percentage_ = 0;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    bool reverse_ = false;
};

} // namespace engine
