// Helpers shared by the widget sources: image lookup for the two resource types, world-space
// rectangles, and the view rectangle of the scroll view being drawn (for culling).
#pragma once

#include <string>

#include "engine/Types.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
class SpriteFrame;
class Texture2D;
} // namespace engine

namespace engine::ui::detail {

/// The texture and rectangle of an image file or a cached sprite frame; false (and a log line
/// naming `who`, the file and the resource type) when there is no such image.
bool findImage(const std::string& file, Widget::TextureResType type, const char* who, Texture2D*& texture,
               Rect& rect);
/// A sprite showing the image, anchored at its bottom-left corner; null (and a log line) when
/// there is no such image.
Sprite* makeImageSprite(const std::string& file, Widget::TextureResType type, const char* who);
/// Gives `sprite` the image; false (and a log line) when there is none, the sprite unchanged.
bool setSpriteImage(Sprite* sprite, const std::string& file, Widget::TextureResType type, const char* who);

/// The axis-aligned hull of a rectangle of size `s` at the origin, under `t`.
Rect hull(const AffineTransform& t, const Size& s);
Rect intersection(const Rect& a, const Rect& b);

/// While a scroll view draws its content, the world rectangle it shows (intersected with any
/// enclosing one); leaf images and texts wholly outside it are skipped.
struct CullScope {
    explicit CullScope(const Rect& worldRect);
    /// `replace`: the rectangle takes the place of the enclosing one (which it must hold).
    CullScope(const Rect& worldRect, bool replace);
    ~CullScope();
    CullScope(const CullScope&) = delete;
    CullScope& operator=(const CullScope&) = delete;

  private:
    bool hadRect_;
    Rect saved_;
};
/// Null when nothing culls.
const Rect* activeCullRect();
/// Whether a child may be skipped: it is an image or text with no children of its own and its
/// rectangle, under `childToWorld`, lies wholly outside the active cull rect.
bool isCulled(Node* child, const AffineTransform& parentToWorld);

} // namespace engine::ui::detail
