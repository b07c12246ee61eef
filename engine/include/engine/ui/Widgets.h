// The concrete widgets: Button, ImageView, Text, TextAtlas, LoadingBar, Layout (panel) and
// ScrollView.
#pragma once

#include <string>

#include "engine/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
class Sprite;
class LabelAtlas;
} // namespace engine

namespace engine::ui {

/// Three looks: normal, pressed (while held inside), disabled (when not bright). A missing
/// pressed image falls back to the normal one, scaled up by the zoom scale; a missing disabled
/// image falls back to the normal one. The button's size is its normal image's.
class Button : public Widget {
  public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;
    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      TextureResType type = TextureResType::LOCAL);
    /// Each returns false (and logs, keeping the old look) when the image or frame cannot be
    /// found; an empty name removes the look.
    bool loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    /// A TTF label centred on the button (the default font unless one is set).
    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontSize(float size);
    float getTitleFontSize() const { return titleFontSize_; }
    void setTitleFontName(const std::string& font);
    void setTitleColor(const Color3B& color);
    const Color3B& getTitleColor() const { return titleColor_; }
    /// Null until a title is set, or when no font could be loaded.
    Label* getTitleRenderer() const { return title_; }
    void setBright(bool bright) override;
    /// Extra scale while pressed when there is no pressed image (0.1 = 110 %).
    void setZoomScale(float s) { zoomScale_ = s; }
    float getZoomScale() const { return zoomScale_; }
    /// The state whose look is shown (0 normal, 1 pressed, 2 disabled).
    int getShownLook() const { return shown_; }
    Sprite* getRendererNormal() const { return looks_[0]; }
    Sprite* getRendererClicked() const { return looks_[1]; }
    Sprite* getRendererDisabled() const { return looks_[2]; }
    void setContentSize(const Size& s) override;

  protected:
    void onPressStateChanged() override;
    bool loadLook(int which, const std::string& file, TextureResType type);
    void updateLook();
    void relayoutTitle();
    Sprite* looks_[3] = {nullptr, nullptr, nullptr};
    Label* title_ = nullptr;
    std::string titleText_;
    std::string titleFont_;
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
    /// Null when no font could be loaded (the text is kept and the widget keeps its size).
    Label* getVirtualRenderer() const { return label_; }

  private:
    void relayout();
    Label* label_ = nullptr;
    std::string text_;
    std::string font_;
    float fontSize_ = 24;
    Color4B color_ = Color4B::WHITE;
    Size area_;
    TextHAlignment align_ = TextHAlignment::LEFT;
    bool fontFailed_ = false; // no font for font_: do not retry (and log) on every change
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
    /// Null when the character map could not be loaded (the text is kept).
    LabelAtlas* getVirtualRenderer() const { return atlas_; }

  private:
    void relayout();
    LabelAtlas* atlas_ = nullptr;
    std::string text_;
    int itemWidth_ = 0, itemHeight_ = 0;
};

class LoadingBar : public Widget {
  public:
    enum class Direction { LEFT, RIGHT };
    static LoadingBar* create();
    static LoadingBar* create(const std::string& file, float percent = 0);
    bool init() override;
    /// Returns false (the old image stays) when the image or frame cannot be found.
    bool loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    /// 0..100, clamped.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    /// LEFT: fills from the left; RIGHT: from the right.
    void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    /// Shows the filled part of the image only: its texture rectangle is cut to the percent.
    Sprite* getVirtualRenderer() const { return sprite_; }

  private:
    void updateBar();
    Sprite* sprite_ = nullptr;
    Rect fullRect_; // the whole image in its texture
    float percent_ = 100;
    Direction direction_ = Direction::LEFT;
};

/// A panel: a widget with an optional background colour or image (stretched to the panel) that
/// holds other widgets, optionally clipping them to its rectangle.
class Layout : public Widget {
  public:
    static Layout* create();
    bool init() override;
    void setBackGroundColor(const Color3B& color, uint8_t opacity = 255);
    void removeBackGroundColor() { hasColor_ = false; }
    bool hasBackGroundColor() const { return hasColor_; }
    const Color4B& getBackGroundColor() const { return bgColor_; }
    /// Returns false (and keeps the old image) when the image or frame cannot be found.
    bool setBackGroundImage(const std::string& file, TextureResType type = TextureResType::LOCAL);
    Sprite* getBackGroundImage() const { return bgImage_; }
    void setClippingEnabled(bool on) { clipping_ = on; }
    bool isClippingEnabled() const { return clipping_; }
    bool isClippingChildren() const override { return clipping_; }
    void draw(Renderer* renderer, const DrawContext& ctx) override;
    void visit(Renderer* renderer, const DrawContext& parent) override;
    void setContentSize(const Size& s) override;
    /// A tall scrolled picture (a map): the children up to `lastPagedZOrder`, and the panel's own
    /// background, are drawn as a grid of `pageSize` pages from the panel's corner, which the
    /// renderer may keep as pictures while the panel moves (see Renderer::beginPages). Their
    /// first children must cover every page with opaque pictures (the tiles). While the renderer
    /// keeps its pages, the children of every page that shows are drawn whole. A zero
    /// size turns paging off.
    void setPages(const Size& pageSize, int lastPagedZOrder);
    const Size& getPageSize() const { return pageSize_; }

