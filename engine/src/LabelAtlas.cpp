#include "engine/LabelAtlas.h"

#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startChar) {
    Texture2D* t = TextureCache::getInstance()->addImage(charMapFile);
    if (!t || itemWidth <= 0 || itemHeight <= 0) {
        log("LabelAtlas: [%s] cannot create the label", charMapFile.c_str());
        return nullptr;
    }
    auto* l = new LabelAtlas();
    l->texture_ = t;
    t->retain();
    l->itemWidth_ = itemWidth;
    l->itemHeight_ = itemHeight;
    l->startChar_ = startChar;
    l->anchorPoint_ = Vec2(0, 0);
    l->setString(text);
    l->autorelease();
    return l;
}

LabelAtlas::~LabelAtlas() {
    if (texture_) texture_->release();
}

void LabelAtlas::setString(const std::string& text) {
    text_ = text;
    setContentSize(Size(float(itemWidth_) * float(text.size()), float(itemHeight_)));
}

void LabelAtlas::draw(Renderer* renderer, const DrawContext& ctx) {
    if (!renderer || text_.empty() || ctx.opacity == 0) return;
    const int tw = texture_->getPixelsWide(), th = texture_->getPixelsHigh();
    const int perRow = tw / itemWidth_;
    const int rows = th / itemHeight_;
    if (perRow <= 0 || rows <= 0) return;
    vertices_.clear();
    indices_.clear();
    Color4B c(ctx.color, ctx.opacity);
    for (size_t i = 0; i < text_.size(); ++i) {
        int index = int(static_cast<unsigned char>(text_[i])) - startChar_;
        if (index < 0 || index >= perRow * rows) continue; // characters the map lacks stay blank
        float sx = float((index % perRow) * itemWidth_), sy = float((index / perRow) * itemHeight_);
        float u0 = sx / float(tw), u1 = (sx + float(itemWidth_)) / float(tw);
        float v0 = sy / float(th), v1 = (sy + float(itemHeight_)) / float(th);
        float x0 = float(i) * float(itemWidth_), x1 = x0 + float(itemWidth_), h = float(itemHeight_);
        int base = int(vertices_.size());
        vertices_.push_back({ctx.transform.apply({x0, 0}), c, {u0, v1}});
        vertices_.push_back({ctx.transform.apply({x1, 0}), c, {u1, v1}});
        vertices_.push_back({ctx.transform.apply({x1, h}), c, {u1, v0}});
        vertices_.push_back({ctx.transform.apply({x0, h}), c, {u0, v0}});
        for (int k : {0, 1, 2, 0, 2, 3})
            indices_.push_back(base + k);
    }
    if (!indices_.empty())
        renderer->drawTriangles(texture_, vertices_.data(), int(vertices_.size()), indices_.data(),
                                int(indices_.size()));
}

} // namespace engine
