// Polygons, rectangles, lines and dots in the node's space; also the stencil of ClippingNode.
#pragma once

#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"

namespace engine {

class DrawNode : public Node {
  public:
    static DrawNode* create();
    /// Convex or concave-free polygon: filled with `fill`, outlined `borderWidth` wide.
    void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                     const Color4F& border);
    void drawSolidPoly(const Vec2* points, int count, const Color4F& color);
    void drawPoly(const Vec2* points, int count, bool closed, const Color4F& color);
    void drawRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    void clear();

    /// Filled polygons drawn so far, in local space (used for stencils).
    const std::vector<std::vector<Vec2>>& getPolygons() const { return polygons_; }
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    void addTriangles(const std::vector<Vec2>& pts, const Color4B& color);
    std::vector<Vertex> vertices_; // local space
    std::vector<int> indices_;
    std::vector<std::vector<Vec2>> polygons_;
    std::vector<Vertex> scratch_;
};

} // namespace engine
