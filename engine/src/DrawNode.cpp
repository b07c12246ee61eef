/*
 * Turns simple shapes into coloured triangles, stored in local coordinates until clear(). Every
 * shape ends in addTriangles(), which appends to one vertex list and one index list. Filled shapes
 * and dots also leave their outline in polygons_, which ClippingNode reads when the node serves as
 * a stencil. draw() submits a transformed and tinted copy.
 */
#include "engine/DrawNode.h"

#include <cmath>

namespace engine {

DrawNode* DrawNode::create() {
    return createAutoreleased<DrawNode>();
}

void DrawNode::addTriangles(const std::vector<Vec2>& pts, const Color4B& color) {
    if (pts.size() < 3) return;
    // Indices count from the start of the whole list, so each shape is offset by the vertices
    // already there.
    int base = int(vertices_.size());
    for (const Vec2& p : pts)
        vertices_.push_back({p, color, {0, 0}});
    // A fan: right for convex polygons, which is what the game draws.
    for (int i = 1; i + 1 < int(pts.size()); ++i) {
        // Four points with base 4 give the triangles 4 5 6 and 4 6 7.
        indices_.push_back(base);
        indices_.push_back(base + i);
        indices_.push_back(base + i + 1);
    }
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& border) {
    if (!points || count < 3) return;
    std::vector<Vec2> pts(points, points + count);
    // Recorded even when the fill is fully transparent, so an invisible polygon still works as a
    // stencil.
    polygons_.push_back(pts);
    if (fill.a > 0) addTriangles(pts, fill.toColor4B());
    if (borderWidth > 0 && border.a > 0)
        for (int i = 0; i < count; ++i)
            drawSegment(points[i], points[(i + 1) % count], borderWidth / 2, border);
}

void DrawNode::drawSolidPoly(const Vec2* points, int count, const Color4F& color) {
    drawPolygon(points, count, color, 0, color);
}

void DrawNode::drawPoly(const Vec2* points, int count, bool closed, const Color4F& color) {
    if (!points || count < 2) return;
    for (int i = 0; i + 1 < count; ++i)
        drawSegment(points[i], points[i + 1], 0.5f, color);
    // With two points the closing segment would only repeat the first one.
    if (closed && count > 2) drawSegment(points[count - 1], points[0], 0.5f, color);
}

void DrawNode::drawRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    // Corners in order around the rectangle: (0,0) and (10,5) give (0,0), (10,0), (10,5), (0,5).
    Vec2 p[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    drawPoly(p, 4, true, color);
}

void DrawNode::drawSolidRect(const Vec2& o, const Vec2& d, const Color4F& color) {
    Vec2 p[4] = {o, {d.x, o.y}, d, {o.x, d.y}};
    drawSolidPoly(p, 4, color);
}

void DrawNode::drawSegment(const Vec2& a, const Vec2& b, float radius, const Color4F& color) {
    Vec2 d = b - a;
    float len = d.length();
    // A zero length would divide by zero below.
    if (len <= 0) return;
    // The normal, scaled to the radius. From (0,0) to (10,0) with radius 2 it is (0,2), giving a
    // quad from y = -2 to y = 2.
    Vec2 n(-d.y / len * radius, d.x / len * radius);
    addTriangles({a + n, b + n, b - n, a - n}, color.toColor4B());
}

void DrawNode::drawDot(const Vec2& c, float radius, const Color4F& color) {
    std::vector<Vec2> pts;
    const int segments = 24;
    for (int i = 0; i < segments; ++i) {
        // 24 points, one every 15 degrees.
        float a = float(i) / segments * 6.2831853f;
        pts.push_back(c + Vec2(std::cos(a) * radius, std::sin(a) * radius));
    }
    polygons_.push_back(pts);
    addTriangles(pts, color.toColor4B());
}

void DrawNode::clear() {
    vertices_.clear();
    indices_.clear();
    polygons_.clear();
}

void DrawNode::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || vertices_.empty() || ctx.opacity == 0) return;
    scratch_.resize(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) {
        // Works on a copy, so the stored vertices stay local and repeated draws do not add up.
        Vertex v = vertices_[i];
        v.position = ctx.transform.apply(v.position);
        // 255 means unchanged: alpha 200 at opacity 128 becomes 100, rounded down.
        v.color.a = uint8_t(unsigned(v.color.a) * ctx.opacity / 255);
        v.color.r = uint8_t(unsigned(v.color.r) * ctx.color.r / 255);
        v.color.g = uint8_t(unsigned(v.color.g) * ctx.color.g / 255);
        v.color.b = uint8_t(unsigned(v.color.b) * ctx.color.b / 255);
        scratch_[i] = v;
    }
    renderer->drawTriangles(nullptr, scratch_.data(), int(scratch_.size()), indices_.data(),
                            int(indices_.size()));
}

} // namespace engine
