// The playing field of one level: 81 cells, the layers that hold cells, pieces, covers and
// effects, every counter of the running level and the board loop (a tick every 0.05 s).
//
// Rules and drawing are apart: the rules read and write the fields below and continue in the
// completion callbacks of engine actions run on piece nodes or on plain timer nodes; the drawing
// functions (renderGrid, updateSprite, the effects) are called by the rules and never read back.
// With drawing off (setDrawingEnabled(false)) no picture is made, yet the same actions run, so
// every timing is the same. The board talks to its host (the level scene, or a test or tool in its
// place: BoardHost), the sound manager and the event bus; windows and the player record are the
// host's business.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "board/GameStatus.h"
#include "board/LevelResult.h"
#include "board/MapGrid.h"
#include "board/MapItem.h"
#include "board/MapItemBuff.h"
#include "board/MoveDirection.h"
#include "data/PropsID.h"
#include "engine/Scene.h"

class BoardHost;
class SysMap;
namespace engine {
class Touch;
class Event;
class EventListenerTouchOneByOne;
} // namespace engine

class MapBoard : public engine::Layer {
  public:
    static constexpr int kGridCount = 81;
    static constexpr int kNoCell = MapGrid::kNoCell;
    /// Seconds between two board ticks, and of the seconds countdown.
    static constexpr float kLoopInterval = 0.05f;
    static constexpr float kCountdownInterval = 1.0f;
    /// Seconds of a swap, and of a swap along the swap prop's curve.
    static constexpr float kSwapTime = 0.15f;
    static constexpr float kPropSwapTime = 0.25f;
    /// Ticks of rest between two hints (6 s), and after which the operation lock is forced free.
    static constexpr int kHintTicks = 120;
    static constexpr int kForceUnlockTicks = 60;
    /// Bounds of loops that the rules leave open.
    static constexpr int kMaxLayoutAttempts = 300; ///< first board with a move
    static constexpr int kLayoutLogFrom = 100;     ///< attempts after which each one is logged
    static constexpr int kMaxShuffleAttempts = 1000;
    static constexpr int kMaxRedraws = 100; ///< fill redraws that avoid a repeat or a line
    /// Busy ticks without an end-of-chain step (60 s of falling and clearing) after which a chain
    /// that never comes to rest is cut off (a level whose refills keep making lines).
    static constexpr int kMaxBusyTicks = 1200;
    /// Ticks of the end-of-level sequence (120 s) after which it is cut short and the level ends
    /// with what was won (bombs that keep falling in would otherwise keep it going).
    static constexpr int kMaxEndTicks = 2400;

    /// Builds the board for a level record (auto-released). Check isUnplayable() afterwards.
    static MapBoard* create(SysMap* record);
    /// The level scene allocates the board with this; create() is the usual way.
    explicit MapBoard(SysMap* record);
    ~MapBoard() override;
    /// The most recently constructed board (never creates one); null once it is destroyed.
    static MapBoard* getInstance() { return _instance; }

    /// Pictures on or off for every board made afterwards (tools and benchmarks turn them off).
    static void setDrawingEnabled(bool on);
    static bool isDrawingEnabled();

    /// Fills cells and pieces from the record (called by the constructor).
    void initWithMap(SysMap* record);
    /// Schedules the board tick and, on seconds-limited levels, the countdown.
    void start();
    /// True when no first board could be made, or when a chain never came to rest before the
    /// level was won or lost; the level scene then returns to the map.
    bool isUnplayable() const { return unplayable; }

    /// The screen around the board; null: nothing is shown, banners, shots and the shuffle notice
    /// end at once and the end of the level goes unheard.
    /// The host is told once that the board is unplayable: here when it already is, else when a
    /// chain is cut off mid-level. The host outlives the board or is reset to null first.
    void setHost(BoardHost* host);
    BoardHost* host() const { return boardHost; }

    MapGrid* getGridByPos(int index) const {
        return index >= 0 && index < kGridCount ? grids[index] : nullptr;
    }
    /// Works out the shift that centres the used part of the 9 x 9 grid (getAlignOffset; called
    /// by the constructor). The board never moves itself: the level scene places it.
    void setAlignCenter();

