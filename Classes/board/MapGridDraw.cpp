// How a cell shows itself: its picture, covers, road and portal pictures, the board's outline,
// and the cell's effects (clearing, one-shot animations, selection, hint, score popups). The
// rules call these and never read them back.
#include "app/SoundMgr.h"
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "board/MapGrid.h"
#include "engine/Actions.h"

using engine::Vec2;

// Ties the new cell to its board and index. When the sprite base fails to initialise, it returns
// false before either is stored, so such a cell must not be used.
bool MapGrid::initGrid(MapBoard* owner, int cellIndex) {
    if (!Sprite::init()) return false;
    board = owner;
    index = cellIndex;
    if (MapBoard::isDrawingEnabled()) setTexture(BoardArt::kGridImage);
    // The cell's own coordinates span 0-70 whatever its picture.
    setContentSize(engine::Size(kSize, kSize));
    // With the anchor in the middle, the cell's node position is its centre, the same point that
    // positionOf computes.
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Swaps the picture held in slot: the old node leaves its parent first, then the new one takes its
// place, and a null picture just empties the slot. The slot is a plain pointer, so removal and
// overwrite have to stay together or it would point at a node that may be gone.
void MapGrid::replaceCover(engine::Node*& slot, engine::Node* picture, engine::Node* parent) {
    if (slot) slot->removeFromParent();
    slot = picture;
    if (!picture) return;
    picture->setAnchorPoint(Vec2(0.5f, 0.5f));
    // A child of the cell is placed in the cell's own 0-70 coordinates, so its centre is (35, 35);
    // in a board layer the same spot is getCellPosition().
    if (parent == this) {
        picture->setPosition(kHalf, kHalf);
        addChild(picture);
    } else {
        picture->setPosition(getCellPosition());
        parent->addChild(picture);
    }
}

// Rebuilds all six cover pictures from the cell's present state, so it can be called again after
// any change to a count or flag. A cover whose condition no longer holds gets a null picture and
// disappears. The shell is a child of the cell itself, while the others go to the board's cover
// layer.
void MapGrid::renderGrid() {
    if (!MapBoard::isDrawingEnabled()) return;
    using BoardArt::sprite;
    replaceCover(shellSprite, shellCnt >= 1 ? sprite(BoardArt::shellImage(shellCnt)) : nullptr, this);
    replaceCover(cobwebSprite, cobweb ? sprite(BoardArt::kCobwebImage) : nullptr, board->getCoverLayer());
    replaceCover(spiderSprite,
                 spider ? BoardArt::looping(BoardArt::frames(BoardArt::kSpiderSeries), 0.05f) : nullptr,
                 board->getCoverLayer());
    replaceCover(blockSprite, blockCnt >= 1 ? sprite(BoardArt::blockImage(blockCnt)) : nullptr,
                 board->getCoverLayer());
    replaceCover(pitchSprite, pitch ? sprite(BoardArt::kPitchImage) : nullptr, board->getCoverLayer());
    replaceCover(volcanoSprite, gridType == kVolcano && isExist ? sprite(BoardArt::kVolcanoImage) : nullptr,
                 board->getCoverLayer());
}

// Adds the road picture as a plain child and keeps no pointer to it, so a second call would stack
// a second picture. Cells of other kinds get nothing.
void MapGrid::renderRoad() {
    const char* image = gridType == kRoad        ? BoardArt::kRoadImage
                        : gridType == kRoadEntry ? BoardArt::kRoadEntryImage
                        : gridType == kRoadExit  ? BoardArt::kRoadExitImage
                                                 : nullptr;
    if (!image) return;
    if (engine::Sprite* road = BoardArt::sprite(image)) {
        road->setPosition(kHalf, kHalf);
        addChild(road);
    }
}

// A portal's picture sits at the bottom (entrance) or the top (exit) of its cell, in the board's
// portal layer, which shares the cells' coordinates.
void MapGrid::showPortalEntrance() {
    if (engine::Sprite* s = BoardArt::looping(BoardArt::frames(BoardArt::kPortalInSeries), 0.05f)) {
        // The transform turns a point in the cell's own coordinates into the parent's, so the cell
        // must already be at its final position when this runs.
        s->setPosition(getNodeToParentTransform().apply(Vec2(kHalf, 7)));
        board->getPortalLayer()->addChild(s);
    }
}

void MapGrid::showPortalExit() {
    if (engine::Sprite* s = BoardArt::looping(BoardArt::frames(BoardArt::kPortalOutSeries), 0.05f)) {
        s->setPosition(getNodeToParentTransform().apply(Vec2(kHalf, 63)));
        board->getPortalLayer()->addChild(s);
    }
}

void MapGrid::showExitSign() {
    if (engine::Sprite* sign = BoardArt::sprite(BoardArt::kExitSignImage)) {
        // Anchored at its top centre and placed 35 below the cell's centre, the sign hangs from
        // the cell's lower edge into the row beneath.
        sign->setAnchorPoint(Vec2(0.5f, 1.0f));
        sign->setPosition(getCellPosition() - Vec2(0, kHalf));
        board->getGridLayer()->addChild(sign);
    }
}

// --- the outline ---------------------------------------------------------------------------------

void MapGrid::renderBorder() {
    // Holes need this call as well as existing cells: a hole draws no lines, but
    // renderBorderCorner can put an inner corner in it.
    if (!MapBoard::isDrawingEnabled()) return;
    for (MoveDirection d : {DirUp, DirRight, DirDown, DirLeft})
        renderBorderLine(d);
    for (MoveDirection d : {DirUpLeft, DirUpRight, DirDownRight, DirDownLeft})
        renderBorderCorner(d);
}

void MapGrid::renderBorderLine(MoveDirection d) {
    // Only the existing side of an edge draws it, so a line between a cell and a hole is made
    // once. A null neighbour counts as missing, which gives the grid's outer rim its outline too.
    if (!isExist || isGridExist(getGridByDir(d))) return;
    Vec2 offset, anchor;
    float rotation = 0;
    // Each case picks the middle of one edge and an anchor that makes the line grow outwards from
    // it. For the right edge, anchor x = 0 starts the picture at the edge; for the left one, x = 1
    // ends it there.
    switch (d) {
    case DirUp:
        offset = Vec2(0, kHalf);
        anchor = Vec2(1, 0.5f);
        rotation = 90;
        break;
    case DirRight:
        offset = Vec2(kHalf, 0);
        anchor = Vec2(0, 0.5f);
        break;
    case DirDown:
        offset = Vec2(0, -kHalf);
        anchor = Vec2(0, 0.5f);
        rotation = 90;
        break;
    default:
        offset = Vec2(-kHalf, 0);
        anchor = Vec2(1, 0.5f);
        break;
    }
    // The art is turned once, not each line at each draw.
    engine::Sprite* line = BoardArt::turnedSprite(BoardArt::kBorderLineLong, int(rotation / 90), anchor);
    if (!line) return;
    line->setPosition(getCellPosition() + offset);
    board->getGridLayer()->addChild(line);
}

// Draws the outline's piece at one corner point, chosen from four cells meeting there: this one,
// the diagonal one and the two beside it (e1 and e2). If the diagonal cell exists, this call draws
// nothing.
void MapGrid::renderBorderCorner(MoveDirection d) {
    if (isGridExist(getGridByDir(d))) return;
    Vec2 anchor;
    float rotation = 0, sx = 0, sy = 0;
    MoveDirection e1 = DirNone, e2 = DirNone;
    // sx and sy are the signs of the direction on each axis and lead from the centre to the
    // corner. For cell 0 and DirUpLeft they are -1 and 1, so the corner lies at x = 0 and y =
    // kDesignHeight.
    switch (d) {
    case DirUpLeft:
        anchor = Vec2(1, 0);
        rotation = 0;
        sx = -1;
        sy = 1;
        e1 = DirLeft;
        e2 = DirUp;
        break;
    case DirUpRight:
        anchor = Vec2(0, 0);
        rotation = 90;
        sx = 1;
        sy = 1;
        e1 = DirRight;
        e2 = DirUp;
        break;
    case DirDownRight:
        anchor = Vec2(0, 1);
        rotation = 180;
        sx = 1;
        sy = -1;
        e1 = DirRight;
        e2 = DirDown;
        break;
    default:
        anchor = Vec2(1, 1);
        rotation = 270;
        sx = -1;
        sy = -1;
        e1 = DirLeft;
        e2 = DirDown;
        break;
    }
    const Vec2 corner = getCellPosition() + Vec2(kHalf * sx, kHalf * sy);
    const bool side1 = isGridExist(getGridByDir(e1));
    const bool side2 = isGridExist(getGridByDir(e2));
    // Angles are in steps of 90 degrees, and the division turns them into a number of quarter
    // turns: 270 becomes 3.
    auto put = [this](const char* image, const Vec2& anchorPoint, float degrees, const Vec2& at) {
        engine::Sprite* s = BoardArt::turnedSprite(image, int(degrees / 90), anchorPoint);
        if (!s) return;
        s->setPosition(at);
        board->getGridLayer()->addChild(s);
    };
    if (isExist) {
        // With one side neighbour present the outline runs straight through this corner, and a
        // short line fills the gap. That neighbour puts another at the same point from its own
        // side, with the opposite anchor, so the two together cover the joint.
        if (side1 || side2) {
            put(BoardArt::kBorderLineShort, anchor, 0, corner);
        } else {
            put(BoardArt::kBorderCornerOut, Vec2(1, 0), rotation, corner);
            // A free-standing corner gets a rounded piece, and both short lines are pulled back 4
            // units along the edges to make room. In cell 0 with DirUpLeft they start 4 to the
            // right of the corner and 4 below it.
            put(BoardArt::kBorderLineShort, anchor, 0, corner + Vec2(-4 * sx, 0));
            put(BoardArt::kBorderLineShort, anchor, 0, corner + Vec2(0, -4 * sy));
        }
    }
    // Both side cells exist around a missing diagonal one, so the outline bends inwards here. The
    // inner piece is shifted 4 units outwards on both axes, into the diagonal hole. An existing
    // cell has already put its short line above; a hole adds it here.
    if (side1 && side2) {
        put(BoardArt::kBorderCornerIn, Vec2(1, 0), rotation, corner + Vec2(4 * sx, 4 * sy));
        if (!isExist) put(BoardArt::kBorderLineShort, anchor, 0, corner);
    }
}

// --- effects -------------------------------------------------------------------------------------

void MapGrid::playClearEffect(const std::function<void()>& callback) {
    BoardArt::playOnce(board->getEffectLayer(), BoardArt::frames(BoardArt::kClearSeries), 0.05f,
                       getCellPosition());
    // The delay counts from this call and does not wait for the animation to end.
    if (callback) board->runAfter(0.2f, callback);
}

void MapGrid::playEffectOnce(const std::string& name) {
    BoardArt::playOnce(board->getEffectLayer(), BoardArt::frames(BoardArt::oneShot(name)), 0.05f,
                       getCellPosition());
}

void MapGrid::setSelected(bool selected) {
    // The old frame goes first, so selecting a selected cell again leaves one frame, not two. The
    // pointer is cleared because the cell does not own the node.
    if (selectSprite) {
        selectSprite->removeFromParent();
        selectSprite = nullptr;
    }
    if (!selected) return;
    SoundMgr::getInstance()->playSound(SoundSelectItem);
    if (engine::Sprite* frame = BoardArt::looping(BoardArt::frames(BoardArt::kSelectSeries), 0.05f)) {
        frame->setPosition(getCellPosition());
        board->getEffectLayer()->addChild(frame);
        selectSprite = frame;
    }
}

void MapGrid::highlight(int n) {
    // The board is given hint marks under numbers 0 to 2, and any other n is ignored.
    if (n < 0 || n > 2) return;
    const BoardArt::Frames& series = BoardArt::frames(BoardArt::kSelectSeries);
    engine::Sprite* mark = BoardArt::animated(series);
    engine::ActionInterval* play = BoardArt::animate(series, 0.1f);
    if (!mark || !play) return;
    mark->setPosition(getCellPosition());
    board->getEffectLayer()->addChild(mark);
    board->setHintMark(n, mark);
    // The callback captures the board pointer rather than the cell, as it needs nothing else.
    MapBoard* b = board;
    // After three rounds the callback empties all three hint slots, not just slot n, and only then
    // does RemoveSelf take this mark away. In that order the board's slot is reset before the node
    // leaves the layer.
    mark->runAction(engine::Sequence::create({engine::Repeat::create(play, 3), engine::CallFunc::create([b] {
                                                  for (int i = 0; i < 3; ++i)
                                                      b->setHintMark(i, nullptr);
                                              }),
                                              engine::RemoveSelf::create()}));
}

// Builds a row of digit sprites centred on x = 0. Returns null for zero, for negative numbers and
// when drawing is off, so callers must check the result.
engine::Node* MapGrid::createNumSprite(int n) {
    if (n <= 0 || !MapBoard::isDrawingEnabled()) return nullptr;
    const std::string digits = std::to_string(n);
    const int count = int(digits.size());
    engine::Node* number = engine::Node::create();
    // x is the place of the last digit, and the loop walks left in steps of 12. Three digits start
    // at 12 and give 12, 0, -12; two digits start at 12 - 6 = 6 and give 6, -6.
    float x = 12.0f * float(count / 2) - (count % 2 == 0 ? 6.0f : 0.0f);
    for (int i = count - 1; i >= 0; --i, x -= 12.0f) {
        const int digit = digits[size_t(i)] - '0';
        // Digits lie side by side in the strip, 12 wide each, so a 7 is cut out at x = 84.
        engine::Sprite* s =
            BoardArt::sprite(BoardArt::kDigitsImage, engine::Rect(float(digit * 12), 0, 12, 15));
        if (!s) continue;
        s->setPosition(x, 0);
        number->addChild(s);
    }
    return number;
}

// How much larger than the digit strip's cells a score pop-up is drawn.
constexpr float kScorePopupScale = 2.0f;

void MapGrid::showScore(int points) {
    engine::Node* number = createNumSprite(points);
    if (!number) return;
    const Vec2 p = getCellPosition();
    number->setPosition(p.x - kHalf, p.y + 15);
    // The digit strip's 12 x 15 cells drawn larger, so the points read on a phone-sized window.
    number->setScale(kScorePopupScale);
    board->getEffectLayer()->addChild(number);
    // The number rises 20 units in half a second, rests for another half and removes itself, so no
    // pointer to it is kept.
    number->runAction(
        engine::Sequence::create({engine::MoveBy::create(0.5f, Vec2(0, 20)), engine::DelayTime::create(0.5f),
                                  engine::RemoveSelf::create()}));
}
