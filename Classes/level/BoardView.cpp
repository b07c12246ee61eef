/*
 * Runs one level on screen: it builds the board, the HUD around it and the keyboard cursor, shows
 * what the board reports (score, limit, goals, banners, level end) and passes prop presses to the
 * board. The board is built first, because the HUD, the star marks and the goal slots read from
 * it. Entering the scene spends a heart, then leads through an optional card and the target window
 * to onTargetGone, which starts play at once or after a countdown. Longer animations hold a
 * counted reference to the view and hand control back through callbacks when they finish.
 */
#include "level/BoardView.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/Comfort.h"
#include "app/GameEvent.h"
#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/Res.h"
#include "app/SoundMgr.h"
#include "app/SoundType.h"
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "board/Random.h"
#include "data/DesignSize.h"
#include "data/GoalSlots.h"
#include "data/LevelKinds.h"
#include "data/Sys.h"
#include "data/SysMap.h"
#include "data/SysProps.h"
#include "engine/Actions.h"
#include "engine/CachedNode.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/LabelAtlas.h"
#include "engine/Log.h"
#include "engine/MotionStreak.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widgets.h"
#include "level/BoardCursor.h"
#include "level/NewGuild.h"
#include "level/Star.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "windows/HelpPopWin.h"
#include "windows/Notice.h"
#include "windows/Pay.h"
#include "windows/PublicPopWin.h"
#include "windows/TargetPopWin.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {

constexpr const char* kLayout = "BoardView";
constexpr const char* kBackground = "UItex/board/BeiJing.jpg";
constexpr const char* kBoardSheet = "UItex/board/board.plist";
constexpr const char* kPropSheet = "UItex/prop/prop.plist";
constexpr const char* kDigits = "num/mubiaofenshu.png";
constexpr int kDigitWidth = 19, kDigitHeight = 33;
constexpr const char* kDoneMark = "UItex/board/target_done.png";
constexpr const char* kScoreToken = "res/lz.png";
constexpr const char* kStreakTexture = "UItex/board/dian.png";
constexpr const char* kGlowImage = "UItex/board/guangdi.png";
// Tag of the count label in a goal slot: setTarget gives it and updateTargetValue finds the label
// by it. A slot that shows no count has no such child and is passed over.
constexpr int kLabelTag = 1;
constexpr int kWarningCopyTag = 1;
// Marks the notice that setPropUsing removes when a prop is done and that onScreenShape moves with
// the visible area. A notice shown with tag -1 is reached by neither and has to remove itself.
constexpr int kNoticeTag = 67;
// Measured from the corner of the visible area, so visibleOrigin has to be added at each use.
const Vec2 kNoticePoint(321, 166);
// A prop the board cannot take now (no plain piece for its power, the level over, another prop
// waiting): it is given back, and this says why nothing happened.
constexpr const char* kPropRefused = "This prop cannot be used now. It is kept for later.";

// Z-orders in the scene.
constexpr int kZBackground = -1, kZBoard = 0, kZLayout = 1, kZTarget = 2, kZCombo = 3, kZCountdown = 5,
              kZBonusBanner = 5, kZStreak = 10, kZGuide = 99, kZFlight = 99, kZNotice = 2, kZCursor = 4;

// The count of a target slot: its scale and the height of its foot in the slot, points.
constexpr float kSlotCountScale = 0.8f, kSlotCountY = 4;
// The shells goal's icon: opaque, so it reads on the light slot.

// Room the board keeps from the HUD, points.
constexpr float kBoardMargin = 8;

// The HUD groups of the layout and the edge of the visible area each one follows: the top bar
// (level, limit, targets and the score panel under it) and the bottom bar (props and help) with
// the pause button. The layout places them for the design screen.
using HudEdge = BoardView::HudEdge;
struct HudAnchor {
    // Name of the widget in the layout. A name the layout lacks is skipped when init fills
    // hudPlaces.
    const char* widget;
    HudEdge edge;
};
constexpr HudAnchor kHudAnchors[] = {
    {"Image_9", HudEdge::Top},
    {"ImgDown", HudEdge::Bottom},
    {"btPause", HudEdge::Bottom},
};

// atoi gives 0 for text that does not begin with a number, so an empty or missing score label
// counts as score 0.
int toInt(const std::string& s) {
    return std::atoi(s.c_str());
}

// The atlas takes its characters in code order from '0', in cells of the fixed size above, so the
// text should hold digits alone. Callers pass counts through std::to_string and keep them from
// going below 0 where they can.
engine::LabelAtlas* digitLabel(const std::string& text) {
    return engine::LabelAtlas::create(text, kDigits, kDigitWidth, kDigitHeight, '0');
}

// Passes a null parent on as a null result, so a lookup inside a button needs one test at the end
// instead of one at each level.
Widget* child(Widget* parent, const std::string& name) {
    return parent ? parent->getChildByNameDeep(name) : nullptr;
}

// A copy of a digit label for the low-limit pulse.
engine::Node* labelCopy(Widget* label) {
    std::string text;
    if (auto* atlas = dynamic_cast<engine::ui::TextAtlas*>(label)) text = atlas->getString();
    engine::LabelAtlas* copy = digitLabel(text);
    return copy;
}

// Converting the node's own (0, 0) takes in the position and scale of every parent, such as the
// shrink of placeHud. Without a node the result is the world's origin, so callers still get a
// usable point.
Vec2 worldBottomLeft(engine::Node* node) {
    if (!node) return Vec2(0, 0);
    return node->convertToWorldSpace(Vec2(0, 0));
}

} // namespace

// --- creation and life ----------------------------------------------------------------------------

engine::Scene* BoardView::scene(int mapId) {
    engine::Scene* scene = engine::Scene::create();
    BoardView* view = BoardView::create(mapId);
    if (!scene || !view) return nullptr;
    scene->setTag(kSceneTag);
    // Set after create, so during init Global::boardView still has its former value. When the
    // former view is destroyed later it leaves this pointer alone, because the destructor clears
    // it only if it still points to the view being destroyed.
    Global::boardView = view;
    scene->addChild(view);
    return scene;
}

