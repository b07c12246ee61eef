// Clips its children by a stencil. Inverted, only what lies outside the stencil's polygons shows
// (holes punched in an overlay); not inverted, children are clipped to the stencil's bounds.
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
    float alphaThreshold_ = 1;
};

} // namespace engine