    // --- pieces ------------------------------------------------------------------------------
    int getItemIdByWeight();
    MapItemBuff getRandBuffByWeight();
    int getRealItemId(int slot) const;
    static bool checkBuffIsBomb(int b) { return b >= 1 && b <= 6; }

    // --- touches and swaps ---------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    /// A tap on cell `index` as a finger's (keys and pads): picks its piece, swaps the picked one
    /// with it when they are neighbours, or gives it to a waiting prop. False when the board takes
    /// no tap there now (busy, over, outside the guide's cells, a piece that cannot move).
    bool tapCell(int index);
    /// Shows the hint of the next move at once (the H key); nothing while the board is busy.
    void showHint();
    /// The cell whose piece is picked up, or -1.
    int getSelectedCell() const;
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    static bool isNearBy(int a, int b);
    static MoveDirection getMoveDirection(int from, int to);
    bool swapItem(int from, int to, bool back);
    void onSwapDone(MapGrid* from, MapGrid* to, bool back, bool byProp);
    bool setOnlyEnableGrid(int index, MoveDirection dir);
    /// The new-player guide lets the piece of `from` be swapped towards `to` (always, when the
    /// guide allows no swap in particular).
    bool isSwapAllowed(int from, int to) const;
    void unselectGrid();

    // --- the match scan --------------------------------------------------------------------------
    /// What the match scan finds, cell by cell: the line a cell belongs to (0 none, else the
    /// line's number from 1), that line's shape (1 three, 2 four, 3 crossing lines, 4 five) and the
    /// power made in the cell (a MapItemBuff, 0 none).
    struct ClearMarks {
        int groupCnt = 0; ///< lines found
        int group[kGridCount] = {};
        int shape[kGridCount] = {};
        int createBuff[kGridCount] = {};
    };
    /// What the scan would find were the pieces of cells `from` and `to` exchanged now by the
    /// player's swap (a four-line then makes its power on one of the two cells). Changes nothing:
    /// the bots judge their swaps with it. No line when a cell is outside 0-80.
    ClearMarks previewSwap(int from, int to) const;
    /// Marks every line on the board in its cells (clearGroup, clearShape, createBuff).
    void createClearData();
    void clearClearData();
    bool haveClearableGrids();

    // --- clearing, pairs and flying effects -------------------------------------------------------
    bool checkPair(MapGrid* from, MapGrid* to);
    static int getValidPairBuff(int b);
    static int getBuffPair(int a, int b);
    void showPairEffectSingle(const engine::Vec2& from, MapGrid* to, const std::function<void()>& callback);
    void showPairEffectAll(const std::function<void()>& callback);

    // --- the loop ------------------------------------------------------------------------------
    void loop(float dt);
    void onAllActionFinished();
    void setOpLock(float dt = 0);
    void unsetOpLock(float dt = 0);
    bool isOpLocked() const { return opLockCnt != 0; }
    void pauseLoop(float dt = 0);
    void resumeLoop(float dt = 0);
    /// The loop lock is held: the tick and the seconds countdown wait.
    bool isLoopLocked() const { return loopLockCnt != 0; }
    /// Stops (true) or lets run (false) the seconds countdown alone; the new-player guide holds
    /// it while a step waits for the player, so teaching costs no time.
    void setClockHeld(bool held) { clockHeld = held; }
    void resetNochangeCnt(float dt = 0);

    // --- obstacles ------------------------------------------------------------------------------
    void checkVolcanoAndPitch();
    int getShellCnt() const;
    /// Goal 4: may turn the kind drawn by a fill entry into a drop-out piece; true when it did.
    bool applyDropRelease(int& kind);

    // --- move search and shuffle ---------------------------------------------------------------------
    bool findNextMove();
    bool checkMove(int a, int b, MapGrid* mover, int kind);
    void shuffle(bool withTip);
    void doShuffle();
    void onShuffleClearDone();

