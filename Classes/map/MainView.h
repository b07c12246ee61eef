// The world map: a tall scrolled picture of 13 tiles with the 90 level nodes on a winding path,
// plus one locked node for the levels still to come. Built afresh from the player record every
// time the game comes back here; then it plays the after-level sequence (new stars, the egg
// breaking, the scroll on to the next level, free gifts, region unlocks, the next start window).
// Also the map's HUD (hearts with their clock, gold, stars, store and settings) and the animal
// collection with its cards. Depends on the window base, the window manager and the player record.
#pragma once

#include <functional>

#include <map>
#include <string>
#include <vector>

#include "data/DesignSize.h"
#include "data/SysMap.h"
#include "engine/Events.h"
#include "engine/Types.h"
#include "windows/BaseUI.h"

namespace engine {
class Scene;
class Sprite;
class SpriteFrame;
namespace ui {
class ScrollView;
class Widget;
} // namespace ui
} // namespace engine
class CheckPoint;

class MainView : public BaseUI {
  public:
    /// Playable levels; one more node follows them.
    static constexpr int kLevelCount = SysMap::kLevelCount;
    /// Levels per page; a page is two background tiles high.
    static constexpr int kPageSize = 15;
    static constexpr float kPageHeight = kDesignHeight;
    /// Nodes stand this much lower than the table position getCheckPointPos gives.
    static constexpr float kNodeDrop = 15;
    /// Background tiles (two per page, one on top) and their size.
    static constexpr int kTileCount = (kLevelCount / kPageSize) * 2 + 1;
    static constexpr float kTileWidth = kDesignWidth, kTileHeight = kDesignHeight / 2;
    /// Tags: the scene, the layout's root.
    static constexpr int kSceneTag = 1;
    static constexpr int kLayoutTag = 27;
    /// Z-orders in the scrolled container.
    static constexpr int kTileZ = -1, kNodeZ = 0, kAnimalZ = 1, kGuideZ = 3, kFocusZ = 5;
    /// Seconds: the scroll to the next level, the pause before the next-level step, the marker's move.
    static constexpr float kScrollTime = 1.0f;
    static constexpr float kNextStepDelay = 0.3f;
    static constexpr float kFocusMoveTime = 0.5f;
    /// Seconds between two ticks of the hearts clock.
    static constexpr float kClockTick = 1.0f;
    /// Mouse wheel: design points per notch; Page Up / Down: a fraction of the screen height.
    static constexpr float kWheelStep = 120;
    static constexpr float kPageKeyFraction = 0.8f;
    static constexpr float kKeyScrollTime = 0.25f, kWheelScrollTime = 0.12f;
    /// The keys' ring round an egg: radius and width in points, its segments, its z-order.
    static constexpr float kEggRingRadius = 52, kEggRingWidth = 5;
    static constexpr int kEggRingSegments = 40, kEggRingZ = 50;
    /// Animals: the tag base and a tap's allowed slide in design points.
    static constexpr int kAnimalTagBase = 1000;
    static constexpr float kAnimalTapSlop = 20;

    /// A new scene (tag 1) holding a new map view, which becomes Global::mainView. Auto-released.
    /// `fromLevel` is the level the player comes back from (0: none, the last chosen one counts).
    static engine::Scene* scene(int fromLevel = 0);
    /// Null when the layout "MapView" cannot be built.
    static MainView* create();
    /// Tells the window manager how to build the map's own windows (the unlock window and the
    /// end-of-map notice); the application does it at start, every map view again.
    static void registerWindows();
    bool init() override;
    ~MainView() override;
    /// Builds the nodes and animals, jumps to the current level and starts the after-level sequence.
    void onEnter() override;
    void onExit() override;
    /// A new screen shape: the HUD goes back to the edges of the new visible area.
    void onScreenShape() override;

    // ---- geometry
    /// The node table position of a level (container space, bottom-left origin), before the drop.
    static engine::Vec2 getCheckPointPos(int id);
    /// The scroll percentage (0 top, 100 bottom) that centres node id, or shows the bottom of the
    /// map for nodes lower than half a screen. A missing node counts as standing at y = 0.
    float fromMapIdToPer(int id) const;
    /// The background image of tile i (0 is the bottom).
    static std::string tileImage(int i);

    // ---- the after-level sequence
    /// Scrolls on from level id to id + 1 and moves the marker; the next-level step follows.
    void ScrollAction(int id);
    /// A 1-second scroll at constant speed towards level id + 1.
    void ScrollFunc(int id);
    /// Selects the next level, hands out the free gifts on reaching 11 and 12, and opens what follows.
    void ScrollActionDone(int);
    /// Puts the current-level marker above node id.
    void focus(int id);
    /// Lights stars first..last on node id (and breaks its egg on a first pass).
    void shinningStar(int first, int last, int id, bool firstPass);
    /// The new-player pointer at level 1 (only on a record without stars).
    void NewbieGuide();

    // ---- touch handlers of the nodes
    /// Playable nodes: press feedback, and the start window on release inside.
    void PopStartGameViewCallBack(engine::Ref* sender, TouchEventType type);
    /// Locked region starts: the unlock window as soon as they are touched.
    void PopUnlockWin(engine::Ref* sender, TouchEventType type);
    /// The node after the last level: the end-of-map notice on release.
    void PopUnknow(engine::Ref* sender, TouchEventType type);

