// A textured rectangle: from an image file, a rectangle of a texture or a sprite frame. Its
// content size is the frame's size; the frame or texture can change later.
#pragma once

#include <string>

#include "engine/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
  public:
    /// A sprite with no texture (draws nothing).
    static Sprite* create();
    /// Null (and a log line with the path) when the image is missing or cannot be decoded.
    static Sprite* create(const std::string& imageFile);
    static Sprite* create(const std::string& imageFile, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    /// Null (and a log line) when the frame cache has no such frame.
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setSpriteFrame(SpriteFrame* frame);
    /// Returns false (and keeps the old frame) when the cache has no such frame.
    bool setSpriteFrame(const std::string& frameName);
    /// The frame shown (made on demand for a plain texture).
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;
    /// Shows the whole image; returns false when it cannot be loaded.
    bool setTexture(const std::string& imageFile);
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_; }
    /// Pixels of the texture, y down from the top; sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    /// Adds colour instead of blending over (glows).
    void setAdditive(bool on) { additive_ = on; }
    bool isAdditive() const { return additive_; }

    void draw(Renderer* renderer, const DrawContext& ctx) override;
    void summarizeDraw(DrawSummary& summary, const DrawContext& ctx) override;

  protected:
    Texture2D* texture_ = nullptr;
    SpriteFrame* frame_ = nullptr;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    bool additive_ = false;
};

} // namespace engine