    // --- props ------------------------------------------------------------------------------
    bool initUseProps();
    bool usePropsSwap();
    void cancelPropsSwap();
    bool usePropsClear();
    void cancelPropsClear();
    int getPropsStatus() const { return propsStatus; }
    /// Uses a prop by its id (the props bar and the tools): the matching useProps… operation;
    /// false when the board refused it or the id is unknown.
    bool useProps(PropsID id);
    bool usePropsBuffLine();
    bool usePropsBuffRange();
    bool usePropsBuffColor();
    bool usePropsShuffle();
    /// Where the props' arrows and beams start (the prop's button), in world points.
    void setUsePropsPos(const engine::Vec2& p) { propsPos = p; }
    const engine::Vec2& getUsePropsPos() const { return propsPos; }
    void doPropsSwap(MapGrid* grid);
    void doPropsClearEffect(MapGrid* grid);
    void doPropsClear(MapGrid* grid);
    void showEffectArrow(const engine::Vec2& from, const engine::Vec2& to,
                         const std::function<void()>& callback);
    void showPropsEffectClear(const engine::Vec2& to, const std::function<void()>& callback);
    static float getAngle(const engine::Vec2& a, const engine::Vec2& b);

    // --- goals, limits and the level end ------------------------------------------------------------
    GameStatus getGameStatus() const;
    bool isTargetDone() const;
    // The counters of the running level change only through these (cells and pieces call them).
    /// A cell gave way to a clear: a cover, layer, shell or its piece went (this turn's clearCnt).
    void onCellCleared() { ++clearCnt; }
    /// A piece of `kind` was cleared: the pieces goal counts it down.
    void onPieceCleared(int kind);
    /// A drop-out piece of `kind` leaves through an exit; true when the goal counted it.
    bool onDropOutLeft(int kind);
    /// A walker reached the road's exit: it is no longer on the board; the walkers goal counts it.
    void onWalkerHome(const MapItem* piece);
    /// A pitch cover was cleared (counted for the volcanoes' spreading).
    void onPitchCleared() { ++pitchClearCnt; }
    /// Points scored by a cell.
    void onScored(unsigned points) { score += points; }
    /// The piece that walks the road this level (null when it left or was removed).
    void setWalker(MapItem* piece) { walker = piece; }
    /// Many pieces were armed at once (a pair effect): the chain end waits for them.
    void onMassActivate();
    /// A line or a range power went off: its sound plays on the next tick, once per tick.
    void onLineFired() { lineSoundPending = true; }
    void onRangeFired() { rangeSoundPending = true; }
    void subLimitValue();
    void addLimitValueAndUpdate(int n);
    void countdown(float dt);
    int getStar() const;
    int getAwardGold() const;
    /// What the level came to so far: its stars and gold, won when the goal is reached with a
    /// star (the value the host gets at the end).
    LevelResult getResult() const;
    void showGameOver(GameStatus status);
    void showGameFailed();
    void showGameDone();
    void showDoneBanner();
    void clearAllBuffedItem();
    void showBonusTime();
    void showBonusAction();
    void onShowBonusActionDone(MapGrid* grid);
    void clearAllBuffedItem2();

    // --- drawing helpers ------------------------------------------------------------------------
    engine::Node* createColorItemSprite();
    /// The spider walking from one cell to another for 0.1 s (null when it is not drawn).
    engine::Node* createSpiderWalk(MapGrid* from, MapGrid* to);

    // --- for tools and tests ----------------------------------------------------------------------
    /// At rest: no chain end is pending, no lock is held, no prop's arrow or beam is still flying
    /// and nothing moved for 1 s (20 ticks).
    bool isAtRest() const;
    /// Runs `fn` on the effect layer after `delay` seconds of virtual time (a rule timer: it runs
    /// whether or not anything is drawn).
    void runAfter(float delay, const std::function<void()>& fn);
    /// The board's invariants: cell and piece point at each other, no piece in a hole, lock
    /// counters not negative, every piece node either moving or resting in its cell. "" when
    /// they hold, else what is wrong.
    std::string checkInvariants() const;
    /// Ticks run since start().
    unsigned long getTickCnt() const { return tickCnt; }