  private:
    void fitBackGroundImage();
    /// The world rectangle of the pages that meet `worldRect`.
    Rect pagesMeeting(const AffineTransform& toWorld, const Rect& worldRect) const;
    Size pageSize_;
    int lastPagedZOrder_ = 0;
    bool hasColor_ = false;
    Color4B bgColor_;
    Sprite* bgImage_ = nullptr;
    bool clipping_ = false;
};

/// A scroll view (vertical by default): children go into an inner container that drags with the
/// touch, keeps going after release and slows to rest, within the container's bounds. A drag that
/// begins on a widget inside (a button) takes the touch away from it once the finger has moved
/// more than DRAG_THRESHOLD points. Images and texts wholly outside the view are not drawn.
class ScrollView : public Layout {
  public:
    enum class Direction { VERTICAL, HORIZONTAL, BOTH };
    /// Design points a finger may move before a press turns into a drag.
    static constexpr float DRAG_THRESHOLD = 12;
    /// Inertia: the speed decays by e^(-DECELERATION t) (t in seconds) until below MIN_SPEED.
    static constexpr float DECELERATION = 3.0f;
    static constexpr float MIN_SPEED = 8.0f;    ///< design points per second
    static constexpr float MAX_SPEED = 6000.0f; ///< design points per second
    /// Moves within this many seconds before the release set the throw speed.
    static constexpr float VELOCITY_WINDOW = 0.1f;

    static ScrollView* create();
    bool init() override;
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    /// Never smaller than the view; the top edge of the content stays where it was.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    Layout* getInnerContainer() const { return inner_; }
    /// Adds to the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    /// 0 = top of the container shown, 100 = bottom shown. Stops any scrolling in progress.
    void jumpToPercentVertical(float percent);
    /// Scrolls there over `seconds` (at constant speed, or slowing down when attenuated).
    void scrollToPercentVertical(float percent, float seconds, bool attenuated);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }
    /// Current vertical percent (0 top .. 100 bottom).
    float getScrolledPercentVertical() const;
    bool isScrolling() const { return autoScrolling_ || dragging_ || velocity_ != Vec2::ZERO; }
    bool isDragging() const { return dragging_; }
    /// Stops an automatic scroll and the inertia; the content stays where it is.
    void stopScrolling();
    /// With bounce the content can be pulled past its ends and springs back.
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    bool isInertiaScrollEnabled() const { return inertia_; }
    void setContentSize(const Size& s) override;
    /// Children of the inner container are removed from there.
    void removeChild(Node* child, bool cleanup = true) override;
    /// Children live in the inner container: these look there (and then at the view itself).
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void update(float dt) override;
    void onEnter() override;

  protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

  private:
    void dragBegan(Touch* touch);
    /// True when the touch is (now) a drag.
    bool dragMoved(Touch* touch);
    void dragEnded(bool fling);
    Vec2 releaseVelocity() const;
    Vec2 clampToBounds(const Vec2& p) const;
    float minInnerY() const;
    float minInnerX() const;
    /// Moves the container along the scroll direction only.
    void setInnerPosition(const Vec2& p);
    void startAutoScroll(const Vec2& to, float seconds, bool attenuated);
    void recordSample();

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool tracking_ = false; // a touch on the view or on a widget inside is down
    int trackedId_ = -1;
    Vec2 trackStart_;
    bool dragging_ = false;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    double autoTime_ = 0, autoElapsed_ = 0;
    bool autoAttenuated_ = false;
    Vec2 velocity_;
    double clock_ = 0; // seconds of update() since creation
    struct Sample {
        double time;
        Vec2 pos;
    };
    static constexpr int SAMPLES = 8;
    Sample samples_[SAMPLES] = {};
    int sampleCount_ = 0, sampleNext_ = 0;
    bool bounce_ = false, inertia_ = true;
};

} // namespace engine::ui
