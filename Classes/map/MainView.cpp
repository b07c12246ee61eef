/*
 * Runs the world map: it stacks tiles, level nodes and animals in one tall scrolled container,
 * keeps the HUD fitted to the screen and plays what follows a won level. init builds the layout,
 * the tiles and the listeners; the first onEnter adds the nodes and compares the old star count
 * with the new one to start the reward. The reward runs through CheckPoint, comes back to
 * revealAnimal and its card, and goes on to ScrollAction, which may open a window for the next
 * level. Progress is read from UserData, and nodes reach the view through Global::mainView.
 */
#include "map/MainView.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/SoundMgr.h"
#include "data/SysMap.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widgets.h"
#include "map/Animal.h"
#include "map/CheckPoint.h"
#include "map/MapArt.h"
#include "map/UnknowPopWin.h"
#include "map/UnlockPopWin.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

// Node centres of the 15 slots of a page (container space, before the drop).
constexpr float kSlotX[MainView::kPageSize] = {533, 375, 171, 75, 165, 346, 500, 547,
                                               481, 290, 114, 85, 201, 338, 524};
constexpr float kSlotY[MainView::kPageSize] = {194, 265, 254, 375,  532,  510,  534, 680,
                                               826, 827, 857, 1007, 1110, 1086, 1138};

constexpr const char* kContainerLayout = "ScrollContainer";
constexpr const char* kHudDigits = "merrydenUI/newNum/jixu.png";
// Names the one clock schedule, so that initUserData can tell whether it is running and stop it.
constexpr const char* kClockKey = "MainView::updateHeart";
constexpr int kCardDimTag = 997, kCardTag = 998;
constexpr int kCardZ = 9, kCardDimZ = 5, kFlyZ = 99;
constexpr float kCardTime = 0.13f, kCardDimTime = 0.2f, kFlyTime = 0.38f, kFlyScale = 0.66f;
constexpr float kCardSpin = 170, kCardStartScale = 0.2f;
constexpr int kCardDimOpacity = 180;
// A hatched animal's heading over its card: text size and room above the plate, points.
constexpr float kRevealTextSize = 40, kRevealTextGap = 24;
constexpr float kGuideRotation = 170, kGuideSwing = 20, kGuideSwingTime = 0.5f;
constexpr float kPressScale = 1.16f;

// The three cloud puffs on the top tile: position and scale.
struct Puff {
    float x, y, scale;
};
constexpr Puff kClouds[] = {{200, 400, 5}, {500, 250, 3}, {350, 150, 2}};

// The clock's minutes and seconds: a leading 0 below 10.
std::string twoDigits(int value) {
    std::string text;
    if (value <= 9) text.push_back('0');
    text += std::to_string(value);
    return text;
}

bool insideNode(engine::Node* node, const Vec2& world) {
    // The point is brought into the node's own space first, so scrolling, scale and anchor need no
    // care here; the edges count as inside.
    Vec2 p = node->convertToNodeSpace(world);
    const engine::Size& s = node->getContentSize();
    return p.x >= 0 && p.x <= s.width && p.y >= 0 && p.y <= s.height;
}

} // namespace

engine::Scene* MainView::scene(int fromLevel) {
    MainView* view = MainView::create();
    if (!view) return nullptr;
    // onEnter reads this to find the level just played, so it is set before the scene can run.
    view->fromLevel = fromLevel;
    engine::Scene* scene = engine::Scene::create();
    scene->setTag(kSceneTag);
    Global::mainView = view;
    scene->addChild(view);
    return scene;
}