BoardView* BoardView::create(int id) {
    auto* view = new BoardView();
    // Has to be set before init, where buildBoard uses it to find the level's record.
    view->mapId = id;
    if (!view->init()) {
        // Not autoreleased yet, so a plain delete is right here. The destructor therefore also has
        // to cope with a view whose init stopped early.
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

// The order of the steps matters. The board must exist before the background is given to its cell
// cache and before fitBoard, initBar and setTarget read it. The HUD must be placed before
// fitBoard, which measures the room between the bars. A missing board or layout does not make init
// fail: the later steps test for null, and onEnter deals with a level that has no board.
bool BoardView::init() {
    if (!BaseUI::init()) return false;
    // A goal window made without its own callback starts the live level's play.
    TargetPopWin::setDefaultDone([] {
        // Looks the view up when called instead of capturing it, since this default is kept by the
        // window class and can outlast the view that set it.
        if (Global::boardView) Global::boardView->onTargetGone();
    });
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kBoardSheet);
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPropSheet);

    buildBoard();

    cursor = BoardCursor::create(this);
    if (cursor) addChild(cursor, kZCursor);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode key, engine::Event*) {
        // The board's keys while nothing covers it; windows have their own.
        if (cursor && !PublicPopWin::openWin && !isShowingTarget && Global::boardView == this)
            cursor->onKey(key);
    };
    // The back key acts on release, the board's keys on press. A picked-up piece takes the back
    // key first and is put down; with no piece picked, or with a window open, the key goes on to
    // Global::onPressReturn.
    keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
        if (key != engine::KeyCode::KEY_BACK) return;
        if (cursor && !PublicPopWin::openWin && cursor->putDownOnBack()) return;
        Global::onPressReturn();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // A touch or click hands play back to the pointer; it goes on to the board as ever.
    auto* pointer = engine::EventListenerTouchOneByOne::create();
    // Returning false leaves the touch unclaimed, so hiding the cursor does not keep it from the
    // board or the buttons.
    pointer->onTouchBegan = [this](engine::Touch*, engine::Event*) {
        if (cursor) cursor->hide();
        return false;
    };
    getEventDispatcher()->addEventListenerWithFixedPriority(pointer, kPointerWatchPriority);
    // A fixed-priority listener is not tied to a node's life as the keyboard listener above is. It
    // is kept so that the destructor can remove it; otherwise its lambda would be called with a
    // view that is gone.
    pointerWatch = pointer;

    engine::Director* director = engine::Director::getInstance();
    visibleOrigin = director->getVisibleOrigin();
    const engine::Size win = director->getWinSize();
    if (auto* background = engine::Sprite::create(kBackground)) {
        background->setPosition(win.width / 2, win.height / 2);
        addChild(background, kZBackground);
        // The board's cells are cached together with the part of the background under them.
        if (mapBoard)
            if (auto* cells = dynamic_cast<engine::CachedNode*>(mapBoard->getGridLayer()))
                cells->setUnderlay(background);
    }

    if (initWidget(kLayout, kZLayout)) {
        // The layout's own positions and scales are noted here before placeHud changes them.
        // placeHud works from these notes each time, so repeated changes of screen shape do not
        // add up.
        for (const HudAnchor& anchor : kHudAnchors)
            if (Widget* w = getWidgetByName(anchor.widget))
                hudPlaces.push_back({w, anchor.edge, w->getPosition(), w->getScaleX(), w->getScaleY()});
        placeHud();
        enlargeLabels({"aLabelCheck", "aLabelTime", "aLabelScore"});
        if (Widget* pause = getWidgetByName("btPause"))
            pause->addTouchEventListener([](engine::Ref*, TouchEventType type) {
                if (type == TouchEventType::ENDED) PublicPopWin::showSettingWin(WOT_BOARD);
            });
        if (Widget* help = getWidgetByName("btHelp"))
            help->addTouchEventListener([](engine::Ref*, TouchEventType type) {
                if (type == TouchEventType::ENDED) PublicPopWin::showHelpWin();
            });
    }
    fitBoard();
    showPropsUI();
    reloadProps();
    initBar();
    UserData::getInstance()->saveData();
    setTarget();

    scoreSteps = 0;
    scoreRemainder = 0;
    // The score label is moved by this timer alone. playedUpdateScore only sets how far it has to
    // go, and updateScheduleScore takes one step per tick, doing nothing while there is no step or
    // remainder left.
    schedule([this](float dt) { updateScheduleScore(dt); }, kScoreStepInterval, "BoardView::score");
    if (MapBoard::isDrawingEnabled()) schedule([this](float) { warmUpArt(); }, 0, "BoardView::warmUpArt");
    return true;
}

// Pictures first shown in play (clear effects, digits, banners, powers) would otherwise be
// decoded and uploaded in the frame that first shows them. A few a frame keeps the first frames
// as quick as before; the whole list is ready long before the target window lets play start.
void BoardView::warmUpArt() {
    // Runs once a frame until the list is done. The first call that finds a renderer builds the
    // list, and that same call already starts on it. With 20 entries the calls take 6, 6, 6 and 2,
    // and the fourth one clears the list and unschedules itself. Without a renderer it gives up
    // after the frames allowed below.
    constexpr size_t kPerFrame = 6;
    constexpr int kPatience = 600; // frames to wait for a renderer (none while headless)
    engine::Renderer* renderer = engine::Director::getInstance()->getRenderer();
    if (!renderer) {
        if (++artWaitFrames > kPatience) unschedule("BoardView::warmUpArt");
        return;
    }
    if (!artListed) {
        artListed = true;
        const BoardArt::NamedFiles named = BoardArt::namedFiles();
        for (const std::string& image : named.images)
            artToWarm.push_back({image, {}});
        for (const char* image :
             {kDigits, kDoneMark, kScoreToken, kStreakTexture, kGlowImage, Star::kGlowImage})
            artToWarm.push_back({image, {}});
        for (const BoardArt::NamedFiles::List& list : named.frameLists)
            artToWarm.push_back({"", list.series});
    }
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // The limit counts list entries, not textures: a frame series is one entry, and the texture of
    // each of its frames is prepared in the same call. A very long series therefore makes that one
    // frame longer.
    for (size_t n = 0; n < kPerFrame && artWarmed < artToWarm.size(); ++n) {
        const ArtToWarm& art = artToWarm[artWarmed++];
        if (!art.image.empty()) {
            // An image that is not there is passed over but still counts as handled, so one
            // missing file cannot keep the task running.
            if (engine::FileUtils::getInstance()->isFileExist(art.image))
                renderer->prepareTexture(cache->addImage(art.image));
            continue;
        }
        // Entries with an empty image name are frame series; the list above fills either the one
        // field or the other.
        for (engine::SpriteFrame* frame : BoardArt::frames(art.series))
            if (frame) renderer->prepareTexture(frame->getTexture());
    }
    if (artWarmed >= artToWarm.size()) {
        artToWarm.clear();
        unschedule("BoardView::warmUpArt");
    }
}

BoardView::~BoardView() {
    // Only this listener needs removing by hand from the dispatcher; see where pointerWatch is set
    // in init.
    if (pointerWatch) getEventDispatcher()->removeEventListener(pointerWatch);
    GameEvent::removeEventListener(this, GameEventName::DC_Props);
    GameEvent::removeEventListener(this, GameEventName::OpenWinEvent);
    GameEvent::removeEventListener(this, GameEventName::CloseWinEvent);
    if (mapBoard) {
        // The board is a child and is released after this destructor's body, so it must lose its
        // host now or it could still call into a view that is half gone.
        mapBoard->setHost(nullptr);
        UserData::getInstance()->saveData(); // leaving a level is a save point
    }
    mapBoard = nullptr;
    if (Global::boardView == this) Global::boardView = nullptr;
}

void BoardView::buildBoard() {
    // An id below 1 leaves mapBoard null. The scene is still made, and onEnter then treats the
    // level as one that cannot be played.
    if (mapId < 1) return;
    if (mapBoard) {
        // The old board is cut off from the view before it is removed, so that nothing it still
        // does on its way out reaches the new set-up.
        mapBoard->setHost(nullptr);
        mapBoard->removeFromParent();
        mapBoard = nullptr;
    }
    // A replayed simulator game deals as the simulator's bots do: the seed gives the record's
    // colour order (read afresh), then deals the board from its start.
    uint64_t deal = 0;
    SysMap* record = nullptr;
    if (Global::takeNextDeal(deal)) {
        seedGameRandom(static_cast<unsigned long>(deal));
        record = Global::reloadSysMap(mapId);
        // Seeding a second time puts the generator back to its start, so the deal does not depend
        // on how many numbers reading the record has used up. Leaving out either seeding would
        // give a board that differs from the simulator's.
        seedGameRandom(static_cast<unsigned long>(deal));
    } else {
        record = Global::getSysMap(mapId);
    }
    if (record)
        for (int i = 0; i < 4; ++i)
            propsId[i] = record->propsId[i];
    mapBoard = MapBoard::create(record);
    if (!mapBoard) return;
    UserData::getInstance()->setOpenMapId(mapBoard->getMapId());
    addChild(mapBoard, kZBoard);
    mapBoard->setHost(this); // tells us at once when the board is already unplayable
}

// The layout is made for the design screen. Each HUD group keeps its distance from the edge it follows
// (kHudAnchors); on a screen narrower than 9:16 the groups shrink about the middle so that
// nothing is cut. Placed from the layout's own positions, so it can run again for a new shape.
void BoardView::placeHud() {
    // Works from hudPlaces, never from the present positions. Example: on a screen 0.8 times as
    // wide as the design, shrink is 0.8; a top widget 100 points below the design's top edge then
    // stands 80 points below the visible top, and one 100 points right of the middle stands 80
    // right of it. A wider screen keeps shrink at 1, so the groups move to their edges but do not
    // grow.
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const float shrink = std::min(1.0f, visible.width / kDesignWidth);
    const float bottom = visibleOrigin.y, top = visibleOrigin.y + visible.height;
    for (const HudPlace& place : hudPlaces) {
        const Vec2& p = place.designPos;
        const float x = kDesignWidth / 2 + (p.x - kDesignWidth / 2) * shrink;
        const float y =
            place.edge == HudEdge::Top ? top - (kDesignHeight - p.y) * shrink : bottom + p.y * shrink;
        place.widget->setPosition(Vec2(x, y));
        place.widget->setScale(place.designScaleX * shrink, place.designScaleY * shrink);
    }
}

