// The level scene: the screen around a running board. It owns the board (MapBoard, a child at
// z-order 0) and draws the HUD of the layout "BoardView" (level number, the limit counter with its
// low-limit warning, the targets with their counts and done marks, the score with its bar and
// three stars, pause and help), the props bar, and the short shows the board asks for: the
// ready-go countdown, combo banners, the bonus-time banner and shots. The board reaches it only
// through BoardHost; the target window calls start() or playCountdown() when it goes.
//
// Z-orders in the scene: background -1, board 0, layout 1, target window 2, combo banners 3,
// countdown and bonus banner 5, bonus streaks 10, guide, score flights and windows 99.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/BoardArt.h"
#include "board/BoardHost.h"
#include "engine/Types.h"
#include "windows/BaseUI.h"

class BoardCursor;
class MapBoard;
class Star;
namespace engine {
class EventListener;
class Scene;
class Sprite;
class Node;
} // namespace engine

class BoardView : public BaseUI, public BoardHost {
  public:
    using Callback = std::function<void()>;

    /// The edge of the visible area a HUD group keeps its distance from.
    enum class HudEdge { Top, Bottom };

    /// Scene tag of a level (the same number as WOT_BOARD).
    static constexpr int kSceneTag = 2;
    /// Count-up of the shown score: steps and seconds between two steps.
    static constexpr int kScoreSteps = 20;
    static constexpr float kScoreStepInterval = 0.01f;
    /// Score token flight to the bar, seconds.
    static constexpr float kScoreFlightTime = 0.5f;
    /// Limit at and below which the counter warns.
    static constexpr int kLowLimit = 5;
    /// Buttons of the props bar, and the uses of one per level.
    static constexpr int kPropButtons = 4;
    static constexpr int kPropUsesPerLevel = 3;
    /// Pieces bought with gold when a button has none left.
    static constexpr int kPropsBought = 5;
    /// Seconds the unplayable-level notice stays before play returns to the map.
    static constexpr float kUnplayableNoticeTime = 2.5f;

    /// A new running scene (tag 2) holding the level scene of `mapId`; sets Global::boardView.
    /// Null when the scene cannot be built.
    static engine::Scene* scene(int mapId);
    /// The level scene for `mapId` (auto-released), or null when its set-up fails.
    static BoardView* create(int mapId);
    bool init() override;
    ~BoardView() override;
    /// Entry: music, the bus events, the target window, the heart spent.
    void onEnter() override;
    /// A new screen shape: the HUD groups go to their edges, the board is fitted between them and
    /// the guide's step is drawn where its cells now are; the board's play is untouched.
    void onScreenShape() override;

    // --- start of play ---------------------------------------------------------------------
    /// The target window has gone: the countdown (seconds) or the board (moves) starts.
    void onTargetGone();
    /// The target window has gone (levels limited by moves): beginGame for limit kinds 1 and 2.
    void start();
    /// Starts the board and, on a first play of a guided level, the new-player guide.
    void beginGame();

    // --- HUD -------------------------------------------------------------------------------
    /// A cell scored: refresh the targets and fly a score token from `worldPos` to the bar.
    void updateScore(const engine::Vec2& worldPos, int totalScore) override;
    /// Redraws the limit counter; at 5 and below (outside bonus time) it pulses.
    void updateMapLimitValue() override;
    /// Redraws the remaining target counts and adds a done mark once per finished target.
    void updateTargetValue();
    /// Stars for a score (0 without a board).
    int getStartByScore(int score) const;
    /// World position of the bottom-left corner, and the size, of the score bar frame "imgbar".
    engine::Vec2 getScoreUIPos() const;
    engine::Size getScoreUISize() const;
    /// World position of the bottom-left corner of the props button "btDaoju" + n (1-4).
    engine::Vec2 getPropsUIPos(int n) const;

    // --- countdown, combo, bonus time ------------------------------------------------------
    /// The ready-go countdown of a timed level (3.1 s); its end starts the board.
    void playCountdown();
    /// Shows picture n of the countdown (3, 2, 1, 0 = go); other values do nothing.
    void countDownCall(engine::Node* node, int n);
    /// The countdown has ended: remove its picture and start the board.
    void countDone();
    /// A combo banner for a combo of 4 and more.
    void playComboAction(int combo) override;
    /// The bonus-time banner; `callback` runs once when it has gone.
    void playBonusTimeAction(const Callback& callback) override;
    /// One bonus shot from the limit counter to the cell at `point` (world, lower-left corner);
    /// `callback` runs once when it has landed.
    void bonusAction(const Callback& callback, const engine::Vec2& point) override;

