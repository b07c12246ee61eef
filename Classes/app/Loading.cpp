/*
 * Runs the start screen in two phases. First the logo fades in and out while the background and
 * slider pictures load; a poll then waits until enough of them are counted. Next the sheets load
 * behind a progress bar, and the last one swaps the bar for the enter button, which leads to the
 * world map. Failed images count as loaded, so a missing file cannot stall either phase. Load
 * callbacks check a shared alive flag before touching the layer, since they may arrive after it is
 * gone.
 */
#include "app/Loading.h"

#include "app/Global.h"
#include "app/SoundMgr.h"
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "windows/PublicPopWin.h"

using engine::Vec2;

namespace {
// These aliases depend on the order of Loading::kImages; reordering that array changes which
// picture each name stands for.
constexpr const char* kLogoPng = Loading::kImages[0];
constexpr const char* kLogoJpg = Loading::kImages[1];
constexpr const char* kBackground = Loading::kImages[2];
constexpr const char* kSliderTrack = Loading::kImages[3];
constexpr const char* kSliderProgress = Loading::kImages[4];
constexpr const char* kEnterGame = Loading::kImages[5];
// Marks a sheet that is loaded as a plain picture; imgCallBack tests for it before building a
// plist name.
constexpr const char* kNoFrameList = "0";

constexpr float kTrackLeft = 60;     ///< gap left of the track, points
constexpr float kTrackY = 150;       ///< track and bar centre height, points
constexpr float kEnterButtonY = 205; ///< button centre height, points
// The button's pulse: a back-in stretch, an elastic return, a rest (seconds).
constexpr float kPulseStretch = 0.3f;
constexpr float kPulseReturn = 1.2f;
constexpr float kPulseRest = 2.0f;
// Tap area when the button's picture is missing, points.
constexpr float kFallbackButtonW = 240, kFallbackButtonH = 90;
} // namespace

// The second column has no extension because imgCallBack appends ".plist". The ten entries also
// set the progress bar's step, so adding a sheet needs no other change here.
const Loading::Sheet Loading::kSheets[kSheetCount] = {
    {"UIanimals/animal1-15.png", "UIanimals/animal1-15"},
    {"UIanimals/animal16-30.png", "UIanimals/animal16-30"},
    {"UIanimals/animal31-45.png", "UIanimals/animal31-45"},
    {"UIanimals/animal46-60.png", "UIanimals/animal46-60"},
    {"UIanimals/animal61-75.png", "UIanimals/animal61-75"},
    {"UIanimals/animal76-90.png", "UIanimals/animal76-90"},
    {"UItex/main/CheckPoint.png", "UItex/main/CheckPoint"},
    {"UItex/prop/prop.png", "UItex/prop/prop"},
    {"UItex/board/board.png", "UItex/board/board"},
    {"UItex/main/map_640x568.png", kNoFrameList},
};

// If the layer cannot be created, the caller still gets a scene, but an empty one.
engine::Scene* Loading::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (Loading* layer = Loading::create()) scene->addChild(layer);
    return scene;
}

Loading* Loading::create() {
    return engine::createAutoreleased<Loading>();
}

// The logo's image requests are issued before the sound preloading starts.
bool Loading::init() {
    if (!engine::Layer::init()) return false;
    loadLogo();
    SoundMgr::getInstance()->preloadBgMusic();
    SoundMgr::getInstance()->preloadEffect();
    return true;
}

Loading::~Loading() {
    *alive = false;
    // Drops the pictures used by this screen alone. The sheets are left in the cache, as their
    // registered frames are drawn from them later.
    auto* cache = engine::TextureCache::getInstance();
    for (const char* image : {kBackground, kSliderTrack, kSliderProgress, kLogoJpg, kLogoPng})
        cache->removeTextureForKey(image);
}

