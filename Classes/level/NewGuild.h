// The new-player guide of the first levels: on a first play of a guided level it lays a dark
// overlay with holes over the cells (or the HUD element) that a step is about, a pointing hand and
// a talk bubble, restricts the board to the step's one swap, and moves on when the board has
// settled ("MapBoardAllActionFinished"), after 3 s or a touch on a step without a swap, until the
// level's steps are used up. Talks to the board through its swap restriction and to the level
// scene it is given (or added to) for the board and the positions of the score bar and the props
// buttons. Every step, special ones included, is a row of one table (stepData).
#pragma once

#include <vector>

#include "board/MoveDirection.h"
#include "engine/Scene.h"

namespace engine {
class Touch;
class Sprite;
class DrawNode;
class ClippingNode;
} // namespace engine

class BoardView;
class MapBoard;

class NewGuild : public engine::Layer {
  public:
    /// What a step points at beyond its cells.
    enum class Aim {
        Cells,       ///< only its cells (and the swap between two of them)
        ScoreBar,    ///< the score bar, the hand at its first star
        PropsButton, ///< props button aimIndex (1-2): only a touch on it goes through, and no wait
        ExitBelow,   ///< the exit under cell aimIndex, where drop-out pieces leave the board
    };
    /// One step of a level's guide (cells are board indices, row × 9 + column).
    struct Step {
        std::vector<int> showGrids; ///< cells uncovered
        std::vector<int> moveGrids; ///< the two cells of the allowed swap
        int moveFrom = -1;          ///< cell the swap starts from; -1 when the step points at the HUD
        MoveDirection moveDir = DirNone;
        Aim aim = Aim::Cells;
        int aimIndex = 0;        ///< the props button or the cell of the aim
        bool tapMovesOn = false; ///< a step without a swap moves on at a touch anywhere, or after its wait
    };

    /// Seconds a step without a swap stays before the guide moves on by itself.
    static constexpr float kWaitTime = 3.0f;
    /// One way of the hand's gesture, seconds and points.
    static constexpr float kGestureTime = 0.45f;
    static constexpr float kGestureDistance = 70;
    /// Opacity of the dark overlay.
    static constexpr int kOverlayOpacity = 150;

    /// Levels that have a guide: 1-6 and 10-13.
    static const std::vector<int>& newGuildMapList();
    static bool isExistsNewGuild(int mapId);
    /// Steps of a level (0 for a level without a guide).
    static int stepCount(int mapId);
    /// The data of step `step` (from 1) of a level; an empty step for other values.
    static Step stepData(int mapId, int step);

    /// The guide of a level over `view`, which outlives it (none: the level scene it is added to).
    static NewGuild* create(int mapId, BoardView* view = nullptr);
    bool init() override;
    ~NewGuild() override;
    void onEnter() override;

    void initTotalStep();
    /// Builds the current step: overlay with its holes, hand, bubble, the board's restriction.
    void showGuild();
    /// The screen changed shape: the step on show is drawn again where the board and the HUD
    /// now are; what it waits for is unchanged.
    void relayout();
    void showGuildTip();
    void showTalk();
    /// Removes the bubble, the hand and the overlay (a swap of the step was made).
    void delShowInfo();
    void bindGridMovePos();
    /// Next step, or the end of the guide.
    void MapBoardAllActionFinished();
    void endGuild();
    /// The overlay's touch-began handler: true swallows the touch, false lets it through.
    bool GuildEvent(engine::Touch* touch);

    int mapId = 0;
    int step = 0;
    int totalStep = 0;
    std::vector<int> showGrids;
    std::vector<int> moveGrids;
    int moveFrom = -1;
    MoveDirection moveDir = DirNone;
    engine::Node* clipNode = nullptr;
    engine::DrawNode* stencil = nullptr;
    engine::Sprite* tipSprite = nullptr;
    engine::Node* talkNode = nullptr;
    engine::Vec2 visibleOrigin;
    Aim aim = Aim::Cells;
    int aimIndex = 0;
    bool tapMovesOn = false;

  private:
    void setOtherData();
    /// The level scene's board, or null.
    MapBoard* board() const;
    /// The board's scale: holes and touch squares follow its cells.
    float boardScale() const;
    /// A timed level's clock stands still while a step waits for the player.
    void holdClock(bool held);
    /// The overlay with the step's holes, the hand and the bubble.
    void drawStep();
    /// Centre of a board cell in the guide's space ((0, 0) without a board).
    engine::Vec2 cellCentre(int cell) const;
    void addHole(const engine::Vec2& bottomLeft, const engine::Vec2& topRight);
    /// How much the HUD is shrunk on a screen narrower than the design one (1 elsewhere).
    float hudShrink() const;
    /// The hole over the props button a props step points at, in the guide's space.
    engine::Rect propsHoleRect() const;
    /// Keeps the talk bubble whole inside the visible area.
    void fitTalk(engine::Node* bubble);
    void waitThenNext(float dt);

    BoardView* view = nullptr;
    bool waiting = false;
    bool listening = false;
};
