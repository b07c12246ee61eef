// A ribbon that follows the node's position and fades out behind it.
#pragma once

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class Texture2D;

class MotionStreak : public Node {
  public:
    /// `fade` seconds for a point to vanish; points closer than `minSeg` are merged.
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                const std::string& textureFile);
    static MotionStreak* create(float fade, float minSeg, float stroke, const Color3B& color,
                                Texture2D* texture);
    ~MotionStreak() override;
    void setPosition(const Vec2& p) override;
    void update(float dt) override;
    void reset();
    size_t getPointCount() const { return points_.size(); }
    void onEnter() override;
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }
    void visit(Renderer* renderer, const DrawContext& parent) override;

  private:
    struct StreakPoint {
        Vec2 position; // in the parent's space
        float age;
    };
    float fade_ = 0.5f, minSeg_ = 1, stroke_ = 10;
    Texture2D* texture_ = nullptr;
    std::vector<StreakPoint> points_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
};

} // namespace engine
