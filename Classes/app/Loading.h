// The first scene: the logo, then the sheets loaded in the background under a progress bar, then
// a pulsing button that enters the world map. Preloads the music and the effects.
#pragma once

#include <memory>
#include <string>

#include "engine/Scene.h"

namespace engine {
class Event;
class ProgressTimer;
class Sprite;
class Texture2D;
class Touch;
enum class KeyCode : int;
} // namespace engine

class Loading : public engine::Layer {
  public:
    static constexpr int kSheetCount = 10;
    /// The sheets in loading order: image and frame list ("0" = none).
    struct Sheet {
        const char* image;
        const char* plist;
    };
    static const Sheet kSheets[kSheetCount];
    /// The pictures of the scene itself: logo (PNG, then JPEG), background, track, bar, button.
    static constexpr const char* kImages[] = {
        "UItex/Loading/logo.png",        "UItex/Loading/logo.jpg",           "UItex/Loading/loadbg.jpg",
        "UItex/Loading/sliderTrack.png", "UItex/Loading/sliderProgress.png", "UItex/Loading/entergame.png"};
    static constexpr int kLoadingImageCount = 3;
    /// Logo: fade in, hold, fade out, seconds; then phase 2 is polled every kPollInterval.
    static constexpr float kLogoFadeIn = 1.0f;
    static constexpr float kLogoHold = 1.0f;
    static constexpr float kLogoFadeOut = 0.8f;
    static constexpr float kPollInterval = 0.01f;

    /// A new scene holding a Loading layer.
    static engine::Scene* scene();
    static Loading* create();
    bool init() override;
    ~Loading() override;

    void loadLogo();
    void logoUpdate(float dt);
    void logoCall(engine::Node* node);
    void loadingImgCallBack(engine::Texture2D* texture);
    void imgCallBack(engine::Texture2D* texture, const std::string& name);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onEnterGame(engine::Touch* touch, engine::Event* event);
    void onKeyReleased(engine::KeyCode key, engine::Event* event);

    engine::ProgressTimer* getProgressBar() const { return progressBar; }
    engine::Sprite* getEnterButton() const { return enterButton; }
    engine::Sprite* getLogo() const { return logo; }
    float getLoadedSheets() const { return loadedSheets; }
    int getTotalSheets() const { return totalSheets; }

  private:
    engine::ProgressTimer* progressBar = nullptr;
    engine::Sprite* sliderTrack = nullptr;
    engine::Sprite* enterButton = nullptr;
    float loadedSheets = 0;
    int loadedImages = 0;
    engine::Sprite* logo = nullptr;
    int totalSheets = 0;
    // Async loads may complete after the layer is gone; their callbacks check this first.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