void BoardView::onScreenShape() {
    BaseUI::onScreenShape();
    // visibleOrigin is a stored copy and has to be refreshed first, as placeHud and fitBoard read
    // it. After them comes the cursor, which takes its place and scale from the board and would
    // otherwise sit where the board used to be.
    visibleOrigin = engine::Director::getInstance()->getVisibleOrigin();
    placeHud();
    fitBoard();
    if (cursor) cursor->place();
    if (auto* notice = getChildByTag(kNoticeTag)) notice->setPosition(kNoticePoint + visibleOrigin);
    for (engine::Node* node : getChildren())
        if (auto* guide = dynamic_cast<NewGuild*>(node)) guide->relayout();
}

// The board keeps its own place on a 9:16 screen; where the HUD leaves less room (3:4, or a
// narrow 9:19.5 screen) it shrinks and is centred between the top and bottom bars.
void BoardView::fitBoard() {
    if (!mapBoard) return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    float top = visibleOrigin.y + visible.height, bottom = visibleOrigin.y;
    // A missing widget answers with a huge value, positive here and negative in highest, so it
    // drops out of the min and max below and leaves the edge of the visible area in force.
    auto lowest = [](Widget* w) { return w ? w->convertToWorldSpace(Vec2(0, 0)).y : 1e9f; };
    auto highest = [](Widget* w) {
        return w ? w->convertToWorldSpace(Vec2(0, w->getContentSize().height)).y : -1e9f;
    };
    if (getRootWidget()) {
        // The room ends at the lowest foot among the top widgets and the highest head among the
        // bottom ones. The values are world points taken after placeHud, so the shrink of the HUD
        // is already in them.
        top = std::min({top, lowest(getWidgetByName("Image_9")), lowest(getWidgetByName("imgScorePanel"))});
        bottom = std::max({bottom, highest(getWidgetByName("ImgDown")), highest(getWidgetByName("btDaoju1")),
                           highest(getWidgetByName("btPause"))});
    }
    // The board keeps its 5-point side margins of the design width.
    const float boardSide = 9 * MapGrid::kSize;
    // Kept at 1 or more, so that bars which meet or overlap cannot give the board a zero or
    // negative scale.
    const float room = std::max(1.0f, top - bottom - 2 * kBoardMargin);
    // The tightest of the three limits wins, and the board is never drawn larger than designed.
    // Example: with a board side of 700 points, a room of 560 gives 0.8, unless the screen's width
    // asks for less.
    const float scale = std::min({1.0f, visible.width / kDesignWidth, room / boardSide});
    mapBoard->setScale(scale);
    // The middle of the 9 × 9 area, moved by the board's own centring offset, goes to the middle
    // of the room (the layer scales about its anchor, so the position is corrected afterwards).
    const Vec2 align = mapBoard->getAlignOffset();
    const Vec2 areaCentre(boardSide / 2 - align.x, kDesignHeight - boardSide / 2 - align.y);
    const Vec2 want(visibleOrigin.x + visible.width / 2, (top + bottom) / 2);
    // Measured after setScale, so the shift also makes up for what the scaling moved. It is
    // relative to the present position: a second call for the same shape finds the centre already
    // in place and shifts by nothing.
    const Vec2 got = convertToNodeSpace(mapBoard->convertToWorldSpace(areaCentre));
    mapBoard->setPosition(mapBoard->getPosition() + (want - got));
}

void BoardView::onEnter() {
    BaseUI::onEnter();
    // A scene can be entered again after another one has covered it. The guard keeps a later entry
    // from spending a second heart, adding the listeners twice or opening the target window again.
    if (entered) return;
    entered = true;
    SoundMgr::getInstance()->playBgMusic();
    Global::boardView = this;
    GameEvent::addEventListener(this, GameEventName::OpenWinEvent,
                                [this](engine::EventCustom*) { openWinEvent(); });
    GameEvent::addEventListener(this, GameEventName::CloseWinEvent,
                                [this](engine::EventCustom*) { closeWinEvent(); });
    GameEvent::addEventListener(this, GameEventName::DC_Props,
                                [this](engine::EventCustom*) { reloadProps(); });
    isPropUsing = false;

    // Tested before the heart is spent. heartSpent is then still false, and leaveUnplayableLevel
    // has no heart to add.
    if (!mapBoard || mapBoard->isUnplayable()) {
        leaveUnplayableLevel();
        return;
    }
    // The heart is saved the moment it is spent: a kill during play must not give it back.
    UserData* user = UserData::getInstance();
    user->subAP(1);
    // Remembered so that leaveUnplayableLevel gives back exactly the heart this view took, and
    // only once.
    heartSpent = true;
    user->saveData();
    if (showNewKinds()) return; // the target window follows the card
    showTargetWin();
}

// Opens one card for the level's new kinds that the player has not seen yet. True means the card
// is open and its closing will show the target window; false means nothing was opened and the
// caller has to show that window itself.
bool BoardView::showNewKinds() {
    SysMap* record = Global::getSysMap(mapId);
    if (!record) return false;
    std::vector<LevelKind> cards;
    for (LevelKind kind : LevelKinds::newIn(*record))
        if (!SeenKinds::isSeen(LevelKinds::key(kind))) cards.push_back(kind);
    if (cards.empty()) return false;
    HelpPopWin* card = HelpPopWin::createIntro(cards, [this] {
        // The card can close after the level has been left. The captured pointer is only compared
        // with the live view until they are known to match, and used after that.
        if (Global::boardView == this) showTargetWin();
    });
    // The card is a window like any other (the back key closes it); the target window waits.
    isShowingTarget = false;
    // If the card cannot be opened, the kinds stay unseen and will be offered again, and onEnter
    // goes straight on to the target window.
    if (!PublicPopWin::openWindow(card)) return false;
    // Seen once it is shown: a card is never shown twice, even when the level is left at once.
    for (LevelKind kind : cards)
        SeenKinds::markSeen(LevelKinds::key(kind));
    return true;
}

void BoardView::showTargetWin() {
    if (!mapBoard) return;
    // While this is set, the key handler in init sends nothing to the cursor. It is cleared in
    // onTargetGone, so each way out of the target window has to pass through there.
    isShowingTarget = true;
    // The window is our child: we outlive it.
    if (auto* target = TargetPopWin::create(static_cast<MapLimit>(mapBoard->getLimitType()), mapId,
                                            [this] { onTargetGone(); })) {
        addChild(target, kZTarget);
        return;
    }
    // No target window (its layout cannot be read): play starts as if it had gone at once.
    onTargetGone();
}

// The single way from the target window into play. A time level first runs the countdown, whose
// end calls beginGame; for other limits start is called directly.
void BoardView::onTargetGone() {
    isShowingTarget = false;
    if (!mapBoard) return;
    if (mapBoard->getLimitType() == MapLimitTime)
        playCountdown();
    else
        start();
}

// --- start of play ------------------------------------------------------------------------------

void BoardView::start() {
    if (!mapBoard) return;
    // Any other limit type starts nothing, and the board stays idle.
    if (mapBoard->getLimitType() == MapLimitMove || mapBoard->getLimitType() == MapLimitTime) beginGame();
}

