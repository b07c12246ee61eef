#include "app/GameApp.h"

#include <cstdlib>
#include <ctime>

#include "app/ChannelMsgDispatcher.h"
#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/Loading.h"
#include "app/SoundSettings.h"
#include "board/Random.h"
#include "data/DesignSize.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/GLView.h"
#include "engine/Scheduler.h"
#include "level/BoardView.h"
#include "map/MainView.h"
#include "player/UserData.h"
#include "windows/PublicPopWin.h"

namespace {
// The one host-message drain, kept for the life of the process.
engine::RefPtr<ChannelMsgDispatcher> g_channelDispatcher;
constexpr const char* kUserTimerKey = "UserData::timer";
constexpr const char* kChannelKey = "ChannelMsgDispatcher::loop";
} // namespace

GameApp::GameApp(std::optional<unsigned long> seed) {
    if (seed)
        seedGameRandom(*seed);
    else
        seedRand48(static_cast<long>(std::time(nullptr)));
}

GameApp::~GameApp() {
    if (ownsQuitDialog) JniUtil::setQuitDialogHandler(nullptr);
    UserData::getInstance()->saveData();
}

bool GameApp::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    if (!director->getOpenGLView()) {
        engine::GLView* view =
            engine::GLView::createWithRect("MerryDen", engine::Rect(0, 0, kFrameWidth, kFrameHeight), 1.0f);
        director->setOpenGLView(view);
    }
    director->getOpenGLView()->setDesignResolutionSize(kDesignWidth, kDesignHeight,
                                                       engine::ResolutionPolicy::CROP_TO_FILL);
    director->setDisplayStats(false);
    director->setAnimationInterval(kFrameInterval);
    // The world map and the level scene register their factories here, before the loading
    // scene's button can ask for the map (Global::setSceneFactory).
    Global::setSceneFactory(WOT_MAIN, [](int fromLevel) { return MainView::scene(fromLevel); });
    Global::setSceneFactory(WOT_BOARD, [](int mapId) { return BoardView::scene(mapId); });
    MainView::registerWindows();
    // Without a host dialog the quit question is the game's own window, which keeps the game
    // running while it is up.
    if (!JniUtil::hasQuitDialogHandler()) {
        ownsQuitDialog = true;
        JniUtil::setQuitDialogHandler([](std::function<void(bool)> answer) {
            if (!PublicPopWin::showQuitWin(answer)) answer(false);
        });
    }
    // A replay of a simulator's game names the seed its level was dealt from.
    engine::EventDispatcher* events = director->getEventDispatcher();
    events->removeCustomEventListeners(engine::kDealEvent);
    events->addCustomEventListener(engine::kDealEvent, [](engine::EventCustom* e) {
        if (e && e->getUserData()) Global::setNextDeal(*static_cast<uint64_t*>(e->getUserData()));
    });
    SoundSettings::load(); // before the loading scene starts the music
    director->runWithScene(Loading::scene());

    engine::Scheduler* scheduler = director->getScheduler();
    UserData* user = UserData::getInstance();
    scheduler->schedule([user](float dt) { user->timer(dt); }, user, kUserTimerInterval,
                        engine::Scheduler::REPEAT_FOREVER, 0.0f, false, kUserTimerKey);

    if (g_channelDispatcher) scheduler->unscheduleAllForTarget(g_channelDispatcher.get());
    g_channelDispatcher = ChannelMsgDispatcher::create();
    ChannelMsgDispatcher* channel = g_channelDispatcher.get();
    scheduler->schedule([channel](float dt) { channel->loop(dt); }, channel, kChannelInterval,
                        engine::Scheduler::REPEAT_FOREVER, 0.0f, false, kChannelKey);
    return true;
}

void GameApp::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    UserData::getInstance()->saveData();
}

void GameApp::applicationWillEnterForeground() {
    engine::Director::getInstance()->startAnimation();
}