MainView* MainView::create() {
    auto* view = new MainView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

void MainView::registerWindows() {
    PublicPopWin::registerWindow("lock", [](int level) { return UnlockPopWin::create(level); });
    PublicPopWin::registerWindow("unknow", [](int) { return UnknowPopWin::create(); });
}

bool MainView::init() {
    if (!BaseUI::init()) return false;
    registerWindows();
    visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    MapArt::loadSheets();
    // The frames are looked up in the sprite-frame cache at once, so the sheets have to be loaded
    // before this.
    loadAnimals();

    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
        // The back key is handled even while a window or a card covers the map, unlike the keys
        // below.
        if (key == engine::KeyCode::KEY_BACK) Global::onPressReturn();
        // On the release, as windows take Enter: the window it opens must not see this press.
        if ((key == engine::KeyCode::KEY_ENTER || key == engine::KeyCode::KEY_SPACE) && isRunning() &&
            !isCovered())
            openFocusedEgg();
    };
    keys->onKeyPressed = [this](engine::KeyCode key, engine::Event*) {
        if (!isRunning() || isCovered()) return;
        using K = engine::KeyCode;
        if (key == K::KEY_PAGE_UP) scrollBy(kDesignHeight * kPageKeyFraction, kKeyScrollTime);
        if (key == K::KEY_PAGE_DOWN) scrollBy(-kDesignHeight * kPageKeyFraction, kKeyScrollTime);
        // Levels climb the map, so up and right lead to higher numbers and down and left to lower
        // ones.
        if (key == K::KEY_UP_ARROW || key == K::KEY_RIGHT_ARROW || key == K::KEY_TAB) moveEggFocus(1);
        if (key == K::KEY_DOWN_ARROW || key == K::KEY_LEFT_ARROW) moveEggFocus(-1);
    };
    // A touch on the map hands it back to the pointer: the ring goes.
    auto* pointer = engine::EventListenerTouchOneByOne::create();
    pointer->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        eggFocus = 0;
        if (eggRing) eggRing->setVisible(false);
        // The touch is not claimed, so eggs, animals and scrolling still get it.
        return false;
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(pointer, this);
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    if (!initWidget("MapView", 1, kLayoutTag)) return false;
    mapScroll = dynamic_cast<engine::ui::ScrollView*>(getWidgetByName("mapScroll"));
    if (!mapScroll) {
        engine::log("MainView: [merrydenUI/MapView.ExportJson] has no scroll view \"mapScroll\"");
        return false;
    }
    // The scrolled content may already be part of the map's layout; if it is not, it is built from
    // a layout file of its own and put into the scroll view.
    container = getWidgetByName(kContainerLayout);
    if (!container) {
        std::string path = std::string(kLayoutFolder) + kContainerLayout + kLayoutExtension;
        container = engine::ui::LayoutReader::widgetFromJsonFile(path);
        if (!container) {
            engine::log("MainView: [%s] cannot be built; the map has no content", path.c_str());
            return false;
        }
        container->setName(kContainerLayout);
        mapScroll->addChild(container, 0);
    }
    placeHud();
    buildTiles();
    // The tiles with the eggs and animals on them are drawn as tile-sized pages, which a
    // scrolling map copies instead of blending every egg and animal again each frame.
    if (auto* layout = dynamic_cast<engine::ui::Layout*>(container))
        layout->setPages(engine::Size(kTileWidth, kTileHeight), kAnimalZ);
    wireButtons();
    initUserData();

    auto* dispatcher = getEventDispatcher();
    for (const char* name : {GameEventName::DC_AP, GameEventName::DC_Gold}) {
        engine::EventListenerCustom* l =
            dispatcher->addCustomEventListener(name, [this](engine::EventCustom*) { initUserData(); });
        // Held by the view as well, so that the destructor can still ask a listener whether it is
        // registered, even if the dispatcher has let go of it.
        l->retain();
        listeners.push_back(l);
    }
    // The desktop's mouse wheel scrolls the map while nothing lies over it.
    engine::EventListenerCustom* wheel =
        dispatcher->addCustomEventListener(engine::kMouseWheelEvent, [this](engine::EventCustom* e) {
            auto* w = static_cast<const engine::MouseWheel*>(e->getUserData());
            if (w && isRunning() && !isCovered()) scrollBy(w->notches * kWheelStep, kWheelScrollTime);
        });
    wheel->retain();
    listeners.push_back(wheel);
    return true;
}

MainView::~MainView() {
    // Only our own listeners go: the map that replaces this one has subscribed already.
    auto* dispatcher = getEventDispatcher();
    for (engine::EventListenerCustom* l : listeners) {
        if (l->isRegistered()) dispatcher->removeEventListener(l);
        l->release();
    }
    for (engine::SpriteFrame* frame : animalFrames)
        frame->release();
    // If the next map was created before this one went, the pointer already names that one and has
    // to stay.
    if (Global::mainView == this) Global::mainView = nullptr;
}

void MainView::loadAnimals() {
    engine::ValueMap names = engine::FileUtils::getInstance()->getValueMapFromFile(MapArt::kAnimalNames);
    for (const auto& [key, value] : names)
        animalNames[key] = value.asString();
    auto* cache = engine::SpriteFrameCache::getInstance();
    // Frames are numbered from 1 without gaps: the first missing one ends the loop, so the picture
    // of animal i sits at index i - 1.
    for (int i = 1;; ++i) {
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(Animal::frameName(i));
        if (!frame) break;
        // Kept until the destructor releases it, so clearing the frame cache cannot take a picture
        // the map still uses.
        frame->retain();
        animalFrames.push_back(frame);
    }
    if (int(animalFrames.size()) < kLevelCount)
        engine::log("MainView: only %d of %d animal pictures are loaded; later animals are left out",
                    int(animalFrames.size()), kLevelCount);
}

std::string MainView::getAnimalName(int i) const {
    // Names are keyed by the animal's number in decimal; an unknown animal gives an empty name.
    auto it = animalNames.find(std::to_string(i));
    return it == animalNames.end() ? std::string() : it->second;
}

namespace {

// The HUD of the layout "MapView" and the edges of the visible area each piece keeps its
// distance from: the hearts, gold and stars row (with the hearts clock and its cap) along the
// top, squeezed across on a screen narrower than the design; the store button at the top right,
// the settings button at the bottom left. "shader" is the card's touch catcher, kept with the top.
enum class Across { Fixed, Left, Right, Squeezed };
enum class Upright { Top, Bottom };
struct MapHudAnchor {
    const char* widget;
    Across across;
    Upright upright;
};
constexpr MapHudAnchor kMapHudAnchors[] = {
    {"btHeart", Across::Squeezed, Upright::Top},   {"tili", Across::Squeezed, Upright::Top},
    {"shangxian", Across::Squeezed, Upright::Top}, {"btGold", Across::Squeezed, Upright::Top},
    {"btBadge", Across::Squeezed, Upright::Top},   {"shader", Across::Fixed, Upright::Top},
    {"btGlobalView", Across::Right, Upright::Top}, {"btSetting", Across::Left, Upright::Bottom},
};

} // namespace