void BoardView::beginGame() {
    // Tested again although onEnter has done so, because windows and the countdown lie between the
    // two and the board may have reported itself unplayable meanwhile.
    if (!mapBoard || mapBoard->isUnplayable()) return;
    mapBoard->start();
    // The guide is shown until the level has its first star; replaying a level already won runs
    // without it. The board is started first, so the guide is built over a running board.
    if (UserData::getInstance()->getMapStar(mapId) < 1 && NewGuild::isExistsNewGuild(mapId)) {
        if (NewGuild* guide = NewGuild::create(mapId, this)) addChild(guide, kZGuide);
    }
}

// --- window events --------------------------------------------------------------------------------

void BoardView::openWinEvent() {
    // During the countdown the board has not started, so the number's sprite is what has to stand
    // still. Pausing it halts its whole chain of actions, and with it the start of play.
    if (countdownSprite) {
        countdownSprite->pause();
        return;
    }
    if (mapBoard) mapBoard->pauseLoop();
}

void BoardView::closeWinEvent() {
    if (countdownSprite) {
        countdownSprite->resume();
        return;
    }
    // Resumes only while a pause is counted, so a close event that had no pause before it does not
    // resume the loop once too often.
    if (mapBoard && mapBoard->getLoopLockCnt() > 0) mapBoard->resumeLoop();
}

// --- targets and limit -------------------------------------------------------------------------

void BoardView::setTarget() {
    // Meant to run once per view: addCount adds a new label each time, so a second run would lay
    // one count over another. Later changes go through updateTargetValue and updateMapLimitValue.
    if (!mapBoard) return;
    visible("labelTargetType", true);
    visible("aLabelTime", true);
    if (auto* kind = dynamic_cast<engine::ui::ImageView*>(getWidgetByName("labelTargetType")))
        kind->loadTexture(mapBoard->getLimitType() == MapLimitMove ? "move.png" : "time.png",
                          Widget::TextureResType::PLIST);
    setValue("aLabelTime", std::to_string(mapBoard->getLimitValue()));

    auto addCount = [](Widget* slot, int value, bool centred) {
        if (!slot) return;
        engine::LabelAtlas* label = digitLabel(std::to_string(value));
        if (!label) return;
        if (centred) {
            label->setAnchorPoint(Vec2(0.5f, 0.5f));
            label->setPosition(146, 30);
        } else {
            // Under the icon, inside the slot: the count never covers the piece it counts.
            label->setAnchorPoint(Vec2(0.5f, 0));
            label->setScale(kSlotCountScale);
            label->setPosition(slot->getContentSize().width / 2, kSlotCountY);
        }
        slot->addChild(label, 4, kLabelTag);
    };
    auto loadItem = [this](int i, const std::string& file) {
        if (auto* img = dynamic_cast<engine::ui::ImageView*>(getWidgetByName("imgitem" + std::to_string(i))))
            img->loadTexture(file);
    };

    if (mapBoard->getTargetType() == MapTargetScore) {
        visible("Panel_22", true);
        addCount(getWidgetByName("Panel_22"), mapBoard->getTargetValue(), true);
    }
    // Only a shells goal takes its count from the board's shells; for other goals 0 is passed and
    // the counts come from getNeedClearCnt.
    const int shells = mapBoard->getTargetType() == MapTargetShell ? mapBoard->getShellCnt() : 0;
    for (const GoalSlot& goal : GoalSlots::of(mapBoard->getTargetType(), mapBoard->getNeedClearItem(),
                                              mapBoard->getNeedClearCnt(), shells)) {
        const std::string slot = "ImgTarget" + std::to_string(goal.slot);
        loadItem(goal.slot, goal.image);
        visible(slot, true);
        // An uncounted slot gets its icon but no label. updateTargetValue looks for the label
        // first, so it neither writes to such a slot nor marks it as done.
        if (goal.count != GoalSlot::kUncounted) addCount(getWidgetByName(slot), goal.count, false);
    }
    setValue("aLabelCheck", std::to_string(mapId));
}

void BoardView::addDoneMark(int slot) {
    Widget* box = getWidgetByName("ImgTarget" + std::to_string(slot));
    // Slots are numbered from 1, as in the widget names, while targetDone starts at 0. The flag
    // keeps a finished goal from getting a second mark, and it is set below even when the picture
    // cannot be loaded.
    if (!box || targetDone[slot - 1]) return;
    if (auto* mark = engine::Sprite::create(kDoneMark)) {
        mark->setPosition(70, 12);
        mark->setScale(1.77f);
        box->addChild(mark, 5);
        mark->runAction(engine::ScaleTo::create(0.5f, 1.0f));
    }
    targetDone[slot - 1] = true;
}

void BoardView::updateTargetValue() {
    if (!mapBoard) return;
    auto refresh = [this](int slot, int value) {
        Widget* box = getWidgetByName("ImgTarget" + std::to_string(slot));
        if (!box) return;
        auto* label = dynamic_cast<engine::LabelAtlas*>(box->getChildByTag(kLabelTag));
        if (!label) return;
        // More can be cleared than the goal asks for: a remaining count of -2 is written as 0, and
        // the slot then counts as done just as it does at exactly 0.
        label->setString(std::to_string(std::max(0, value)));
        if (value <= 0 && !targetDone[slot - 1]) {
            label->setVisible(false);
            addDoneMark(slot);
        }
    };
    if (mapBoard->getTargetType() == MapTargetShell) {
        refresh(1, mapBoard->getShellCnt());
    } else if (mapBoard->getTargetType() == MapTargetClear || mapBoard->getTargetType() == MapTargetDropOut) {
        // All three slots are tried; those the level does not use have no count label, so refresh
        // returns before it reads their value.
        for (int i = 1; i <= 3; ++i)
            refresh(i, mapBoard->getNeedClearCnt()[i - 1]);
    }
}

void BoardView::updateMapLimitValue() {
    if (!mapBoard) return;
    Widget* label = getWidgetByName("aLabelTime");
    if (!label) return;
    const int left = mapBoard->getLimitValue();
    setValue("aLabelTime", std::to_string(left));
    // Removes the pulsing copy of the last call, so there is never more than one, whatever state
    // its animation was in.
    label->removeAllChildren();
    // The label turns transparent while its pulsing copy shows, so the copy must not inherit it.
    label->setCascadeOpacityEnabled(false);
    // An earlier pulse may have been cut off while the label was transparent. When the limit is
    // above the warning range again, the number has to be made visible here.
    if (left > kLowLimit) label->setOpacity(255);
    if (left > kLowLimit || isBonusTime) return;

    SoundMgr::getInstance()->playSound(SoundCountDown);
    label->setOpacity(0);
    engine::Node* copy = labelCopy(label);
    if (!copy) {
        // Without a copy to stand in for it, the label must become visible again or the limit
        // could not be read.
        label->setOpacity(255);
        return;
    }
    copy->setAnchorPoint(Vec2(0.5f, 0.5f));
    copy->setPosition(label->getContentSize().width / 2, label->getContentSize().height / 2);
    copy->setScale(2.0f);
    copy->setOpacity(0);
    label->addChild(copy, 0, kWarningCopyTag);
    engine::RefPtr<BoardView> self(this);
    if (mapBoard->getLimitType() == MapLimitMove) {
        // The pulse for moves repeats by itself, since the number may stay the same for a long
        // time. Each round takes 0.13 s to shrink from double size and appear, holds for 1 s, then
        // resets the copy for the next round. From the first reset on, the plain label shows
        // beneath it. At 0 moves the copy stops and removes itself.
        auto* reset = engine::CallFuncN::create([self, label](engine::Node* node) {
            node->setScale(2.0f);
            node->setOpacity(0);
            label->setOpacity(255);
            if (self->mapBoard && self->mapBoard->getLimitValue() == 0) {
                node->stopAllActions();
                node->removeFromParent();
            }
        });
        copy->runAction(engine::RepeatForever::create(
            engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(0.13f, 1.0f),
                                                             engine::FadeTo::create(0.13f, 255)}),
                                      engine::DelayTime::create(1.0f), reset})));
    } else {
        // For time, one call makes one pulse. After 0.15 s the copy goes and the label is written
        // afresh from the board, whose value may have moved on since the pulse began.
        auto* done = engine::CallFuncN::create([self, label](engine::Node* node) {
            node->removeFromParent();
            if (self->mapBoard) self->setValue("aLabelTime", std::to_string(self->mapBoard->getLimitValue()));
            label->setOpacity(255);
        });
        copy->runAction(engine::Sequence::create({engine::Spawn::create({engine::ScaleTo::create(0.15f, 1.0f),
                                                                         engine::FadeTo::create(0.15f, 255)}),
                                                  done}));
    }
}

