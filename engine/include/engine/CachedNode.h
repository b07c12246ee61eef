// A node whose children are drawn once into a cached picture, and that picture every frame
// after, until anything they would draw changes (a picture, a place, a colour, a child added or
// removed, the screen's shape). Made for the still part of a screen over an opaque background:
// the background (the underlay, drawn just before this node and covering it) is drawn into the
// cache too, so the cached picture is opaque and is copied without blending. A frame drawn the
// cached way equals the frame drawn directly, pixel for pixel. Without an underlay, with a child
// that no summary covers (labels, clipping, streaks), or on a renderer that does not cache, the
// children are drawn directly every frame.
#pragma once

#include "engine/Node.h"
#include "engine/Ref.h"

namespace engine {

class CachedNode : public Node {
  public:
    static CachedNode* create();

    /// The opaque node drawn right before this one that covers everything it draws (retained).
    /// Null turns caching off.
    void setUnderlay(Node* underlay);
    Node* getUnderlay() const { return underlay_.get(); }
    /// Caches that were (re)drawn since this node was made (for tests and benchmarks).
    int getRedrawCount() const { return redraws_; }

    void visit(Renderer* renderer, const DrawContext& parent) override;

  private:
    RefPtr<Node> underlay_;
    int redraws_ = 0;
};

} // namespace engine