void MainView::placeHud() {
    // The places and scales of the layout are taken once, before the first move. Reading them
    // again after a change of shape would add one shift on top of another.
    if (hudPlaces.empty())
        for (size_t i = 0; i < std::size(kMapHudAnchors); ++i)
            if (Widget* w = getWidgetByName(kMapHudAnchors[i].widget))
                hudPlaces.push_back({w, i, w->getPosition(), w->getScaleX(), w->getScaleY()});
    const Vec2 o = visibleOrigin;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The boxes of the row span the design's width: on a narrower screen (a tall phone) the row
    // is squeezed into the visible width, boxes scaled with it, so they never overlap.
    const float squeeze = std::min(1.0f, visible.width / kDesignWidth);
    for (const HudPlace& place : hudPlaces) {
        // Each place remembers its row in the table, because a widget absent from the layout is
        // left out of hudPlaces and the two lists need not run in step.
        const MapHudAnchor* anchor = &kMapHudAnchors[place.anchor];
        const Vec2& p = place.designPos;
        float x = p.x, scale = 1;
        switch (anchor->across) {
        case Across::Fixed:
            break;
        case Across::Left:
            x = o.x + p.x;
            break;
        case Across::Right:
            // A piece 60 points from the design's right edge stays 60 points from the visible one.
            x = o.x + visible.width - (kDesignWidth - p.x);
            break;
        case Across::Squeezed:
            // With a visible width of three quarters of the design, squeeze is 0.75: a box at x
            // 400 moves to 300 from the left edge and is drawn at 0.75 of its scale.
            x = o.x + p.x * squeeze;
            scale = squeeze;
            break;
        }
        // Top pieces keep their distance from the upper edge and bottom pieces from the lower one,
        // so extra height opens up between them.
        const float y =
            anchor->upright == Upright::Top ? o.y + visible.height - (kDesignHeight - p.y) : o.y + p.y;
        place.widget->setPosition(Vec2(x, y));
        place.widget->setScale(place.designScaleX * scale, place.designScaleY * scale);
    }
}

// The middle of an animal's card: it is laid out on the visible area.
Vec2 MainView::cardMiddle() const {
    // PopAnimals and layerCall use the same 5/9 of the height for the plate; the three have to
    // change together.
    return visibleOrigin_ + Vec2(winSize_.width / 2, winSize_.height * 5 / 9);
}

void MainView::onScreenShape() {
    // Taken before the base class handles the new shape, because the card is later shifted by the
    // difference between the old and the new middle.
    const Vec2 cardBefore = cardMiddle();
    BaseUI::onScreenShape();
    visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    placeHud();
    // An animal's card moves with the visible area (a running pop goes on to the new place).
    if (engine::Node* card = getChildByTag(kCardTag))
        card->setPosition(card->getPosition() + cardMiddle() - cardBefore);
}

std::string MainView::tileImage(int i) {
    return MapArt::tileImage(i);
}

void MainView::buildTiles() {
    for (int i = 0; i < kTileCount; ++i) {
        // A tile without its own picture shows the plain meadow.
        const std::string image = tileImage(i);
        engine::Sprite* tile = engine::Sprite::create(
            engine::FileUtils::getInstance()->isFileExist(image) ? image : std::string(MapArt::kPlainTile));
        if (tile) {
            tile->setAnchorPoint(Vec2(0, 0));
            // Tiles hang by their lower left corner and stack upwards, so tile 0 is the bottom of
            // the map.
            tile->setPosition(0, float(i) * kTileHeight);
            container->addChild(tile, kTileZ);
            if (i == kTileCount - 1) {
                for (const Puff& puff : kClouds)
                    if (engine::Sprite* cloud = engine::Sprite::create(MapArt::kCloud)) {
                        cloud->setPosition(puff.x, puff.y);
                        cloud->setScale(puff.scale);
                        tile->addChild(cloud);
                    }
            }
        }
        // The content grows by half a design height with each tile, so four tiles make it two
        // design heights tall. This stands outside the test above, so a picture that fails to load
        // does not shorten the map.
        engine::Size size(kTileWidth, float(i + 1) * kDesignHeight * 0.5f);
        mapScroll->setInnerContainerSize(size);
        container->setContentSize(size);
    }
}

void MainView::wireButtons() {
    if (Widget* store = getWidgetByName("btGlobalView"))
        store->addTouchEventListener([](engine::Ref*, TouchEventType type) {
            if (type == TouchEventType::BEGAN) PublicPopWin::showStoreWin();
        });
    if (Widget* settings = getWidgetByName("btSetting"))
        settings->addTouchEventListener([](engine::Ref*, TouchEventType type) {
            if (type == TouchEventType::ENDED) PublicPopWin::showSettingWin(WOT_MAIN);
        });
}

void MainView::onEnter() {
    BaseUI::onEnter();
    SoundMgr::getInstance()->playBgMusic();
    // Later entries just start the music again; the nodes, the opening position and the reward are
    // set up once.
    if (entered) return;
    entered = true;
    if (Widget* w = getWidgetByName(kContainerLayout)) container = w;
    // Has to come before the jump below: without a node, fromMapIdToPer takes the height as 0 and
    // the map would open at its bottom.
    buildNodes();

    UserData* user = UserData::getInstance();
    const int id = fromLevel > 0 ? fromLevel : Global::currMapId;
    // After a new animal the map opens at the level just played, otherwise one before the old next
    // level: an old next level of 8 shows 7, and 1 stays at 1.
    int target = Global::is_GetNewAnimal ? id : std::max(1, user->getOldNextMapId() - 1);
    mapScroll->jumpToPercentVertical(fromMapIdToPer(target));

    // The nodes still show the old count, so the stars between the two are the ones to light.
    // Going from 1 star to 3 lights stars 2 and 3, and the egg does not break, since that takes an
    // old count of 0.
    const int oldStars = user->getOldMapStar(id);
    const int newStars = user->getMapStar(id);
    if (oldStars < newStars) {
        shinningStar(oldStars + 1, newStars, id, oldStars == 0);
        Global::is_GetNewAnimal = false;
        // Comes after buildNodes and the comparison above, which both need the old record.
        user->setOldMapStar();
    } else {
        Global::is_GetNewAnimal = false;
        // Without new stars nothing leads on to the next level, so a pending request is dropped
        // here; otherwise a later unlock would still act on it.
        Global::is_EnterNextPoint = false;
    }
    NewbieGuide();
}