// --- score -----------------------------------------------------------------------------------

void BoardView::initBar() {
    auto* bar = getWidgetByName("barScore");
    if (!bar || !mapBoard) return;
    const float w = bar->getContentSize().width;
    const float s0 = float(mapBoard->getStarScore()[0]), s1 = float(mapBoard->getStarScore()[1]),
                s2 = float(mapBoard->getStarScore()[2]);
    // Places each star at its share of the three-star score, which is the bar's full width.
    // Example: scores 1000, 2000 and 4000 on a bar 400 wide put the stars at 100, 200 and 400. A
    // three-star score of 0 puts the first two at the left end instead of dividing by zero.
    const float x0 = s2 > 0 ? w * s0 / s2 : 0, x1 = s2 > 0 ? w * s1 / s2 : 0;
    Star** stars[3] = {&star1, &star2, &star3};
    const float xs[3] = {x0, x1, w};
    for (int i = 0; i < 3; ++i) {
        Star* star = Star::createWithSpriteFrameName("star1.png");
        if (!star) continue;
        star->setPosition(xs[i], 23.5f);
        bar->addChild(star, 1, i + 1);
        *stars[i] = star;
    }
}

int BoardView::getStartByScore(int score) const {
    if (!mapBoard) return 0;
    const long long s = score;
    // Tested from the highest score down, and reaching a score exactly is enough. With 1000, 2000
    // and 4000, a score of 2000 gives 2 stars and 1999 gives 1.
    if (s >= (long long)mapBoard->getStarScore()[2]) return 3;
    if (s >= (long long)mapBoard->getStarScore()[1]) return 2;
    if (s >= (long long)mapBoard->getStarScore()[0]) return 1;
    return 0;
}

int BoardView::getShownScore() const {
    // The label's text is the only record of the score on show, so each step of the count reads it
    // back from here. It can lag behind the board's real score.
    return toInt(getValue("aLabelScore"));
}

void BoardView::updateScore(const Vec2& worldPos, int totalScore) {
    // The goal counts change at once, while the score waits until the token has landed.
    updateTargetValue();
    engine::Sprite* token = engine::Sprite::create(kScoreToken);
    if (!token) token = engine::Sprite::create(); // the flight still carries the score
    token->setPosition(convertToNodeSpace(worldPos));
    addChild(token, kZFlight);
    // Without a bar the token's goal is its own starting point: it does not move, but the action
    // still ends and brings the score.
    Vec2 to = convertToNodeSpace(worldPos);
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(getWidgetByName("barScore"))) {
        const Vec2 left = worldBottomLeft(bar);
        const Vec2 right = bar->convertToWorldSpace(Vec2(bar->getContentSize().width, 0));
        // Aims at the end of the bar's filled part, so at 40 percent the point lies two fifths of
        // the way from left to right. It is fixed at take-off and does not follow a bar that grows
        // during the flight.
        to = convertToNodeSpace(left + (right - left) * (bar->getPercent() / 100.0f));
    }
    engine::RefPtr<BoardView> self(this);
    token->runAction(
        engine::Sequence::create({engine::MoveTo::create(Comfort::flightTime(kScoreFlightTime), to),
                                  engine::CallFuncN::create([self, totalScore](engine::Node* n) {
                                      self->playedUpdateScore(n, totalScore);
                                  })}));
}

void BoardView::playedUpdateScore(engine::Node* sprite, int totalScore) {
    if (sprite) sprite->removeFromParent();
    const int current = getShownScore();
    scoreSteps = float(kScoreSteps);
    // Splits the way from the shown score to the new total into equal whole steps and a rest.
    // Example: with 10 steps, going from 100 to 157 gives ten steps of 5, up to 150, and then 7.
    // If the next token lands before that is done, the split is made anew from the score then
    // shown, so no points are added twice.
    scoreStep = std::floor(float(totalScore - current) / float(kScoreSteps));
    scoreRemainder = (totalScore - current) % kScoreSteps;
}

void BoardView::updateScheduleScore(float) {
    // scoreSteps is a float but only ever holds whole numbers, so the test against 0 is exact. The
    // rest is added on the tick after the last full step and then cleared.
    if (scoreSteps != 0) {
        scoreSteps -= 1;
        updateLabel(scoreStep, float(getShownScore()));
    } else if (scoreRemainder != 0) {
        updateLabel(float(scoreRemainder), float(getShownScore()));
        scoreRemainder = 0;
    }
}

void BoardView::updateLabel(float step, float current) {
    const int shown = int(std::floor(current + step));
    setValue("aLabelScore", std::to_string(shown));
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(getWidgetByName("barScore"))) {
        const float s2 = mapBoard ? float(mapBoard->getStarScore()[2]) : 0;
        // A three-star score of 0 counts as reached and fills the bar.
        const float ratio = s2 > 0 ? float(shown) / s2 : 1;
        bar->setPercent(ratio >= 1 ? 100 : std::max(0.0f, ratio * 100));
    }
    starCount = getStartByScore(shown);
    // Stars light only on the step that crosses a score, judged by the score on show. The loop
    // starts from the first star, so a step that passes two scores lights both, and isShining
    // keeps those already lit from starting again.
    if (getStartByScore(int(current)) < starCount) {
        Star* stars[3] = {star1, star2, star3};
        for (int i = 0; i < starCount; ++i)
            if (stars[i] && !stars[i]->isShining) stars[i]->shiningStar();
    }
}

engine::Vec2 BoardView::getScoreUIPos() const {
    return worldBottomLeft(getWidgetByName("imgbar"));
}

engine::Size BoardView::getScoreUISize() const {
    Widget* bar = getWidgetByName("imgbar");
    if (!bar) return engine::Size(0, 0);
    // Converts two opposite corners, because the content size alone would leave out the shrink
    // that placeHud puts on the HUD.
    const Vec2 a = bar->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = bar->convertToWorldSpace(Vec2(bar->getContentSize().width, bar->getContentSize().height));
    return engine::Size(b.x - a.x, b.y - a.y);
}

engine::Vec2 BoardView::getPropsUIPos(int n) const {
    return worldBottomLeft(getWidgetByName("btDaoju" + std::to_string(n)));
}

// --- countdown, combo, bonus time ---------------------------------------------------------------

// The ready-go countdown, seconds and degrees: each number fades in (3 is there at once), wobbles
// to 30 and back to -10 degrees, holds, then leaves turning straight, fading and growing to twice
// its size; "go" holds longer and leaves without turning. 0.7 + 2 x 0.8 + 0.8 = 3.1 s in all.
constexpr float kCountFadeInTime = 0.1f, kCountWobbleTime = 0.1f, kCountHoldTime = 0.3f,
                kCountGoHoldTime = 0.5f, kCountLeaveTime = 0.2f;
constexpr float kCountWobbleAngle = 30, kCountWobbleBackAngle = -10, kCountLeaveScale = 2.0f;
// Combo and bonus-time banners, seconds: a banner pops in (fading in while it shrinks from twice
// its size), settles to its size, holds, then leaves fading while it grows.
constexpr float kBannerPopTime = 0.05f, kBannerSettleTime = 0.1f, kBannerLeaveTime = 0.2f;
// The pop goes below full size, from 2 down to 0.87, so settling back to 1 reads as a small
// bounce.
constexpr float kBannerStartScale = 2.0f, kBannerPopScale = 0.87f, kBannerLeaveScale = 1.24f;
constexpr float kComboHoldTime = 0.8f, kBonusHoldTime = 1.6f;
// Reduced motion: the bonus banner only fades in, as long as the pop and the settle take.
constexpr float kStillBannerFadeTime = 0.15f;
// The bonus banner's sparkles fade in, then down to a glimmer; its glow turns 90 degrees a second.
constexpr float kSparkleFadeTime = 0.5f, kGlowTurnTime = 1.0f, kGlowTurnAngle = 90;
// Opacity on a scale of 0 to 255, about 13 percent.
constexpr uint8_t kSparkleGlimmer = 34;
// A bonus shot flies from the limit counter to its cell.
constexpr float kShotTime = 0.07f;