    // --- props bar -------------------------------------------------------------------------
    /// Pictures, prices and handlers of the four buttons (once in set-up).
    void showPropsUI();
    /// The owned count of each button's prop (set-up and every "DC_Props").
    void reloadProps();
    /// Enters (on) or leaves the waiting state of a swap or clear prop of button n.
    void setPropUsing(bool on, int n);
    /// The shuffle notice (a tip window); the board shuffles when it has gone.
    void showShuffleTip(const Callback& callback) override;
    /// The board spent a waiting swap or clear prop.
    void afterUseProps() override;
    /// Touch handler of the four props buttons (acts on release).
    void btDaojuCallBack(engine::Ref* sender, TouchEventType type);

    /// The board cannot go on: the player is told, the heart is given back and play returns to
    /// the map.
    void onBoardUnplayable() override;
    /// The level has ended: a won result goes into the player record (saved) and then to the
    /// victory window; else the failed window.
    void onLevelEnd(const LevelResult& result, bool goalReached) override;

    /// Window events of the window manager: pause or resume the board (or the countdown).
    void openWinEvent();
    void closeWinEvent();

    MapBoard* getBoard() const { return mapBoard; }
    /// Presses props-bar button n (1-4) as a finger's release would (keys 1-4, a pad's
    /// shoulders and triggers). False when the button is not there or takes no touch now.
    bool pressPropButton(int n);
    /// Props fired from button n (1-4) in this level.
    int getPropUses(int n) const { return n >= 1 && n <= kPropButtons ? propUses[n - 1] : 0; }
    /// The keyboard cursor's cell, or -1 while it is hidden.
    int getCursorCell() const;
    /// The running countdown picture, or null.
    engine::Sprite* getCountdownSprite() const { return countdownSprite; }
    /// The digit label shown as the score.
    int getShownScore() const;

    // Fields of the level scene.
    MapBoard* mapBoard = nullptr;
    /// True until the target window shown when the level opens has gone; the back key waits.
    bool isShowingTarget = true;
    /// Set when the bonus-time banner starts: no limit warning, no props bar any more.
    bool isBonusTime = false;
    engine::Vec2 visibleOrigin;
    int mapId = 0;
    int propsId[4] = {};
    int propUsing = 0;
    float scoreSteps = 0;
    float scoreStep = 0;
    int scoreRemainder = 0;
    int starCount = 0;
    bool isPropUsing = false;
    engine::Sprite* countdownSprite = nullptr;
    Star* star1 = nullptr;
    Star* star2 = nullptr;
    Star* star3 = nullptr;

  private:
    /// The card of the new things this level is the first to hold, unless the player has seen
    /// it; true when it is shown (the target window then follows it).
    bool showNewKinds();
    /// The target window; play starts when it goes.
    void showTargetWin();
    /// The pointer watch sees every touch first (and lets it go on).
    static constexpr int kPointerWatchPriority = -100;
    BoardCursor* cursor = nullptr; // a child
    engine::EventListener* pointerWatch = nullptr;
    void buildBoard();
    /// A HUD group as the layout placed it, and the edge it follows.
    struct HudPlace {
        engine::ui::Widget* widget; // in the layout, which lives as long as we do
        HudEdge edge;
        engine::Vec2 designPos;
        float designScaleX, designScaleY;
    };
    std::vector<HudPlace> hudPlaces;
    void placeHud();
    void fitBoard();
    void setTarget();
    void initBar();
    void playedUpdateScore(engine::Node* sprite, int totalScore);
    void updateScheduleScore(float dt);
    void updateLabel(float step, float current);
    /// The done mark on target slot 1-3, once.
    void addDoneMark(int slot);
    bool targetDone[3] = {}; // the done mark of each target slot is shown
    /// Loads and uploads, a few a frame from the first frames on, every picture the board and
    /// its shows may need, so that none is made in the middle of play.
    void warmUpArt();
    struct ArtToWarm {
        std::string image;         ///< an image file, or
        BoardArt::Series series{}; ///< a frame list
    };
    std::vector<ArtToWarm> artToWarm;
    bool artListed = false;
    size_t artWarmed = 0;
    int artWaitFrames = 0;
    void showNotice(const std::string& frame, int tag, float seconds);
    void refreshPropButton(int n);
    int propUses[kPropButtons] = {}; // props fired from each button in this level
    void leaveUnplayableLevel();
    engine::Vec2 bannerPoint() const;

    bool entered = false;
    bool heartSpent = false;
    bool unplayableShown = false;
    Callback bonusCallback;
    Callback shotCallback;
};