void MainView::onExit() {
    BaseUI::onExit();
}

void MainView::buildNodes() {
    UserData* user = UserData::getInstance();
    // The old progress is used so that the map first shows the state before the win, which the
    // reward then changes.
    const int current = user->getOldNextMapId();
    // One node more than there are levels: the last one is the end of the map and gets the lock
    // with the notice.
    for (int id = 1; id <= levelCount + 1; ++id) {
        CheckPoint* node = CheckPoint::create(id, 0, "egg_pass.png", "", "egg_nopass.png",
                                              engine::ui::Widget::TextureResType::PLIST);
        if (!node) {
            engine::log("MainView: the node of level %d cannot be built", id);
            continue;
        }
        // The tag carries the level number to the touch handlers and to CheckPoint::SmashEgg.
        node->setTag(id);
        Vec2 p = getCheckPointPos(id);
        node->setPosition(p.x, p.y - kNodeDrop);
        container->addChild(node, kNodeZ);

        const int stars = user->getOldMapStar(id);
        if (stars > 0 && id <= levelCount) addAnimal(id);
        if (id == current) {
            node->setNowPass();
            focus(id);
        }
        node->setStars(stars);
        // From the second page on, the first level of a page is a gate: 16, 31 and so on. It is
        // locked while it has no stars and is not below the unlock mark, so with a mark of 31
        // level 16 is open and 31 is shut. The last test leaves the end node, which may also start
        // a page, to the next branch.
        if (id > 1 && id % kPageSize == 1 && user->getMapStar(id) < 1 && id >= user->getUnlockMapId() &&
            id <= levelCount) {
            node->lockPoint();
        } else if (id == levelCount + 1) {
            node->lockUnknow();
        } else {
            node->addTouchEventListener(
                [this](engine::Ref* sender, TouchEventType type) { PopStartGameViewCallBack(sender, type); });
        }
    }
}