Vec2 BoardView::bannerPoint() const {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    return Vec2(win.width * 0.5f, win.height * 5.0f / 9.0f + 70);
}

void BoardView::playCountdown() {
    // A countdown already running is not started again. countdownSprite also tells openWinEvent
    // and closeWinEvent what to pause: while it is set, the number; afterwards, the board's loop.
    if (countdownSprite) return;
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("CountTime3.png");
    if (!sprite) sprite = engine::Sprite::create(); // the countdown's timing still starts the board
    countdownSprite = sprite;
    SoundMgr::getInstance()->playSound(SoundCountDown);
    sprite->setPosition(bannerPoint());
    addChild(sprite, kZCountdown);
    countDownCall(sprite, 3);
}

// Shows one number and calls itself for the next from the end of its action chain: 3, 2, 1, then 0
// for "go", which ends in countDone instead. The same sprite is used throughout, so pausing it
// stops the countdown at any number.
void BoardView::countDownCall(engine::Node* node, int n) {
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite || n < 0 || n > 3) return;
    engine::RefPtr<BoardView> self(this);
    auto next = [self, n](engine::Node* s) { self->countDownCall(s, n - 1); };
    auto outTogether = [] {
        return engine::Spawn::create({engine::RotateTo::create(kCountLeaveTime, 0),
                                      engine::FadeOut::create(kCountLeaveTime),
                                      engine::ScaleTo::create(kCountLeaveTime, kCountLeaveScale)});
    };
    auto wobble = [] {
        return engine::Sequence::create({engine::RotateTo::create(kCountWobbleTime, kCountWobbleAngle),
                                         engine::RotateTo::create(kCountWobbleTime, kCountWobbleBackAngle)});
    };
    // The 3 needs no new picture, sound or fade-in, because playCountdown has made the sprite with
    // it and played the sound.
    if (n == 3) {
        sprite->runAction(engine::Sequence::create({wobble(), engine::DelayTime::create(kCountHoldTime),
                                                    outTogether(), engine::CallFuncN::create(next)}));
        return;
    }
    sprite->setSpriteFrame("CountTime" + std::to_string(n) + ".png");
    SoundMgr::getInstance()->playSound(SoundCountDown);
    // The number before left the sprite transparent and at twice its size, so its scale has to
    // come back to 1 along with the opacity.
    auto fadeIn = engine::Spawn::create(
        {engine::FadeIn::create(kCountFadeInTime), engine::ScaleTo::create(kCountFadeInTime, 1.0f)});
    if (n > 0) {
        sprite->runAction(
            engine::Sequence::create({fadeIn, wobble(), engine::DelayTime::create(kCountHoldTime),
                                      outTogether(), engine::CallFuncN::create(next)}));
    } else {
        sprite->runAction(engine::Sequence::create(
            {fadeIn, engine::DelayTime::create(kCountGoHoldTime),
             engine::Spawn::create({engine::FadeOut::create(kCountLeaveTime),
                                    engine::ScaleTo::create(kCountLeaveTime, kCountLeaveScale)}),
             engine::CallFunc::create([self] { self->countDone(); })}));
    }
}

void BoardView::countDone() {
    if (countdownSprite) countdownSprite->removeFromParent();
    // Cleared before play begins: from here on window events have to pause the board's loop, not
    // the number.
    countdownSprite = nullptr;
    beginGame();
}

void BoardView::playComboAction(int combo) {
    // Short combos pass in silence. Combos of 4, 5 and 6 take banners 1, 2 and 3, and from 7 on it
    // is banner 4.
    if (combo >= 1 && combo <= 3) return;
    int banner = 4;
    if (combo >= 4 && combo <= 6) banner = combo - 3;
    // Relies on the four combo sounds following one another in the sound list, starting at
    // SoundCombo1.
    SoundMgr::getInstance()->playSound(SoundCombo1 + banner - 1);
    if (Comfort::reducedMotion) return; // the sound says it; no banner flashes
    engine::Sprite* sprite =
        engine::Sprite::createWithSpriteFrameName("label_combo_" + std::to_string(banner) + ".png");
    if (!sprite) return;
    sprite->setPosition(bannerPoint());
    sprite->setScale(kBannerStartScale);
    sprite->setOpacity(0);
    addChild(sprite, kZCombo);
    sprite->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::FadeIn::create(kBannerPopTime),
                                engine::ScaleTo::create(kBannerPopTime, kBannerPopScale)}),
         engine::ScaleTo::create(kBannerSettleTime, 1.0f), engine::DelayTime::create(kComboHoldTime),
         engine::Spawn::create({engine::FadeOut::create(kBannerLeaveTime),
                                engine::ScaleTo::create(kBannerLeaveTime, kBannerLeaveScale)}),
         engine::RemoveSelf::create()}));
}

void BoardView::playBonusTimeAction(const Callback& callback) {
    bonusCallback = callback;
    // Not cleared when the banner ends: from here on btDaojuCallBack ignores the props bar and
    // updateMapLimitValue gives no more low-limit warnings.
    isBonusTime = true;
    const engine::Size win = engine::Director::getInstance()->getWinSize();

    engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName("bonustime.png");
    if (!banner) banner = engine::Sprite::create(); // the sequence still ends and calls back
    const float cx = banner->getContentSize().width / 2, cy = banner->getContentSize().height / 2;
    struct Sparkle {
        float dx, dy, scale, delay;
    };
    static const Sparkle sparkles[] = {
        {-114, 78, 0.72f, 0.1f}, {-232, -37, 1.14f, 0.6f}, {-86, 38, 0.83f, 0.3f}, {36, 40, 0.88f, 0.2f},
        {-181, -27, 1.0f, 0.5f}, {129, -41, 1.35f, 0.1f},  {121, 14, 1.0f, 0.2f}};
    // Reduced motion: the banner without sparkles, turning glow or pops, for the same time (the
    // board waits for it).
    const bool still = Comfort::reducedMotion;
    for (const Sparkle& s : sparkles) {
        if (still) break;
        engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("xingxing.png");
        if (!star) continue;
        star->setPosition(cx + s.dx, cy + s.dy);
        star->setScale(s.scale);
        star->setOpacity(0);
        banner->addChild(star, 4);
        star->runAction(engine::Sequence::create(
            {engine::DelayTime::create(s.delay), engine::FadeIn::create(kSparkleFadeTime),
             engine::FadeTo::create(kSparkleFadeTime, kSparkleGlimmer)}));
    }
    if (engine::Sprite* glow = still ? nullptr : engine::Sprite::create(kGlowImage)) {
        glow->setOpacity(152);
        glow->setScale(1.6f);
        glow->runAction(
            engine::RepeatForever::create(engine::RotateBy::create(kGlowTurnTime, kGlowTurnAngle)));
        // The factor has to match the glow's setScale above, as the content size does not include
        // the scale and the stencil below is measured from these numbers.
        const float gw = glow->getContentSize().width * 1.6f, gh = glow->getContentSize().height * 1.6f;
        const Vec2 at(cx - 18, cy - 15);
        glow->setPosition(at);
        auto* stencil = engine::DrawNode::create();
        // The stencil covers the lower half of the glow and the clip is inverted, so only the
        // upper half is drawn. The stencil is not a child of the glow: the glow turns while the
        // cut stays level.
        stencil->drawSolidRect(Vec2(at.x - gw / 2, at.y - gh / 2), Vec2(at.x + gw / 2, at.y),
                               engine::Color4F(1, 1, 1, 1));
        auto* clip = engine::ClippingNode::create(stencil);
        clip->setInverted(true);
        clip->addChild(glow, -2);
        banner->addChild(clip, -1);
    }
    banner->setPosition(win.width * 0.5f + 20, win.height * 5.0f / 9.0f + 70);
    banner->setScale(still ? 1.0f : kBannerStartScale);
    banner->setOpacity(0);
    addChild(banner, kZBonusBanner);
    engine::RefPtr<BoardView> self(this);
    // Both forms last equally long, so the board waits the same time either way: 0.05 + 0.1 s for
    // pop and settle, or 0.15 s of fading in, then 1.6 s of hold and 0.2 s to leave, 1.95 s in
    // all.
    engine::FiniteTimeAction* arrive =
        still
            ? static_cast<engine::FiniteTimeAction*>(engine::Sequence::create(
                  {engine::FadeIn::create(kStillBannerFadeTime), engine::DelayTime::create(kBonusHoldTime)}))
            : engine::Sequence::create(
                  {engine::Spawn::create({engine::FadeIn::create(kBannerPopTime),
                                          engine::ScaleTo::create(kBannerPopTime, kBannerPopScale)}),
                   engine::ScaleTo::create(kBannerSettleTime, 1.0f),
                   engine::DelayTime::create(kBonusHoldTime)});
    engine::FiniteTimeAction* leave =
        still ? static_cast<engine::FiniteTimeAction*>(engine::FadeOut::create(kBannerLeaveTime))
              : engine::Spawn::create({engine::FadeOut::create(kBannerLeaveTime),
                                       engine::ScaleTo::create(kBannerLeaveTime, kBannerLeaveScale)});
    banner->runAction(engine::Sequence::create({arrive, leave,
                                                // One step: a removed node runs no further actions, so the
                                                // callback cannot follow a RemoveSelf in the sequence.
                                                engine::CallFuncN::create([self](engine::Node* node) {
                                                    node->removeFromParent();
                                                    // The callback is taken out of the member before it
                                                    // runs, so it may itself set a new one without
                                                    // having it wiped afterwards.
                                                    Callback done = std::move(self->bonusCallback);
                                                    self->bonusCallback = nullptr;
                                                    if (done) done();
                                                })}));
}

