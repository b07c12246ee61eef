// Clips its children by a stencil. Inverted, only what lies outside the stencil's polygons shows
// (holes punched in an overlay); not inverted, children are clipped to the stencil's bounds, or,
// clipping per polygon, to the union of each polygon's bounding rectangle.
#pragma once

#include "engine/Node.h"

namespace engine {

class ClippingNode : public Node {
  public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;
    /// The stencil is retained, not added as a child; its DrawNode polygons are used.
    void setStencil(Node* stencil);
    Node* getStencil() const { return stencil_; }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    /// Not inverted: the children are drawn once inside each stencil polygon's bounding rectangle,
    /// so they show in the union of those rectangles (which must not overlap, or what lies in two
    /// of them is drawn twice). Off: one rectangle around the whole stencil.
    void setClipPerPolygon(bool on) { perPolygon_ = on; }
    bool isClipPerPolygon() const { return perPolygon_; }
    void setAlphaThreshold(float t) { alphaThreshold_ = t; }
    float getAlphaThreshold() const { return alphaThreshold_; }
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const DrawContext& parent) override;
    /// Not summed up: a cache never holds it.
    void summarizeDraw(DrawSummary& summary, const DrawContext&) override { summary.cacheable = false; }

  private:
    Node* stencil_ = nullptr;
    bool inverted_ = false;
    bool perPolygon_ = false;
    float alphaThreshold_ = 1;
};

} // namespace engine