void MainView::addAnimal(int i) {
    // An animal without a loaded picture is left out, and its level's node stands alone.
    if (i < 1 || i > int(animalFrames.size())) return;
    Animal* animal = Animal::createWithSpriteFrame(animalFrames[size_t(i - 1)], i);
    if (!animal) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return animalTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { animalTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { animalTouchEnd(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, animal);
    container->addChild(animal, kAnimalZ);
}

Vec2 MainView::getCheckPointPos(int id) {
    // Level 17 gives page 1 and slot 1, so x is 375 and y is 265 plus one page height. The drop is
    // not taken off here; callers do that.
    const int page = (id - 1) / kPageSize;
    const int slot = (id - 1) % kPageSize;
    if (id < 1) return Vec2(kSlotX[0], kSlotY[0]);
    return Vec2(kSlotX[slot], kSlotY[slot] + kPageHeight * float(page));
}

CheckPoint* MainView::getCheckPoint(int id) const {
    if (!rootWidget_) return nullptr;
    // Nodes are found by name from the root widget down, so a level whose node could not be built
    // gives null.
    return dynamic_cast<CheckPoint*>(engine::ui::seekWidgetByName(rootWidget_, CheckPoint::nameFor(id)));
}

float MainView::fromMapIdToPer(int id) const {
    float y = 0;
    if (CheckPoint* node = getCheckPoint(id)) y = node->getPositionY();
    const float inner = mapScroll ? mapScroll->getInnerContainerSize().height : kDesignHeight;
    // Content no taller than the screen cannot scroll; leaving here also keeps the division below
    // from meeting a zero.
    if (inner <= kDesignHeight) return 100;
    // Puts the node at half the design height. With content five design heights tall and a node at
    // 2.5, (2.5 - 0.5) / (5 - 1) is 0.5 and the result is 50. Nodes in the lowest half screen are
    // held at 100, the bottom.
    float f = std::max(0.0f, (y - kDesignHeight * 0.5f) / (inner - kDesignHeight));
    return 100 - 100 * f;
}

Vec2 MainView::focusPosition(int id) const {
    float height = CheckPoint::kHeight;
    // Stands in for a level without a node, with the same drop that buildNodes takes off.
    Vec2 p = getCheckPointPos(id) - Vec2(0, kNodeDrop);
    if (CheckPoint* node = getCheckPoint(id)) {
        p = node->getPosition();
        height = node->getContentSize().height;
    }
    return p + Vec2(5, height - 30);
}

void MainView::focus(int id) {
    // The old marker goes first, so there is one at most. If the new picture cannot be loaded the
    // field is null, and ScrollAction moves the view without it.
    if (focusMarker) focusMarker->removeFromParent();
    focusMarker = engine::Sprite::create(MapArt::kFocus);
    if (!focusMarker) return;
    container->addChild(focusMarker, kFocusZ);
    focusMarker->setPosition(focusPosition(id));
}

void MainView::shinningStar(int first, int last, int id, bool firstPass) {
    if (CheckPoint* node = getCheckPoint(id)) node->ShiningStar(first, last, firstPass);
}

void MainView::ScrollAction(int id) {
    // id is the level just passed, and both the scroll and the marker head for id + 1 at the same
    // time. The delay counts from the start of the scroll, not from its end, so kNextStepDelay has
    // to cover kScrollTime if the map is to stand still before a window opens.
    mapScroll->runAction(engine::Sequence::create(
        {engine::CallFunc::create([this, id] { ScrollFunc(id); }), engine::DelayTime::create(kNextStepDelay),
         engine::CallFunc::create([this, id] { ScrollActionDone(id); })}));
    if (focusMarker) focusMarker->runAction(engine::MoveTo::create(kFocusMoveTime, focusPosition(id + 1)));
}

void MainView::ScrollFunc(int id) {
    mapScroll->scrollToPercentVertical(fromMapIdToPer(id + 1), kScrollTime, false);
}

void MainView::ScrollActionDone(int) {
    UserData* user = UserData::getInstance();
    // The next level comes from the player's record, not from the id handed in.
    const int next = user->getNextMapId();
    Global::setCurrMapId(next);
    if (next == 11) user->addProps(2, 1);
    if (next == 12) user->addProps(3, 1);
    CheckPoint* node = getCheckPoint(next);
    if (node) node->setNowPass();
    // For these two levels the free package window takes the place of the lock and start windows
    // below.
    if (next == 11 || next == 12) {
        PublicPopWin::showFreePackage();
        return;
    }
    // The request to enter the next level stays set on this path; CheckPoint::UnlockPoint takes it
    // up when the gate opens.
    if (node && node->isLocked()) {
        PublicPopWin::showLockPopWin(next);
        return;
    }
    if (Global::is_EnterNextPoint) {
        Global::is_EnterNextPoint = false;
        PublicPopWin::showStartGameWin(next);
    }
}

void MainView::PopStartGameViewCallBack(engine::Ref* sender, TouchEventType type) {
    auto* node = dynamic_cast<CheckPoint*>(sender);
    if (!node) return;
    engine::Node* egg = node->getEggButton();
    switch (type) {
    case TouchEventType::BEGAN:
        // While this is set, animalTouchEnd ignores its touch, so pressing an egg beside an animal
        // does not open the animal's card too.
        pointPressed = true;
        if (egg) egg->setScale(kPressScale);
        break;
    case TouchEventType::MOVED: {
        // Sliding off the node shrinks the egg back to show that the press is off; sliding back on
        // grows it again.
        bool inside = insideNode(node, node->getTouchMovePosition());
        pointPressed = inside;
        if (egg) egg->setScale(inside ? kPressScale : 1.0f);
        break;
    }
    case TouchEventType::CANCELED:
        pointPressed = false;
        if (egg) egg->setScale(1.0f);
        break;
    case TouchEventType::ENDED: {
        // The first released tap has done what the pointing hand asks for, so the hand goes.
        if (guideTip) {
            guideTip->removeFromParent();
            guideTip = nullptr;
        }
        if (egg) egg->setScale(1.0f);
        const int id = node->getTag();
        // Passed levels can be played again and the next one is open; a tap on a later level opens
        // nothing.
        if (id >= 1 && id <= UserData::getInstance()->getNextMapId()) {
            Global::setCurrMapId(id);
            PublicPopWin::showStartGameWin(id);
        }
        pointPressed = false;
        break;
    }
    }
}

void MainView::PopUnlockWin(engine::Ref* sender, TouchEventType type) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (node && type == TouchEventType::BEGAN) PublicPopWin::showLockPopWin(node->getTag());
}

void MainView::PopUnknow(engine::Ref*, TouchEventType type) {
    if (type == TouchEventType::ENDED) PublicPopWin::showUnknow();
}

void MainView::NewbieGuide() {
    UserData* user = UserData::getInstance();
    // The hand is for a player who has no stars and stands at level 1, and a second call does not
    // add another.
    if (user->getStars() > 0 || user->getNextMapId() != 1 || guideTip) return;
    guideTip = engine::Sprite::create(MapArt::kGuideTip);
    if (!guideTip) return;
    guideTip->setRotation(kGuideRotation);
    guideTip->setPosition(443, 264);
    container->addChild(guideTip, kGuideZ);
    // The two moves cancel out, so the hand swings about its place without drifting however long
    // it runs.
    guideTip->runAction(engine::RepeatForever::create(engine::Sequence::create(
        {engine::MoveBy::create(kGuideSwingTime, Vec2(kGuideSwing, -kGuideSwing)),
         engine::MoveBy::create(kGuideSwingTime, Vec2(-kGuideSwing, kGuideSwing))})));
}

// ---------------------------------------------------------------- HUD

void MainView::initUserData() {
    // This runs at start, at each heart or gold event and when the clock reaches zero, so it has
    // to bear repetition: it replaces the numbers instead of adding to them.
    UserData* user = UserData::getInstance();
    struct Box {
        const char* name;
        // The address of the view's field, so the loop can remove the old number and store the new
        // one.
        engine::Node** number;
        int value;
        Vec2 at;
    };
    const Box boxes[] = {{"btHeart", &heartNumber, user->getAP(), Vec2(102, 28)},
                         {"btGold", &goldNumber, user->getGold(), Vec2(121, 29)},
                         {"btBadge", &starNumber, user->getStars(), Vec2(95.5f, 30)}};
    for (const Box& box : boxes) {
        // Done before the box is looked up, so the field does not keep pointing at a removed
        // number when the box is absent.
        if (*box.number) {
            (*box.number)->removeFromParent();
            *box.number = nullptr;
        }
        Widget* parent = getWidgetByName(box.name);
        if (!parent) continue;
        engine::Node* number = MakeNumbers(box.value, kHudDigits, 0);
        number->setPosition(box.at);
        parent->addChild(number, 2);
        *box.number = number;
    }
    initClock();
    if (user->getAP() < user->getMaxAP()) {
        // Events can arrive while the clock is running; the test keeps the one tick going instead
        // of starting it again.
        if (!isScheduled(kClockKey))
            schedule([this](float dt) { updateHeart(dt); }, kClockTick, engine::Scheduler::REPEAT_FOREVER,
                     0.0f, kClockKey);
    } else {
        // With full hearts there is nothing to count down to.
        unschedule(kClockKey);
    }
}

void MainView::initClock() {
    const int r = UserData::getInstance()->getNextAddApTime();
    // With no heart on its way, the cap is shown in place of the clock.
    if (r < 1) {
        visible("shangxian", true);
        visible("tili", false);
        return;
    }
    visible("shangxian", false);
    visible("tili", true);
    // 125 seconds left give minute 2 and second 5, shown as 02 and 05.
    setMinute(r / 60);
    setSecond(r % 60);
}

void MainView::updateHeart(float) {
    // Each tick takes one second off the numbers on show; the player's record is asked again once
    // they reach 00:00.
    const int s = clockSecond;
    const int m = clockMinute;
    if (s > 0) {
        setSecond(s - 1);
        return;
    }
    if (m > 0) {
        // Borrows a minute: 02:00 becomes 01:59.
        setMinute(m - 1);
        setSecond(59);
        return;
    }
    // The display reached 00:00: the player record's own refill step is the one clock. If the
    // heart is due it grants it (and its event redraws the HUD); either way we redraw from it.
    UserData* user = UserData::getInstance();
    user->timer(0);
    initUserData();
}

void MainView::setMinute(int m) {
    // updateHeart counts down from this field, so field and text have to change together.
    clockMinute = m;
    setValue("minute", twoDigits(m));
}

void MainView::setSecond(int s) {
    clockSecond = s;
    setValue("second", twoDigits(s));
}

// ---------------------------------------------------------------- desktop scrolling

bool MainView::isCovered() const {
    // A window, or an animal's card (the blocker is on), lies over the map.
    if (PublicPopWin::openWin) return true;
    // PopAnimals turns the blocker on and animalCall turns it off, so the map counts as covered
    // until the flying picture has landed, not just while the card is up.
    Widget* shader = getWidgetByName("shader");
    return shader && shader->isTouchEnabled();
}

void MainView::scrollBy(float dy, float seconds) {
    if (!mapScroll) return;
    // The distance the content can travel. With content 3000 tall in a view of 1000 it is 2000, so
    // a dy of 200 takes 10 off the percent, say from 60 to 50. Content that fits the view has no
    // range, and the division below is skipped.
    const float range = mapScroll->getInnerContainerSize().height - mapScroll->getContentSize().height;
    if (range <= 0) return;
    // Percent 0 shows the top: showing more of what lies above lowers it.
    float percent = mapScroll->getScrolledPercentVertical() - dy / range * 100;
    // Keeps a long step near either end from going past the edge of the map.
    percent = std::clamp(percent, 0.0f, 100.0f);
    if (seconds <= 0)
        mapScroll->jumpToPercentVertical(percent);
    else
        mapScroll->scrollToPercentVertical(percent, seconds, true);
}

// ---------------------------------------------------------------- keys

int MainView::lastPlayableLevel() const {
    // The cap keeps the end-of-map node out of the keys' reach when the last level has been
    // passed.
    const int next = std::min(UserData::getInstance()->getNextMapId(), SysMap::kLevelCount);
    // A locked region stops the ring at its gate: the unlock window is a tap's business.
    for (int id = 1; id <= next; ++id)
        if (CheckPoint* node = getCheckPoint(id); !node || node->isLocked()) return std::max(1, id - 1);
    return next;
}

void MainView::moveEggFocus(int step) {
    // Asked anew at each key, since a passed or unlocked level widens the range. An eggFocus of 0
    // stands for no ring, which is what a touch on the map sets.
    const int last = lastPlayableLevel();
    // The first key rings the newest level there is to play; the next ones move the ring.
    eggFocus = eggFocus ? std::clamp(eggFocus + step, 1, last) : last;
    CheckPoint* node = getCheckPoint(eggFocus);
    if (!node || !container) return;
    // The ring is drawn once and then just moved, shown and hidden.
    if (!eggRing) {
        auto* ring = engine::DrawNode::create();
        const engine::Color4F colour(1.0f, 0.93f, 0.35f, 1.0f);
        // Closed polygons with radii one point apart lie side by side and give the ring its
        // thickness.
        for (float r = kEggRingRadius; r < kEggRingRadius + kEggRingWidth; r += 1) {
            engine::Vec2 points[kEggRingSegments];
            for (int i = 0; i < kEggRingSegments; ++i) {
                const float a = float(i) * 2 * 3.14159265f / float(kEggRingSegments);
                points[i] = engine::Vec2(r * std::cos(a), r * std::sin(a));
            }
            ring->drawPoly(points, kEggRingSegments, true, colour);
        }
        container->addChild(ring, kEggRingZ);
        eggRing = ring;
    }
    const engine::Size size = node->getContentSize();
    // Goes from the node's anchor to its centre. With the anchor at 0.5 the two offsets cancel;
    // for a different anchor the ring would still sit in the middle.
    eggRing->setPosition(
        node->getPosition() + engine::Vec2(size.width / 2, size.height / 2) -
        engine::Vec2(size.width * node->getAnchorPoint().x, size.height * node->getAnchorPoint().y));
    eggRing->setVisible(true);
    if (mapScroll) mapScroll->scrollToPercentVertical(fromMapIdToPer(eggFocus), kKeyScrollTime, true);
}

void MainView::openFocusedEgg() {
    // Without a ring, Enter or Space opens the newest level that can be played.
    const int id = eggFocus ? eggFocus : lastPlayableLevel();
    CheckPoint* node = getCheckPoint(id);
    if (!node || node->isLocked()) return;
    Global::setCurrMapId(id);
    PublicPopWin::showStartGameWin(id);
}

// ---------------------------------------------------------------- animals

bool MainView::animalTouchBegan(engine::Touch* touch, engine::Event* event) {
    // The listeners share these handlers, so the event tells which animal was touched.
    engine::Node* animal = event->getCurrentTarget();
    if (!animal || !insideNode(animal, touch->getLocation())) return false;
    animalDragged = false;
    return true;
}

void MainView::animalTouchMoved(engine::Touch*, engine::Event*) {}

void MainView::animalTouchEnd(engine::Touch* touch, engine::Event* event) {
    engine::Node* animal = event->getCurrentTarget();
    if (pointPressed || !animal) return;
    // The travel is measured from where the finger went down, because the same touch may have
    // scrolled the map. A slip of up to kAnimalTapSlop on either axis still counts as a tap.
    Vec2 d = touch->getLocation() - touch->getStartLocation();
    if (std::fabs(d.x) > kAnimalTapSlop || std::fabs(d.y) > kAnimalTapSlop) {
        animalDragged = false;
        return;
    }
    if (getChildByTag(kCardTag)) return; // one card at a time
    const int tag = animal->getTag();
    // The remainder turns the tag back into the animal's number: the base plus 7 gives 7.
    engine::Node* card = PopAnimals(tag % kAnimalTagBase, false);
    if (!card) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // The card's listener claims the touch wherever it lands, so a touch beside the plate closes
    // the card as well.
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, tag](engine::Touch* t, engine::Event* e) {
        onTouchAnimal(t, e, tag);
        return true;
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, card);
}