    // --- the running level, read only (the rules above change it) ----------------------------
    template <class T, int N> using Row = T[N];
    int getMapId() const { return mapId; }
    /// The goal: its kind (MapTarget) and value (the points to score, or the walkers still to
    /// bring home), and for pieces and drop-outs the kind of each slot with the count still to go.
    int getTargetType() const { return targetType; }
    int getTargetValue() const { return targetValue; }
    const Row<int, 3>& getNeedClearItem() const { return needClearItem; }
    const Row<int, 3>& getNeedClearCnt() const { return needClearCnt; }
    /// Drop-out pieces of goal 4 still to bring in through the fill entries (slots 0 and 1).
    const Row<int, 2>& getDropRemain() const { return dropRemain; }
    /// The limit (MapLimit: moves or seconds) and what is left of it.
    int getLimitType() const { return limitType; }
    int getLimitValue() const { return limitValue; }
    /// Points so far, and the points of one, two and three stars.
    unsigned getScore() const { return score; }
    const Row<unsigned, 3>& getStarScore() const { return starScore; }
    /// Swaps the player made (one that makes no line and goes back counts too).
    int getDropMoveCnt() const { return dropMoveCnt; }
    /// The chain of the current move: its round (1 the move's own clear) and combo.
    int getRoundCnt() const { return roundCnt; }
    int getComboCnt() const { return comboCnt; }
    /// Cells that gave way this turn (covers, layers, shells, pieces).
    int getClearCnt() const { return clearCnt; }
    /// Where the end-of-level bonus stands (0 not begun).
    int getBonusStep() const { return bonusStep; }
    /// The level has ended: won, lost or cut short.
    bool isGameOver() const { return gameOver; }

    // The two locks: the operation lock keeps touches and props out, the loop lock the tick and
    // the countdown; each is held as many times as it was set.
    int getOpLockCnt() const { return opLockCnt; }
    int getLoopLockCnt() const { return loopLockCnt; }
    /// Ticks since anything moved or changed on the board.
    int getNochangeCnt() const { return nochangeCnt; }

    /// Uses of the clear prop in this level (at most three).
    int getPropsClearCnt() const { return propsClearCnt; }
    /// The new-player guide's allowed swaps: up to two cells (kNoCell none) and their directions.
    const Row<int, 2>& getOnlyEnableGrid() const { return onlyEnableGrid; }
    const Row<int, 2>& getOnlyEnableDir() const { return onlyEnableDir; }
    /// The move findNextMove() found: the pair of a line and the cell of the piece that completes
    /// it, or two special pieces and -1; all -1 when none.
    const Row<int, 3>& getNextMove() const { return nextMove; }
    /// Lines the last match scan found.
    int getClearGroupCnt() const { return clearGroupCnt; }

    /// The 81 cells (never null once the board is built).
    const Row<MapGrid*, kGridCount>& getGrids() const { return grids; }
    /// The piece that walks the road this level (null when it left or there is none).
    MapItem* getWalker() const { return walker; }
    /// The layers, bottom to top: cells (a cached picture), pieces (clipped to the cells),
    /// covers, effects; the line beams are in the effect layer, clipped to the cells.
    engine::Node* getGridLayer() const { return gridLayer; }
    engine::Node* getItemLayer() const { return itemLayer; }
    engine::Node* getCoverLayer() const { return coverLayer; }
    /// Over the cells, under the pieces: the portals, animated, kept out of the cells' cached picture.
    engine::Node* getPortalLayer() const { return portalLayer; }
    engine::Node* getEffectLayer() const { return effectLayer; }
    engine::Node* getBeamLayer() const { return beamLayer; }
    /// The hint's marks (n 0-2) on the cells of the next move, null when not shown.
    engine::Node* getHintMark(int n) const { return n >= 0 && n < 3 ? hintSprite[n] : nullptr; }
    void setHintMark(int n, engine::Node* mark) {
        if (n >= 0 && n < 3) hintSprite[n] = mark;
    }
    /// The shift that centres the used part of the 9 x 9 grid, in points (setAlignCenter); the
    /// level scene adds it when it places the board.
    engine::Vec2 getAlignOffset() const { return engine::Vec2(float(alignOffsetX), float(alignOffsetY)); }

  private:
    static MapBoard* _instance;

