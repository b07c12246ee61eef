// The concrete widgets: Button, ImageView, Text, TextAtlas, LoadingBar, Layout (panel) and
// ScrollView.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
class LabelAtlas;
}

namespace engine::ui {

/// Three looks: normal, pressed (while held inside), disabled. A missing pressed image falls
/// back to the normal one, scaled slightly.
class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    void setBright(bool bright) override;
    /// Scale applied while pressed when there is no pressed image.
    void setZoomScale(float s) { zoomScale_ = s; }
    /// The look currently shown (0 normal, 1 pressed, 2 disabled).
    int getShownLook() const { return shown_; }
    Sprite* getRendererNormal() const { return looks_[0]; }

protected:
    void onPressStateChanged() override;
    void updateLook();
    Sprite* looks_[3] = {nullptr, nullptr, nullptr};
    Label* title_ = nullptr;
    std::string titleText_;
    float titleFontSize_ = 24;
    Color3B titleColor_;
    float zoomScale_ = 0.1f;
    int shown_ = 0;
};

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool init() override;
    /// Returns false (the old image stays) when the image or frame cannot be found.
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    Sprite* getVirtualRenderer() const { return sprite_; }

private:
    Sprite* sprite_ = nullptr;
};

/// TTF text.
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& font, float size);
    bool init() override;
    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setFontName(const std::string& font);
    void setTextColor(const Color4B& color);
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment align);
    Label* getVirtualRenderer() const { return label_; }

private:
    void relayout();
    Label* label_ = nullptr;
    std::string font_;
};

/// Digits (or any characters) from a character-map image.
class TextAtlas : public Widget {
public:
    static TextAtlas* create();
    static TextAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startChar);
    bool init() override;
    void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startChar);
    void setString(const std::string& text);
    const std::string& getString() const;

private:
    LabelAtlas* atlas_ = nullptr;
    std::string text_;
};

class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    bool init() override;
    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    /// 0..100, clamped.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    /// LEFT: fills from the left.
    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }

private:
    void updateBar();
    Sprite* sprite_ = nullptr;
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
};

/// A panel: a widget with an optional background colour or image that holds other widgets.
class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;
    void setBackGroundColor(const Color3B& color, uint8_t opacity = 255);
    void setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingChildren() const override { return clipping_; }
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    void visit(Renderer* renderer, const DrawContext& parent) override;
    void setContentSize(const Size& s) override;

private:
    bool hasColor_ = false;
    Color4B bgColor_;
    Sprite* bgImage_ = nullptr;
    bool clipping_ = false;
};

/// A vertical scroll view: children go into an inner container that drags with the touch and
/// keeps going after release, slowing to rest, within the container's bounds.
class ScrollView : public Layout {
public:
    enum class Direction { VERTICAL, HORIZONTAL, BOTH };
    static ScrollView* create();
    bool init() override;
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return inner_; }
    /// Adds to the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    /// 0 = top of the container shown, 100 = bottom shown.
    void jumpToPercentVertical(float percent);
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    /// Current vertical percent (0 top .. 100 bottom).
    float getScrolledPercentVertical() const;
    bool isScrolling() const { return autoScrolling_ || dragging_ || velocity_ != 0; }
    void setBounceEnabled(bool on) { bounce_ = on; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    void update(float dt) override;
    void onEnter() override;

protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

private:
    float minInnerY() const;
    void setInnerY(float y);
    Layout* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool dragging_ = false;
    bool autoScrolling_ = false;
    float autoFrom_ = 0, autoTo_ = 0, autoTime_ = 0, autoElapsed_ = 0;
    bool autoAttenuated_ = false;
    float velocity_ = 0;
    float lastMoveDy_ = 0, lastMoveDt_ = 0, sinceMove_ = 0;
    bool bounce_ = false, inertia_ = true;
};

} // namespace engine::ui