void MainView::revealAnimal(int i, const std::function<void()>& onDone) {
    // onDone is called on this path too: the scroll to the next level waits for it and would
    // otherwise not come.
    if (i < 1 || i > int(animalFrames.size()) || getChildByTag(kCardTag)) {
        if (onDone) onDone();
        return;
    }
    // The animal takes its place on the map hidden; the card's picture flies there.
    if (!container->getChildByTag(kAnimalTagBase + i)) addAnimal(i);
    if (engine::Node* animal = container->getChildByTag(kAnimalTagBase + i)) animal->setVisible(false);
    engine::Node* card = PopAnimals(i, true);
    if (!card) {
        // Without a card no picture flies to the animal to unhide it, so it is shown here.
        if (engine::Node* animal = container->getChildByTag(kAnimalTagBase + i)) animal->setVisible(true);
        if (onDone) onDone();
        return;
    }
    // Kept until the picture has landed; animalCall then runs it.
    revealDone = onDone;
    const int tag = kAnimalTagBase + i;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, tag](engine::Touch* t, engine::Event* e) {
        onTouchAnimal(t, e, tag);
        return true;
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, card);
    // The card closes by itself after the pop and the hold. If a touch came first, cardClosing is
    // set and this call does nothing.
    card->runAction(engine::Sequence::create(
        {engine::DelayTime::create(kCardTime + kRevealHold),
         engine::CallFunc::create([this, tag] { onTouchAnimal(nullptr, nullptr, tag); })}));
}