void Loading::loadLogo() {
    loadedImages = 0;
    logo = engine::Sprite::create(kLogoPng);
    // The second logo file is tried only when the first gives no sprite.
    if (!logo) logo = engine::Sprite::create(kLogoJpg);
    if (!logo) {
        // No logo at all: an empty sprite keeps the logo's timing.
        engine::log("Loading: [%s] and [%s] cannot be shown; the logo is skipped", kLogoPng, kLogoJpg);
        logo = engine::Sprite::create();
    }
    engine::Size win = engine::Director::getInstance()->getWinSize();
    logo->setPosition(win.width / 2, win.height / 2);
    // Starts invisible so that the fade-in has something to raise.
    logo->setOpacity(0);
    addChild(logo);

    // The callbacks hold the flag weakly: they neither keep it alive nor rely on the layer still
    // existing.
    std::weak_ptr<bool> weak = alive;
    for (const char* image : {kBackground, kSliderTrack, kSliderProgress}) {
        std::string name = image;
        engine::TextureCache::getInstance()->addImageAsync(
            image, [this, weak, name](engine::Texture2D* texture) {
                // Must come before any member access, because `this` may already be destroyed.
                if (weak.expired() || !*weak.lock()) return;
                if (!texture) engine::log("Loading: [%s] failed to load; counted as loaded", name.c_str());
                loadingImgCallBack(texture);
            });
    }

    // Polling starts only after the fade-out, so the logo plays in full even when the images
    // arrive early.
    logo->runAction(engine::Sequence::create({
        engine::FadeIn::create(kLogoFadeIn),
        engine::DelayTime::create(kLogoHold),
        engine::FadeOut::create(kLogoFadeOut),
        engine::CallFunc::create([this] { schedule(&Loading::logoUpdate, kPollInterval); }),
    }));
}

// The texture is ignored, so a null one raises the count as well.
void Loading::loadingImgCallBack(engine::Texture2D*) {
    loadedImages += 1;
}

void Loading::logoUpdate(float) {
    if (loadedImages < kLoadingImageCount) return;
    // Stops the poll first, so that logoCall runs once and requests the sheets once.
    unschedule(&Loading::logoUpdate);
    logoCall(logo);
}

void Loading::logoCall(engine::Node* node) {
    if (node) node->removeFromParent();
    // Clears the member once its sprite has left the layer, so no stale pointer stays behind.
    if (node == logo) logo = nullptr;

    // Registered only in this phase, so keys do nothing here while the logo shows.
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);

    loadedSheets = 0;
    std::weak_ptr<bool> weak = alive;
    for (const Sheet& sheet : kSheets) {
        totalSheets += 1;
        // Copied into strings that the callback captures by value, since it can run long after
        // this loop has ended.
        std::string name = sheet.plist;
        std::string image = sheet.image;
        engine::TextureCache::getInstance()->addImageAsync(
            image, [this, weak, name, image](engine::Texture2D* texture) {
                if (weak.expired() || !*weak.lock()) return;
                if (!texture) engine::log("Loading: [%s] failed to load; counted as loaded", image.c_str());
                imgCallBack(texture, name);
            });
    }

    if (engine::Sprite* bg = engine::Sprite::create(kBackground)) {
        engine::Size s = bg->getContentSize();
        // Places the centre at half the picture's size, which puts its lower left corner at the
        // layer's origin.
        bg->setPosition(s.width / 2, s.height / 2);
        addChild(bg, 1);
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));

    sliderTrack = engine::Sprite::create(kSliderTrack);
    float trackX = kTrackLeft;
    if (sliderTrack) {
        // Converts the left gap into a centre position: a track 400 points wide gets x = 260, so
        // its left edge sits at 60.
        trackX = sliderTrack->getContentSize().width / 2 + kTrackLeft;
        sliderTrack->setPosition(trackX, kTrackY);
        addChild(sliderTrack, 2);
    }

    engine::Sprite* fill = engine::Sprite::create(kSliderProgress);
    // Without the fill picture the timer wraps an empty sprite, so the progress code still has a
    // bar to update.
    progressBar = engine::ProgressTimer::create(fill ? fill : engine::Sprite::create());
    progressBar->setType(engine::ProgressTimer::Type::BAR);
    // A bar with its midpoint at x = 0 and a change rate of (1, 0) grows from left to right at
    // full height.
    progressBar->setMidpoint(Vec2(0, 1));
    progressBar->setBarChangeRate(Vec2(1, 0));
    progressBar->setPosition(trackX, kTrackY);
    progressBar->setPercentage(0);
    addChild(progressBar, 3);
}

