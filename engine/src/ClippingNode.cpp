/*
 * Limits the drawing of a node's children to the area of a separate stencil node. The stencil is
 * not a child, so this class retains it, forwards enter and exit to it, and works out its
 * transform itself. Each visit gathers the stencil's polygons in world space, then either clips to
 * their bounding rectangles or, when inverted, cuts them out of the drawn children.
 */
#include "engine/ClippingNode.h"

#include <algorithm>

#include "engine/DrawNode.h"
#include "engine/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return createAutoreleased<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() {
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // Retain before release: the old stencil may hold the last reference to the new one.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (stencil_->isRunning()) stencil_->onExit();
        stencil_->release();
    }
    stencil_ = stencil;
    // A stencil set on a running node has missed onEnter(), so it is entered here.
    if (stencil_ && running_) stencil_->onEnter();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_ && !stencil_->isRunning()) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_ && stencil_->isRunning()) stencil_->onExit();
    Node::onExit();
}

// Collects the stencil's polygons in world space, for the stencil and its DrawNode descendants.
static void collectPolygons(Node* node, const AffineTransform& parent, std::vector<std::vector<Vec2>>& out) {
    // A hidden node hides its whole subtree from the stencil.
    if (!node->isVisible()) return;
    AffineTransform t = parent.concat(node->getNodeToParentTransform());
    if (auto* d = dynamic_cast<DrawNode*>(node)) {
        for (const auto& poly : d->getPolygons()) {
            std::vector<Vec2> w;
            w.reserve(poly.size());
            for (const Vec2& p : poly)
                w.push_back(t.apply(p));
            out.push_back(std::move(w));
        }
    }
    for (Node* c : node->getChildren())
        collectPolygons(c, t, out);
}

void ClippingNode::visit(Renderer* renderer, const DrawContext& parent) {
    if (!visible_) return;
    if (!renderer || !stencil_) {
        Node::visit(renderer, parent);
        return;
    }
    DrawContext ctx, forChildren;
    makeDrawContexts(parent, ctx, forChildren);
    std::vector<std::vector<Vec2>> polygons;
    // The stencil is placed relative to this node, so it starts from this node's own transform.
    collectPolygons(stencil_, ctx.transform, polygons);
    if (inverted_) {
        renderer->pushInvertedClip();
        Node::visit(renderer, parent);
        // Holes are punched after the children are drawn, since they cut into what is already
        // there.
        for (const auto& poly : polygons)
            renderer->punchHole(poly.data(), int(poly.size()));
        renderer->popInvertedClip();
        return;
    }
    if (polygons.empty()) return; // an empty stencil shows nothing
    auto boundsOf = [](const std::vector<std::vector<Vec2>>& polys, size_t from, size_t to) {
        // The start values are inverted so the first point replaces them. Points (0,0), (4,0),
        // (2,3) give a rectangle at (0,0), 4 wide and 3 high.
        float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
        for (size_t i = from; i < to; ++i)
            for (const Vec2& p : polys[i]) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        return Rect(minX, minY, maxX - minX, maxY - minY);
    };
    if (!perPolygon_) {
        renderer->pushClipRect(boundsOf(polygons, 0, polygons.size()));
        Node::visit(renderer, parent);
        renderer->popClipRect();
        return;
    }
    // The children are visited once per polygon, each time under that polygon's own rectangle.
    for (size_t i = 0; i < polygons.size(); ++i) {
        if (polygons[i].empty()) continue;
        renderer->pushClipRect(boundsOf(polygons, i, i + 1));
        Node::visit(renderer, parent);
        renderer->popClipRect();
    }
}

} // namespace engine
