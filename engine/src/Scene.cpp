/*
 * Creates scenes and layers that take the Director's window size, and a colour layer drawn as one
 * untextured rectangle. The size is read once when a node is initialised, so the Director must
 * already know it, and these methods do not follow later changes. The colour layer keeps its
 * colour and alpha in the node's colour and opacity, and draws with the values handed down in the
 * context.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getWinSize();
    return create(color, s.width, s.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (!l->initWithColor(color, width, height)) {
        delete l;
        return nullptr;
    }
    l->autorelease();
    return l;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    Layer::init();
    // This must follow Layer::init, which sets the window size and would overwrite the requested
    // one.
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || ctx.opacity == 0) return;
    const Size& s = contentSize_;
    Color4B c(ctx.color, ctx.opacity);
    Vertex v[4] = {{ctx.transform.apply({0, 0}), c, {0, 0}},
                   {ctx.transform.apply({s.width, 0}), c, {1, 0}},
                   {ctx.transform.apply({s.width, s.height}), c, {1, 1}},
                   {ctx.transform.apply({0, s.height}), c, {0, 1}}};
    // The two triangles share the diagonal from corner 0 to corner 2.
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    renderer->drawTriangles(nullptr, v, 4, idx, 6);
}

} // namespace engine