void BoardView::bonusAction(const Callback& callback, const Vec2& point) {
    // There is room for one callback only, so the next shot has to wait until this one has called
    // back; starting it earlier would replace the callback of the shot in flight.
    shotCallback = callback;
    const Vec2 target = convertToNodeSpace(point + Vec2(35, 35));
    SoundMgr::getInstance()->playSound(SoundLaunchProp);
    engine::Node* streak =
        engine::MotionStreak::create(0.05f, 10, 10, engine::Color3B(255, 255, 255), kStreakTexture);
    if (!streak) streak = engine::Node::create();
    Widget* counter = getWidgetByName("aLabelTime");
    streak->setPosition(convertToNodeSpace(counter ? worldBottomLeft(counter) : bannerPoint()));
    addChild(streak, kZStreak);
    engine::RefPtr<BoardView> self(this);
    // The common end of a shot, with or without the hit effect. The callback is taken out of its
    // member first, because the board may fire the next shot from inside it.
    auto finish = [self](engine::Node* s) {
        s->removeFromParent();
        Callback done = std::move(self->shotCallback);
        self->shotCallback = nullptr;
        if (done) done();
    };
    auto hit = engine::CallFuncN::create([self, target, finish](engine::Node* s) {
        Res::Frames frames = Res::createFramesWithPList("res/arrow_hit.plist", "arrow_hit_");
        engine::Sprite* sprite = Res::createSpriteWithFrames(frames);
        engine::Animate* play = Res::createAnimateWithFrames(frames, "xiaotx", 0.01f);
        // Without the effect's pictures the shot ends here at once. Returning without finish would
        // leave the board waiting for a callback that never comes.
        if (!sprite || !play) {
            finish(s);
            return;
        }
        sprite->setPosition(s->convertToNodeSpace(self->convertToWorldSpace(target)));
        s->addChild(sprite, 5);
        // The effect is a child of the streak, and finish removes the streak from inside the
        // effect's own action. This reference keeps the streak alive until that callback has run.
        engine::RefPtr<engine::Node> keep(s);
        sprite->runAction(engine::Sequence::create(
            {play, engine::CallFunc::create([keep, finish] { finish(keep.get()); })}));
    });
    streak->runAction(engine::Sequence::create({engine::MoveTo::create(kShotTime, target), hit}));
}

// --- props bar -----------------------------------------------------------------------------------

void BoardView::showPropsUI() {
    for (int n = 1; n <= 4; ++n) {
        Widget* button = getWidgetByName("btDaoju" + std::to_string(n));
        if (!button) continue;
        const int p = propsId[n - 1];
        if (auto* img = dynamic_cast<engine::ui::ImageView*>(child(button, "img"))) {
            img->loadTexture("item_" + std::to_string(p) + "_m.png", Widget::TextureResType::PLIST);
            img->setTag(p);
        }
        if (auto* price = dynamic_cast<engine::ui::TextAtlas*>(child(button, "price"))) {
            const SysProps* props = Sys::getInstance()->getPropsById(p);
            price->setString(std::to_string(props ? props->price : 0));
        }
        button->addTouchEventListener(
            [this](engine::Ref* sender, TouchEventType type) { btDaojuCallBack(sender, type); });
        // btDaojuCallBack gets only the sender and reads the button's number back from this tag.
        button->setTag(n);
    }
}

bool BoardView::pressPropButton(int n) {
    Widget* button = getWidgetByName("btDaoju" + std::to_string(n));
    // A key press must meet the same conditions as a finger. While a prop waits for its cell,
    // setPropUsing has turned the buttons' touch off, and the keys are refused with it.
    if (!button || !button->isVisibleInTree() || !button->isTouchEnabled()) return false;
    btDaojuCallBack(button, TouchEventType::ENDED);
    return true;
}

int BoardView::getCursorCell() const {
    return cursor ? cursor->getCell() : -1;
}

void BoardView::refreshPropButton(int n) {
    Widget* button = getWidgetByName("btDaoju" + std::to_string(n));
    if (!button) return;
    const int owned = UserData::getInstance()->getPropsCnt(propsId[n - 1]);
    auto* count = dynamic_cast<engine::ui::TextAtlas*>(child(button, "aLabelCnt"));
    Widget* add = child(button, "imgAdd");
    if (count) count->setString(std::to_string(std::max(0, owned)));
    // The count and the plus sign take turns: with at least one prop the number shows, with none
    // the sign that a press will buy.
    if (count) count->setVisible(owned >= 1);
    if (add) add->setVisible(owned < 1);
}

void BoardView::reloadProps() {
    for (int n = 1; n <= 4; ++n)
        refreshPropButton(n);
}

void BoardView::showNotice(const std::string& frame, int tag, float seconds) {
    engine::Sprite* notice = engine::Sprite::createWithSpriteFrameName(frame);
    if (!notice) return;
    notice->setPosition(kNoticePoint + visibleOrigin);
    if (tag >= 0)
        addChild(notice, kZNotice, tag);
    else
        addChild(notice, kZNotice);
    // With 0 seconds the notice stays until somebody removes it, which needs a tag to find it by,
    // as setPropUsing does with kNoticeTag.
    if (seconds > 0)
        notice->runAction(
            engine::Sequence::create({engine::DelayTime::create(seconds), engine::RemoveSelf::create()}));
}