    void removeHint();
    bool acceptsTap(const MapGrid* g) const;
    /// The tap on g once accepted; true when it picked g's piece (a drag may follow).
    bool pressGrid(MapGrid* g);
    /// Ends the level once and tells the host its result (nobody without a host).
    void endLevel(bool goalReached);
    /// A node for an effect: the image when drawing is on and it exists, else an empty node, so
    /// the effect's timing runs either way.
    engine::Node* createEffectNode(const std::string& image);
    /// The two wheels of the board-wide effect (2.5 s, drawing only).
    void showPairWheels();
    /// The hit animation where an arrow or beam arrived (drawing only).
    void showArrowHit(const engine::Vec2& at);
    /// Clips the pieces and the line beams to the board's cells (new pieces wait above the top
    /// cells, beams run on past the last): one rectangle per run of cells down a column.
    void clipToCells();
    void addTouchListeners();
    bool fillAndFall();
    void fireLine(MapGrid* from, MoveDirection d);
    void armDropRelease();
    void bringInWalker();
    bool runTurnEndEffects();
    void moveSpiders();
    bool isOnlyEnableActive() const { return onlyEnableGrid[0] != kNoCell || onlyEnableGrid[1] != kNoCell; }
    int countCandidates() const;
    MapGrid* drawCandidate(int budget, const MapGrid* other);
    bool isCandidate(const MapGrid* g) const;
    engine::Vec2 worldPositionOf(const MapGrid* g) const;
    void showPortals();
    void fillFirstBoard();
    void cutOffEndlessChain();
    void callAfterUseProps();
    void markUnplayable();

    /// The board tests' hand on the state, to set up a position (tests/support/BoardAccess.h).
    friend struct MapBoardTestAccess;

    // The level and its goal.
    int mapId = 0;
    int targetType = 0;
    int targetValue = 0;
    int needClearItem[3] = {};
    int needClearCnt[3] = {};
    int dropChance = 0; ///< percent: a fill entry's next piece is a drop-out piece
    int dropRemain[2] = {};
    // The limit, the score and the chain of the current move.
    int limitType = 0;
    int limitValue = 0;
    bool limitPending = false; ///< a move is to be charged at the end of its chain
    unsigned starScore[3] = {};
    unsigned score = 0;
    int dropMoveCnt = 0;
    int clearCnt = 0;
    int pitchClearCnt = 0;
    int roundCnt = 1;
    int comboCnt = 1;
    int swapGrid[2] = {kNoCell, kNoCell};
    int clearGroupCnt = 0;
    bool massActivate = false;
    bool lineSoundPending = false;
    bool rangeSoundPending = false;
    bool gameOver = false;
    int bonusStep = 0;
    // The locks.
    int opLockCnt = 0;
    int loopLockCnt = 0;
    int nochangeCnt = 10;
    // Props.
    int propsClearCnt = 0;
    int propsStatus = 0;
    engine::Vec2 propsPos;
    // Touches, the guide and the hint.
    bool touchMoved = false;
    MapGrid* selectedGrid = nullptr;
    int onlyEnableGrid[2] = {kNoCell, kNoCell};
    int onlyEnableDir[2] = {0, 0};
    int nextMove[3] = {-1, -1, -1};
    engine::Node* hintSprite[3] = {};
    // The random fill.
    int randBuff[3] = {};
    int randBuffWeight[3] = {};
    int itemWeight[6] = {};
    int realItemId[6] = {};
    // Cells, pieces and layers.
    MapGrid* grids[kGridCount] = {};
    MapItem* walker = nullptr;
    int alignOffsetX = 0, alignOffsetY = 0;
    engine::Node* gridLayer = nullptr;
    engine::Node* itemLayer = nullptr;
    engine::Node* coverLayer = nullptr;
    engine::Node* portalLayer = nullptr;
    engine::Node* effectLayer = nullptr;
    engine::Node* beamLayer = nullptr; ///< in effectLayer
    // The board's own bookkeeping.
    bool unplayable = false;
    bool clockHeld = false;
    bool unplayableReported = false; ///< the host was told
    BoardHost* boardHost = nullptr;
    int busyTickCnt = 0; ///< busy ticks since the last end-of-chain step
    int endTickCnt = 0;  ///< ticks since the goal was reached or the limit used up
    bool noWeightLogged = false;
    bool endShown = false;         ///< the victory or failure window was asked for
    bool chainEndPending = false;  ///< something moved since the last end-of-chain step
    bool propsClearFlying = false; ///< the clear prop's beam is on its way
    int propsEffectCnt = 0;        ///< prop arrows and beams still flying to their cells
    bool bonusWaiting = false;     ///< a bonus banner or shot runs; chain ends leave the sequence alone
    unsigned long tickCnt = 0;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    MapGrid* touchGrid = nullptr;       ///< the cell the current touch began on
    std::vector<MapGrid*> shuffleCells; ///< the cells of the running shuffle
};
