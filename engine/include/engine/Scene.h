// Scenes and layers: full-screen roots. Their position is their bottom-left corner.
#pragma once

#include "engine/Node.h"

namespace engine {

class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;
};

class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;
};

/// A layer filled with one colour.
class LayerColor : public Layer {
  public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const DrawContext& ctx) override;
};

} // namespace engine