engine::Node* MainView::PopAnimals(int i, bool reveal) {
    if (i < 1 || i > int(animalFrames.size())) return nullptr;
    const float W = winSize_.width, H = winSize_.height;
    // The blocker goes on before the card exists and stays on until animalCall, after the flight.
    if (Widget* shader = getWidgetByName("shader")) shader->setTouchEnabled(true);

    auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    addChild(dim, kCardDimZ, kCardDimTag);

    engine::Node* card = engine::Node::create();
    engine::Sprite* plate = engine::Sprite::create(MapArt::kCardPlate);
    engine::Sprite* hint = engine::Sprite::create(MapArt::kCardHint);
    engine::Sprite* glow = engine::Sprite::create(MapArt::kCardGlow);
    // Hint and glow stay hidden while the card grows and are shown once it is in place.
    if (hint) {
        hint->setPosition(W / 2, 200);
        hint->setVisible(false);
        card->addChild(hint, 1, 6);
    }
    if (glow) {
        glow->setPosition(W / 2, H * 5 / 9);
        glow->setScale(3.1f);
        glow->setVisible(false);
        card->addChild(glow, 1, 7);
    }
    if (plate) {
        plate->setPosition(W / 2, H * 5 / 9);
        // layerCall finds the plate by tag 5 and the picture on it by tag 1 to learn where the
        // flight starts.
        card->addChild(plate, 1, 5);
        const engine::Size ps = plate->getContentSize();
        engine::Sprite* picture = engine::Sprite::createWithSpriteFrame(animalFrames[size_t(i - 1)]);
        picture->setPosition(ps.width / 2, ps.height / 2);
        plate->addChild(picture, 0, 1);
        if (engine::Label* name = engine::Label::createWithSystemFont(getAnimalName(i), "arial", 30)) {
            name->setAnchorPoint(Vec2(0.5f, 0.5f));
            name->setPosition(ps.width / 2, 45);
            name->setTextColor(engine::Color4B(1, 48, 72, 255));
            name->setName("animalName");
            plate->addChild(name, 1);
        }
        if (reveal)
            if (engine::Label* found = engine::Label::createWithSystemFont(
                    "You found " + getAnimalName(i) + "!", "arial", kRevealTextSize, engine::Size(W - 60, 0),
                    engine::TextHAlignment::CENTER)) {
                // Anchored at its lower edge, so a heading that wraps to a second line grows
                // upwards, away from the plate.
                found->setAnchorPoint(Vec2(0.5f, 0));
                found->setPosition(ps.width / 2, ps.height + kRevealTextGap);
                found->setName("animalFound");
                plate->addChild(found, 1);
            }
    }
    Vec2 from = Vec2(W / 2, H / 2);
    // The card comes out of the egg of the same number; without that node it starts from the
    // middle of the screen.
    if (CheckPoint* node = getCheckPoint(i)) from = node->convertToWorldSpaceAR(Vec2::ZERO);
    card->setScale(kCardStartScale);
    // The pieces are laid out around the middle of the screen in the card's own space, so its
    // origin starts half a screen to the left of and below the egg.
    card->setPosition(from - Vec2(W / 2, H / 2));
    addChild(card, kCardZ, kCardTag);
    // Cleared for the new card; left set by the last one, it would keep this card from closing.
    cardClosing = false;

    // The card ends at scale 1 on the visible origin, where its own space lies exactly over the
    // visible area and the pieces stand where they were laid out.
    card->runAction(engine::Sequence::create(
        {engine::Spawn::create(
             {engine::ScaleTo::create(kCardTime, 1.0f), engine::MoveTo::create(kCardTime, visibleOrigin_)}),
         engine::CallFunc::create([hint, glow] {
             if (hint) hint->setVisible(true);
             if (glow) {
                 glow->setVisible(true);
                 glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, kCardSpin)));
             }
         })}));
    dim->runAction(engine::FadeTo::create(kCardDimTime, kCardDimOpacity));
    return card;
}