    // ---- HUD
    /// Rebuilds the hearts, gold and star numbers and the clock; (re)starts or stops the tick.
    void initUserData();
    /// The countdown to the next heart, or the full label.
    void initClock();
    /// One second of the countdown; at 00:00 it asks the player record's refill.
    void updateHeart(float dt);
    /// Show the countdown's minutes or seconds (two digits) and keep them for the next tick.
    void setMinute(int m);
    void setSecond(int s);

    // ---- animals
    bool animalTouchBegan(engine::Touch* touch, engine::Event* event);
    void animalTouchMoved(engine::Touch* touch, engine::Event* event);
    void animalTouchEnd(engine::Touch* touch, engine::Event* event);
    /// Builds and shows the card of animal i; returns the card (tag 998 on the view). `reveal`:
    /// the card of a newly hatched animal, headed "You found <name>!".
    engine::Node* PopAnimals(int i, bool reveal);
    /// The egg of level i hatched: its animal's card shows (headed "You found <name>!") until a
    /// tap or kRevealHold seconds, then the animal flies to its place on the map, where it stays;
    /// `onDone` runs when it has landed (at once when there is no such animal).
    void revealAnimal(int i, const std::function<void()>& onDone);
    /// Seconds a hatched animal's card stays without a tap.
    static constexpr float kRevealHold = 1.5f;
    /// The tap that closes the card of the animal with `tag`.
    void onTouchAnimal(engine::Touch* touch, engine::Event* event, int tag);
    void layerCall(engine::Node* card, int i);
    void animalCall(engine::Node* copy, int i);

    // ---- desktop scrolling
    /// Scrolls the map by `dy` design points (positive shows what lies above) over `seconds`.
    void scrollBy(float dy, float seconds);
    /// True while a window or an animal's card lies over the map (it then ignores wheel and keys).
    bool isCovered() const;

    // ---- keys: the arrows move a ring between the eggs that can be played (the first key rings
    // the newest), the map follows it, Enter opens the ringed egg's level (the newest's when no
    // egg is ringed yet)
    /// Moves the ring `step` levels on (negative: back) among the levels that can be played.
    void moveEggFocus(int step);
    /// Opens the start window of the ringed level, as a tap on its egg would.
    void openFocusedEgg();
    /// The ringed level, or 0 while there is no ring.
    int getEggFocus() const { return eggFocus; }

    // ---- lookups (null when missing)
    engine::ui::ScrollView* getMapScroll() const { return mapScroll; }
    engine::ui::Widget* getContainer() const { return container; }
    CheckPoint* getCheckPoint(int id) const;
    engine::Sprite* getFocusMarker() const { return focusMarker; }
    engine::Sprite* getGuideTip() const { return guideTip; }
    bool isPointPressed() const { return pointPressed; }
    const std::vector<engine::SpriteFrame*>& getAnimalFrames() const { return animalFrames; }
    std::string getAnimalName(int i) const;
    engine::Node* getHeartNumber() const { return heartNumber; }
    engine::Node* getGoldNumber() const { return goldNumber; }
    engine::Node* getStarNumber() const { return starNumber; }

  private:
    MainView() = default;
    int eggFocus = 0;
    engine::Node* eggRing = nullptr; // on the map's container, over the ringed egg
    int lastPlayableLevel() const;
    void loadAnimals();
    /// A HUD piece as the layout placed it (placeHud puts it at its edge for the visible area).
    struct HudPlace {
        engine::ui::Widget* widget; // in the layout, which lives as long as we do
        size_t anchor;              // its row in the table of anchors
        engine::Vec2 designPos;
        float designScaleX, designScaleY;
    };
    std::vector<HudPlace> hudPlaces;
    void placeHud();
    engine::Vec2 cardMiddle() const;
    void buildTiles();
    void wireButtons();
    void buildNodes();
    void addAnimal(int i);
    engine::Vec2 focusPosition(int id) const;

    engine::Sprite* focusMarker = nullptr;
    engine::ui::Widget* container = nullptr;
    engine::ui::ScrollView* mapScroll = nullptr;
    engine::Sprite* guideTip = nullptr;
    int levelCount = kLevelCount;
    bool pointPressed = false;

    engine::Node* heartNumber = nullptr;
    engine::Node* goldNumber = nullptr;
    engine::Node* starNumber = nullptr;
    int clockMinute = 0, clockSecond = 0; // what the hearts clock shows

    std::vector<engine::SpriteFrame*> animalFrames; // one reference each
    std::map<std::string, std::string> animalNames;
    bool animalDragged = false;
    bool cardClosing = false;         // the animal card shown is fading out
    std::function<void()> revealDone; // after a hatched animal's card: the rest of the sequence

    std::vector<engine::EventListenerCustom*> listeners; // hearts, gold, wheel; one reference each
    engine::Vec2 visibleOrigin;
    bool entered = false; // nodes are built on the first enter only
    int fromLevel = 0;    // the level the player came back from, 0: Global::currMapId
};