void BoardView::btDaojuCallBack(engine::Ref* sender, TouchEventType type) {
    if (type != TouchEventType::ENDED || !mapBoard) return;
    auto* button = dynamic_cast<Widget*>(sender);
    if (!button) return;
    if (mapBoard->isOpLocked() || isBonusTime) return;
    GameEvent::dispatch(GameEventName::MapBoardAllActionFinished, nullptr);
    // The board decides whether a prop is still at work. Props that act at once set isPropUsing as
    // well, and this test releases the flag at the next press once the board reports none.
    if (mapBoard->getPropsStatus() == 0) isPropUsing = false;
    if (isPropUsing) return;

    const int n = button->getTag();
    // The number is used as an index into propsId and propUses below, so anything outside the
    // bar's buttons stops here.
    if (n < 1 || n > kPropButtons) return;
    auto* count = dynamic_cast<engine::ui::TextAtlas*>(child(button, "aLabelCnt"));
    const int p = propsId[n - 1];
    UserData* user = UserData::getInstance();
    const int owned = user->getPropsCnt(p);

    if (owned > 0) {
        const Vec2 centre = button->convertToWorldSpace(
            Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
        mapBoard->setUsePropsPos(mapBoard->convertToNodeSpace(centre));
        // Tested before anything is taken from the player: at the limit for this button only the
        // notice appears, and the stock stays as it is.
        if (propUses[n - 1] >= kPropUsesPerLevel) {
            showNotice("tip.png", kNoticeTag, 2.0f);
            return;
        }
        const bool known = p >= int(PropsID::BuffLine) && p <= int(PropsID::Shuffle);
        // The prop is taken first and given back if the board refuses it. Example: with 3 owned
        // the stock goes to 2, and a refusal returns it to 3 without counting as a use. The range
        // test before it keeps an unknown id from being cast to PropsID, and relies on BuffLine
        // and Shuffle being the ends of that list.
        if (known && user->subProps(p, 1)) {
            const PropsID id = PropsID(p);
            if (mapBoard->useProps(id)) {
                JniUtil::stat(StatPropsUsed, PopBuyProps, p, 1);
                if (count) count->setString(std::to_string(user->getPropsCnt(p)));
                ++propUses[n - 1];
                isPropUsing = true;
                if (id == PropsID::Swap || id == PropsID::Clear) {
                    // The board waits for the cell (or two) the prop acts on.
                    propUsing = n;
                    showNotice(id == PropsID::Swap ? "propTip1.png" : "propTip2.png", kNoticeTag, 0);
                    setPropUsing(true, n);
                } else if (id != PropsID::Shuffle) {
                    SoundMgr::getInstance()->playSound(SoundLaunchProp);
                }
            } else {
                // The board refused (it cannot place the pieces, another prop waits, the clear
                // prop is used up): the piece goes back.
                user->addProps(p, 1);
                Notice::show(this, kPropRefused, kNoticePoint + visibleOrigin, kZNotice);
            }
        }
    } else {
        const SysProps* props = Sys::getInstance()->getPropsById(p);
        // The price is for one piece, but a purchase is always kPropsBought pieces, and the gold
        // test below has to compare the whole sum. An id without an entry buys nothing.
        const int cost = props ? props->price * kPropsBought : 0;
        if (!props) return;
        if (user->getGold() < cost) {
            // Refused: said so, nothing bought.
            Notice::show(this, Notice::notEnoughGold(cost, user->getGold()), kNoticePoint + visibleOrigin,
                         kZNotice);
            return;
        }
        if (!Pay::orderPropsByGold(PopBuyProps, p, kPropsBought)) return;
        if (count) count->setString(std::to_string(user->getPropsCnt(p)));
        showNotice("buyPropSuccess.png", -1, 1.5f);
    }
    // Reached after a use, a refusal and a purchase alike, so the count and the plus sign match
    // the stock in each case.
    refreshPropButton(n);
}

void BoardView::setPropUsing(bool on, int n) {
    Widget* pause = getWidgetByName("btPause");
    if (on) {
        // While the prop waits for its cell, neither the pause button nor another prop can be
        // pressed. The off branch has to turn all of them on again.
        if (pause) pause->setTouchEnabled(false);
        for (int i = 1; i <= 4; ++i)
            if (Widget* b = getWidgetByName("btDaoju" + std::to_string(i))) b->setTouchEnabled(false);
        if (Widget* b = getWidgetByName("btDaoju" + std::to_string(n))) {
            b->setBright(false);
            // A lasting pulse on the icon: down to 0.7, then up by a factor of 1.3 to 0.91, and
            // down to 0.7 again.
            if (Widget* img = child(b, "img"))
                img->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    {engine::ScaleTo::create(0.5f, 0.7f), engine::ScaleBy::create(0.5f, 1.3f)})));
        }
        return;
    }
    if (engine::Node* notice = getChildByTag(kNoticeTag)) notice->removeFromParent();
    if (pause) pause->setTouchEnabled(true);
    for (int i = 1; i <= 4; ++i)
        if (Widget* b = getWidgetByName("btDaoju" + std::to_string(i))) b->setTouchEnabled(true);
    // Turning off goes by propUsing and not by n, so afterUseProps can pass 0.
    if (Widget* b = getWidgetByName("btDaoju" + std::to_string(propUsing))) {
        b->setBright(true);
        if (Widget* img = child(b, "img")) {
            // The pulse may be stopped at any size, so the scale is set back by hand.
            img->stopAllActions();
            img->setScale(1.0f);
        }
    }
}

void BoardView::afterUseProps() {
    if (Widget* b = getWidgetByName("btDaoju" + std::to_string(propUsing))) b->setBright(true);
    isPropUsing = false;
    setPropUsing(false, 0);
}

// --- a level that cannot be played ----------------------------------------------------------------

void BoardView::showShuffleTip(const Callback& callback) {
    PublicPopWin::showTip(TipShuffle, callback);
}

void BoardView::onLevelEnd(const LevelResult& result, bool goalReached) {
    if (!result.won) {
        // goalReached tells two losses apart: the goal was met but the score earned no star, or
        // the limit ran out first. A lost level is not written to the player's data here.
        PublicPopWin::showFailedWin(goalReached ? FailedNoStar : FailedLimit, result);
        return;
    }
    // The win is in the save before its window shows.
    UserData::getInstance()->applyLevelResult(result);
    PublicPopWin::showVictoryWin(result);
}

void BoardView::onBoardUnplayable() {
    // During set-up the scene is not on screen yet: its entry shows the notice instead.
    if (entered) leaveUnplayableLevel();
}

void BoardView::leaveUnplayableLevel() {
    // Both onEnter and the board's report can lead here. The guard keeps a second call from
    // stacking another notice or scheduling another change of scene.
    if (unplayableShown) return;
    unplayableShown = true;
    engine::log("BoardView: level %d cannot be played; back to the map", mapId);
    if (heartSpent) {
        // Saved at once, as the spending was, so closing the game during the notice does not cost
        // the player the heart.
        UserData::getInstance()->addAP(1);
        UserData::getInstance()->saveData();
        heartSpent = false;
    }
    isShowingTarget = false;
    // The loop stays paused for good: the only way on from here is the change of scene below.
    if (mapBoard) mapBoard->pauseLoop();
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* shade = engine::LayerColor::create(engine::Color4B(0, 0, 0, 150), win.width, win.height);
    addChild(shade, kZGuide);
    // Swallows every touch while the notice is up: nothing is played any more.
    auto* block = engine::EventListenerTouchOneByOne::create();
    block->setSwallowTouches(true);
    block->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    shade->getEventDispatcher()->addEventListenerWithSceneGraphPriority(block, shade);
    if (engine::Label* text = engine::Label::createWithTTF(
            "This level cannot be played.\nYour heart is given back.", "fonts/Quicksand-Bold.ttf", 34)) {
        text->setName("labelUnplayable");
        text->setPosition(bannerPoint());
        text->setAlignment(engine::TextHAlignment::CENTER);
        shade->addChild(text);
    }
    // The wait runs on the shade itself. The last step captures nothing from the view, so it does
    // not depend on the view's state when the scene changes.
    shade->runAction(
        engine::Sequence::create({engine::DelayTime::create(kUnplayableNoticeTime),
                                  engine::CallFunc::create([] { Global::changeScene(WOT_MAIN); })}));
}