// Both a touch and the reveal's timer come here, and the timer passes null for touch and event, so
// neither may be used.
void MainView::onTouchAnimal(engine::Touch*, engine::Event*, int tag) {
    engine::Node* card = getChildByTag(kCardTag);
    if (!card || cardClosing) return;
    cardClosing = true; // later touches on it do nothing
    // The fade runs on the card alone; cascading carries it to the pieces and, through the plate,
    // to the picture and the name.
    card->setCascadeOpacityEnabled(true);
    for (engine::Node* child : card->getChildren())
        child->setCascadeOpacityEnabled(true);
    if (engine::Node* dim = getChildByTag(kCardDimTag)) dim->runAction(engine::FadeOut::create(kCardTime));
    const int i = tag % kAnimalTagBase;
    card->runAction(
        engine::Sequence::create({engine::FadeOut::create(kCardTime),
                                  engine::CallFunc::create([this, card, i] { layerCall(card, i); })}));
}

void MainView::layerCall(engine::Node* card, int i) {
    // The middle of the card serves as the starting point when there is no plate or picture to
    // ask.
    Vec2 from = visibleOrigin_ + Vec2(winSize_.width / 2, winSize_.height * 5 / 9);
    if (engine::Node* plate = card->getChildByTag(5))
        if (engine::Node* picture = plate->getChildByTag(1))
            from = picture->convertToWorldSpaceAR(Vec2::ZERO);
    engine::Node* target = container->getChildByTag(kAnimalTagBase + i);
    // An animal not yet on the map is made now to give the flight its goal, hidden so that it does
    // not show before the picture arrives.
    if (!target && i >= 1 && i <= int(animalFrames.size())) {
        target = Animal::createWithSpriteFrame(animalFrames[size_t(i - 1)], i);
        if (target) {
            container->addChild(target, kAnimalZ);
            target->setVisible(false);
        }
    }
    if (i >= 1 && i <= int(animalFrames.size())) {
        engine::Sprite* copy = engine::Sprite::createWithSpriteFrame(animalFrames[size_t(i - 1)]);
        // The copy belongs to the view, while the picture and the animal live in the card and the
        // scrolled container, so both ends of the flight go through world space.
        copy->setPosition(convertToNodeSpace(from));
        addChild(copy, kFlyZ);
        // Without an animal to fly to, the copy shrinks where it is.
        Vec2 to =
            target ? convertToNodeSpace(target->convertToWorldSpaceAR(Vec2::ZERO)) : copy->getPosition();
        // The copy ends at 0.66, close to the 0.65 of the animal on the map, so the change from
        // one to the other hardly shows.
        copy->runAction(
            engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(kFlyTime, kFlyScale),
                                                             engine::MoveTo::create(kFlyTime, to)}),
                                      engine::CallFunc::create([this, copy, i] { animalCall(copy, i); })}));
    }
    // The card goes after the picture's place has been read from it; from here on the copy stands
    // in for it.
    card->removeFromParent();
    removeChildByTag(kCardDimTag);
}

void MainView::animalCall(engine::Node* copy, int i) {
    copy->removeFromParent();
    // Unhides the animal just as the copy over it goes; an animal that was tapped was visible all
    // along.
    if (engine::Node* animal = container->getChildByTag(kAnimalTagBase + i)) animal->setVisible(true);
    // The blocker is lifted before the callback runs, so the map is no longer covered when the
    // scroll to the next level starts.
    if (Widget* shader = getWidgetByName("shader")) shader->setTouchEnabled(false);
    if (revealDone) {
        // The callback is taken out of the field before it runs, so if it starts another reveal,
        // the new one's callback is not wiped.
        std::function<void()> next = std::move(revealDone);
        revealDone = nullptr;
        next();
    }
}
