#include "engine/CachedNode.h"

#include "engine/Renderer.h"

namespace engine {

CachedNode* CachedNode::create() {
    auto* n = new CachedNode();
    if (!n->init()) {
        delete n;
        return nullptr;
    }
    n->autorelease();
    return n;
}

void CachedNode::setUnderlay(Node* underlay) {
    underlay_ = underlay;
}

void CachedNode::visit(Renderer* renderer, const DrawContext& parent) {
    if (!isVisible()) return;
    Node* under = underlay_.get();
    if (!renderer || !under || !under->isVisible() || !under->getParent()) {
        Node::visit(renderer, parent);
        return;
    }
    // Everything the cache would hold: our children as they stand, and the underlay below them
    // (only the part under our children is kept).
    DrawSummary mine, below;
    Node::summarizeTree(mine, parent);
    const DrawContext underCtx = under->getParent()->getChildrenDrawContext();
    under->summarizeTree(below, underCtx);
    if (!mine.cacheable || !below.cacheable || mine.bounds.size.width <= 0) {
        Node::visit(renderer, parent);
        return;
    }
    below.add(mine.hash);
    below.add(mine.bounds);
    if (!renderer->beginCache(this, below.hash, mine.bounds)) return; // the cached picture is drawn
    ++redraws_;
    under->visit(renderer, underCtx);
    Node::visit(renderer, parent);
    renderer->endCache(this);
}

} // namespace engine
