/*
 * Turns image names into a texture and a rectangle, builds or updates sprites from them, and
 * decides which leaf children can be left undrawn. The sprite helpers both go through findImage,
 * so the two resource types and their log lines are handled in one place. Culling rests on one
 * shared rectangle and a flag: a CullScope narrows or replaces it and puts the former state back
 * when destroyed, so scopes have to end in the reverse order of their creation. In between,
 * isCulled compares a child's padded world bounds with that rectangle.
 */
#include "UiInternal.h"

#include <algorithm>
#include <typeinfo>

#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widgets.h"

namespace engine::ui::detail {

bool findImage(const std::string& file, Widget::TextureResType type, const char* who, Texture2D*& texture,
               Rect& rect) {
    texture = nullptr;
    // An empty name fails without a log line. On failure the texture is null and the rectangle is
    // left as the caller had it.
    if (file.empty()) return false;
    if (type == Widget::TextureResType::PLIST) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
        if (!f || !f->getTexture()) {
            log("%s: no sprite frame named [%s]", who, file.c_str());
            return false;
        }
        texture = f->getTexture();
        rect = f->getRect();
        return true;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) {
        log("%s: [%s] image not found or not readable", who, file.c_str());
        return false;
    }
    texture = t;
    rect = Rect(Vec2(), t->getContentSize());
    return true;
}

Sprite* makeImageSprite(const std::string& file, Widget::TextureResType type, const char* who) {
    Texture2D* t = nullptr;
    Rect r;
    if (!findImage(file, type, who, t, r)) return nullptr;
    Sprite* s = Sprite::createWithTexture(t, r);
    if (s) s->setAnchorPoint(Vec2(0, 0));
    return s;
}

bool setSpriteImage(Sprite* sprite, const std::string& file, Widget::TextureResType type, const char* who) {
    Texture2D* t = nullptr;
    Rect r;
    if (!sprite || !findImage(file, type, who, t, r)) return false;
    sprite->setTexture(t);
    // Frames of one sheet can share a texture, so the rectangle has to be set as well to change
    // the picture.
    sprite->setTextureRect(r);
    return true;
}

Rect hull(const AffineTransform& t, const Size& s) {
    return transformedBounds(t, s);
}

Rect intersection(const Rect& a, const Rect& b) {
    float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    // Spans 0 to 100 and 80 to 200 give x 80 and width 20. For 0 to 50 and 80 to 200 the width
    // would be -30 and becomes 0.
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

namespace {
bool g_hasCull = false;
Rect g_cull;
} // namespace

CullScope::CullScope(const Rect& worldRect) : hadRect_(g_hasCull), saved_(g_cull) {
    g_cull = g_hasCull ? intersection(g_cull, worldRect) : worldRect;
    g_hasCull = true;
}

// The delegated constructor saves the enclosing state first, so the destructor restores it even
// after a replacement.
CullScope::CullScope(const Rect& worldRect, bool replace) : CullScope(worldRect) {
    if (replace) g_cull = worldRect;
}

CullScope::~CullScope() {
    g_hasCull = hadRect_;
    g_cull = saved_;
}

const Rect* activeCullRect() {
    return g_hasCull ? &g_cull : nullptr;
}

bool isCulled(Node* child, const AffineTransform& parentToWorld) {
    // A node with children is kept, because its children may reach outside its own rectangle.
    if (!g_hasCull || child->getChildrenCount() != 0) return false;
    // Only leaf types known to draw inside their own rectangle (exact types: a subclass may draw
    // more). A pressed button's zoom goes a little outside; the margin covers it.
    const std::type_info& t = typeid(*child);
    bool known = t == typeid(Sprite) || t == typeid(Label) || t == typeid(LabelAtlas) ||
                 t == typeid(ImageView) || t == typeid(Button) || t == typeid(Text) ||
                 t == typeid(TextAtlas) || t == typeid(LoadingBar);
    if (!known) return false;
    Rect r = hull(parentToWorld.concat(child->getNodeToParentTransform()), child->getContentSize());
    // A 100 by 40 child gets a margin of 17 on the left and right and 8 above and below.
    float mx = r.size.width * 0.15f + 2, my = r.size.height * 0.15f + 2;
    Rect padded(r.origin.x - mx, r.origin.y - my, r.size.width + 2 * mx, r.size.height + 2 * my);
    return !padded.intersectsRect(g_cull);
}

} // namespace engine::ui::detail