// Runs once per finished sheet, in whatever order they arrive. Frames are registered before the
// count rises, so the enter button cannot appear ahead of them.
void Loading::imgCallBack(engine::Texture2D* texture, const std::string& name) {
    if (name != kNoFrameList) {
        std::string plist = name + ".plist";
        if (!texture)
            engine::log("Loading: [%s] has no texture; its frames are not registered", plist.c_str());
        else if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, texture))
            engine::log("Loading: [%s] cannot be registered; going on without its frames", plist.c_str());
    }
    loadedSheets += 1;
    // With 10 sheets, the third arrival shows 3 / 10 * 100 = 30 percent.
    if (progressBar) progressBar->setPercentage(loadedSheets / float(totalSheets) * 100.0f);
    // The second test keeps a further call from building another button.
    if (loadedSheets < float(totalSheets) || enterButton) return;

    if (sliderTrack) sliderTrack->removeFromParent();
    // Nulled after removal, since the null checks above are what guard later use.
    sliderTrack = nullptr;
    if (progressBar) progressBar->removeFromParent();
    progressBar = nullptr;

    enterButton = engine::Sprite::create(kEnterGame);
    if (!enterButton) {
        engine::log("Loading: [%s] cannot be shown; an invisible button takes its place", kEnterGame);
        enterButton = engine::Sprite::create();
        // An empty sprite has no area of its own; onTouchBegan tests against this size, so it
        // makes the button tappable.
        enterButton->setContentSize(engine::Size(kFallbackButtonW, kFallbackButtonH));
        enterButton->setAnchorPoint(Vec2(0.5f, 0.5f));
    }
    // Centred on the visible area, which on a phone narrower than the design starts right of 0.
    engine::Director* director = engine::Director::getInstance();
    enterButton->setPosition(director->getVisibleOrigin().x + director->getVisibleSize().width / 2,
                             kEnterButtonY);
    addChild(enterButton, 2);
    // One round lasts 0.3 + 1.2 + 2.0 = 3.5 seconds; only the width stretches, to 1.3 times.
    enterButton->runAction(engine::RepeatForever::create(engine::Sequence::create({
        engine::EaseBackIn::create(engine::ScaleTo::create(kPulseStretch, 1.3f, 1.0f)),
        engine::EaseElasticOut::create(engine::ScaleTo::create(kPulseReturn, 1.0f)),
        engine::DelayTime::create(kPulseRest),
    })));

    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onEnterGame(t, e); };
    // Tied to the button node, while the callbacks belong to the layer that holds it.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, enterButton);
}

bool Loading::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!enterButton) return false;
    // The touch is converted to the button's own coordinates, so the rectangle starts at (0, 0)
    // wherever the button stands.
    Vec2 p = enterButton->convertTouchToNodeSpace(touch);
    if (!engine::Rect(Vec2(0, 0), enterButton->getContentSize()).containsPoint(p)) return false;
    SoundMgr::getInstance()->playSound(SoundClickBtn);
    // Accepting the touch is what brings its end to onEnterGame; the click sounds on the press,
    // the scene changes on the release.
    return true;
}

// Uses neither argument, which lets the keyboard path pass nulls.
void Loading::onEnterGame(engine::Touch*, engine::Event*) {
    // A build whose application registered no world map yet keeps the loading screen.
    if (!Global::hasSceneFactory(WOT_MAIN)) {
        engine::log("Loading: no world map is registered; the loading screen stays");
        return;
    }
    // This overload passes level 0 for the map, meaning the player is not coming back from a
    // level.
    Global::changeScene(WOT_MAIN);
}

void Loading::onKeyReleased(engine::KeyCode key, engine::Event*) {
    // Back works throughout this phase, but Enter and Space need the button to exist and no window
    // to be open, so they cannot start the map behind a quit question.
    if (key == engine::KeyCode::KEY_BACK)
        Global::onPressReturn();
    else if ((key == engine::KeyCode::KEY_ENTER || key == engine::KeyCode::KEY_SPACE) && enterButton &&
             !PublicPopWin::openWin)
        onEnterGame(nullptr, nullptr); // the title's Play, once it shows
    else if (key == engine::KeyCode::KEY_MENU)
        engine::logDebug("KEY_MENU");
}
