// One level on the world map: an egg with the level number and three small stars. It shows
// passed, current, not yet reached and locked, carries the touch handler the map gives it, and
// plays the reward after a level: the won stars light one by one, and on a first pass the egg
// shakes, breaks into its passed look and the map scrolls on.
#pragma once

#include <string>

#include "engine/ui/Widgets.h"

namespace engine {
class Sprite;
}

class CheckPoint : public engine::ui::Layout {
  public:
    /// The node's size; the egg's and the stars' places on it.
    static constexpr float kWidth = 80, kHeight = 100;
    static constexpr float kEggX = 40, kEggY = 60;
    /// Tags on the node and on the egg.
    static constexpr int kLockTag = 9, kEggEffectTag = 8, kGlowTag = 1;
    static constexpr int kLockZ = 9, kStarZ = 2;
    /// Name prefix; the level id follows in decimal.
    static constexpr const char* kNamePrefix = "btCheckPoint_";
    static constexpr const char* kDigitStrip = "UItex/main/dituShuzi.png";
    static constexpr const char* kLockImage = "UItex/main/lock.png";
    static constexpr const char* kGlowImage = "UItex/common/checkPointShining.png";
    static constexpr const char* kEggEffectSheet = "UItex/main/egg_effect.plist";
    /// Seconds: star pop, delay to the next star, egg shake; the shake's strength in points.
    static constexpr float kStarGrowTime = 0.1f, kNextStarDelay = 0.2f, kGlowFadeTime = 0.2f;
    static constexpr float kStarPopScale = 1.17f;
    static constexpr float kShakeTime = 1.0f, kShakeStrength = 10;
    static constexpr float kEggEffectFrameTime = 0.1f;

    /// A node for level `id`; null when the widget cannot be set up.
    static CheckPoint* create(int id, int stars, const std::string& normal, const std::string& pressed,
                              const std::string& disabled, TextureResType type);
    static std::string nameFor(int id) { return kNamePrefix + std::to_string(id); }

    /// 0 to 3: a passed node with that many gold stars; 0 hides the stars.
    void setStars(int n);
    /// The current level: the painted egg with its looping glow, touchable.
    void setNowPass();
    /// A region start: the lock, and touches open the unlock window.
    void lockPoint();
    /// The node after the last level: the lock, and a release opens the end-of-map notice.
    void lockUnknow();
    /// The unlock window's badge has played: the lock goes; the next level becomes selectable.
    void UnlockPoint(int id);

    /// The reward sequence: stars first..last light in turn; on a first pass the egg breaks.
    void ShiningStar(int first, int last, bool firstPass);
    void ShiningDone(int first, int last, bool firstPass);
    void shiningCall(engine::Node* pop, int star, bool firstPass);
    void SmashEgg();

    bool isLocked() const { return locked; }
    engine::ui::Button* getEggButton() const { return eggButton; }
    engine::Sprite* getStar(int i) const;
    engine::Sprite* getEggEffect() const { return eggEffect; }
    /// The egg look's image name ("egg_pass.png", "egg_now.png", ...).
    const std::string& getEggImage() const { return eggImage; }

  private:
    CheckPoint() = default;
    bool setUp(int id, int stars, const std::string& normal, const std::string& pressed,
               const std::string& disabled, TextureResType type);
    void addLock();
    void setEggImage(const std::string& image);

    engine::ui::Button* eggButton = nullptr;
    engine::Sprite* star1 = nullptr;
    engine::Sprite* star2 = nullptr;
    engine::Sprite* star3 = nullptr;
    engine::ui::TextAtlas* numberLabel = nullptr;
    engine::Sprite* eggEffect = nullptr;
    bool locked = false;
    std::string eggImage;
    TextureResType resType = TextureResType::PLIST;
};
