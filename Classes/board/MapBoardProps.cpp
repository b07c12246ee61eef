// The six props on the board: three that turn random pieces into special pieces, the shuffle,
// and the swap and clear props that wait for the player's touch.
#include "board/MapBoard.h"

#include <cmath>

#include "board/BoardArt.h"
#include "board/BoardHost.h"
#include "board/Random.h"
#include "data/DesignSize.h"
#include "engine/Actions.h"

using engine::Vec2;

namespace {
// Draws of a random cell before the colour prop falls back to the first candidate in order.
constexpr int kColorPropDraws = 100000;
constexpr float kArrowTime = 0.2f;
} // namespace

// The gate common to the props. It also drops the selection, so the swap prop starts with no first
// cell chosen; the selection is gone even when the caller then refuses for its own reason.
bool MapBoard::initUseProps() {
    if (opLockCnt != 0 || propsStatus != PropsStatusNone || gameOver) return false;
    unselectGrid();
    return true;
}

bool MapBoard::usePropsSwap() {
    if (!initUseProps()) return false;
    propsStatus = PropsStatusSwap;
    return true;
}

void MapBoard::cancelPropsSwap() {
    propsStatus = PropsStatusNone;
    unselectGrid();
}

bool MapBoard::usePropsClear() {
    if (!initUseProps()) return false;
    // propsClearCnt is raised by each completed clear, so the prop is granted at 0, 1 and 2,
    // reaching further each time, and refused from 3 on.
    if (propsClearCnt > 2) return false;
    propsStatus = PropsStatusClear;
    return true;
}

void MapBoard::cancelPropsClear() {
    propsStatus = PropsStatusNone;
}

// enableMove has to stand first: the piece is read right after it without a null check.
bool MapBoard::isCandidate(const MapGrid* g) const {
    return g->enableMove() && g->item->type == int(MapItemType::Color) && g->item->buff == BuffNone;
}

int MapBoard::countCandidates() const {
    int n = 0;
    for (const MapGrid* g : grids)
        if (isCandidate(g)) ++n;
    return n;
}

// Draws cells blindly and rejects unfit ones, so it can return null although a candidate exists.
// `other` keeps a second pick off the first, which still passes isCandidate because its power
// arrives only with the arrow.
MapGrid* MapBoard::drawCandidate(int budget, const MapGrid* other) {
    for (int i = 0; i < budget; ++i) {
        MapGrid* g = grids[random(0, 80)];
        if (g != other && isCandidate(g)) return g;
    }
    return nullptr;
}

// An arrow from the props button gives `power` to the piece of `g` when it lands.
static void arrowToPiece(MapBoard* board, MapGrid* g, MapItemBuff power) {
    // The power goes to the piece, not the cell, so a piece that changes cells during the flight
    // still gets it. The reference keeps it alive until the landing; a null grid, as removeItem
    // leaves it, means it has left the board and gets nothing.
    engine::RefPtr<MapItem> piece(g->item);
    board->showEffectArrow(board->getUsePropsPos(), g->getCellPosition(), [piece, power] {
        if (piece->grid) piece->setBuff(power);
    });
}

bool MapBoard::usePropsBuffLine() {
    if (!initUseProps()) return false;
    const int n = countCandidates();
    if (n == 0) return false;
    // Asking for two with a single candidate would spend all the draws in vain, since the second
    // pick must differ from the first.
    const int wanted = n == 1 ? 1 : 2;
    MapGrid* picked[2] = {nullptr, nullptr};
    int count = 0;
    for (int draw = 0; draw < 1000 && count < wanted; ++draw) {
        MapGrid* g = grids[random(0, 80)];
        if (!isCandidate(g) || g == picked[0]) continue;
        picked[count++] = g;
    }
    for (int i = 0; i < count; ++i)
        arrowToPiece(this, picked[i], wanted == 2 && i == 0 ? BuffLineColumn : BuffLineRow);
    return true;
}

bool MapBoard::usePropsBuffRange() {
    if (!initUseProps()) return false;
    const int n = countCandidates();
    if (n == 0) return false;
    MapGrid* first = drawCandidate(1000, nullptr);
    if (first) arrowToPiece(this, first, BuffRange);
    if (n == 1) return true;
    if (MapGrid* second = drawCandidate(1000, first))
        arrowToPiece(this, second, random(1, 100) > 50 ? BuffLineColumn : BuffLineRow);
    return true;
}

bool MapBoard::usePropsBuffColor() {
    if (!initUseProps()) return false;
    if (countCandidates() == 0) return false;
    // The count above proved that a candidate exists, so when all the draws miss, the scan in
    // order finds one and arrowToPiece, which reads g->item unchecked, never gets null.
    MapGrid* g = drawCandidate(kColorPropDraws, nullptr);
    for (int i = 0; !g && i < kGridCount; ++i)
        if (isCandidate(grids[i])) g = grids[i];
    arrowToPiece(this, g, BuffColorBomb);
    return true;
}

bool MapBoard::useProps(PropsID id) {
    switch (id) {
    case PropsID::BuffLine:
        return usePropsBuffLine();
    case PropsID::BuffRange:
        return usePropsBuffRange();
    case PropsID::BuffColor:
        return usePropsBuffColor();
    case PropsID::Swap:
        return usePropsSwap();
    case PropsID::Clear:
        return usePropsClear();
    case PropsID::Shuffle:
        return usePropsShuffle();
    }
    return false; // an id from outside the table
}

bool MapBoard::usePropsShuffle() {
    if (!initUseProps()) return false;
    shuffle(false);
    return true;
}

void MapBoard::callAfterUseProps() {
    if (BoardHost* v = host()) v->afterUseProps();
}

void MapBoard::doPropsSwap(MapGrid* g) {
    if (!g->enableMove()) return;
    if (!selectedGrid) {
        g->setSelected(true);
        selectedGrid = g;
        return;
    }
    if (selectedGrid == g) {
        unselectGrid();
        return;
    }
    // A refused swap leaves the prop waiting and the host untold; the prop counts as used only
    // once swapItem accepts the pair.
    if (!swapItem(selectedGrid->index, g->index, false)) return;
    propsStatus = PropsStatusNone;
    callAfterUseProps();
}

void MapBoard::doPropsClearEffect(MapGrid* g) {
    if (propsClearFlying) return; // one beam at a time
    // The status stays PropsStatusClear during the flight, so this flag is what stops a second
    // beam. It is lowered before doPropsClear runs, so that after landing on an empty cell the
    // player can touch again.
    propsClearFlying = true;
    engine::RefPtr<MapBoard> self(this);
    showPropsEffectClear(g->getCellPosition(), [self, g] {
        self->propsClearFlying = false;
        self->doPropsClear(g);
    });
}

void MapBoard::doPropsClear(MapGrid* g) {
    if (!g->item) return; // nothing there: the prop keeps waiting
    g->clear(1);
    // The reach follows the count before it is raised: 0 clears the cell alone, 1 adds the edge
    // neighbours, 2 the whole 3 x 3 block. For cell 0 that means 0, then 0, 1 and 9, then 0, 1, 9
    // and 10, as neighbours outside the board are skipped.
    if (propsClearCnt >= 1) {
        const int r0 = g->index / 9, c0 = g->index % 9;
        for (int dr = -1; dr <= 1; ++dr) {
            for (int dc = -1; dc <= 1; ++dc) {
                const int r = r0 + dr, c = c0 + dc;
                if ((dr == 0 && dc == 0) || r < 0 || r > 8 || c < 0 || c > 8) continue;
                if (propsClearCnt == 1 && dr != 0 && dc != 0) continue; // edge neighbours only
                grids[r * 9 + c]->clear(1);
            }
        }
    }
    ++propsClearCnt;
    propsStatus = PropsStatusNone;
    callAfterUseProps();
}

// Degrees for turning an effect image from a towards b, 0 pointing to smaller y. atan covers just
// half a turn, so 180 is added when b has the larger y: (0,0) to (100,100) gives 45, then 225.
// Vertical lines give 0 or 180 by the sign of the y difference, and equal points, where 0/0 is
// NaN, give 180.
float MapBoard::getAngle(const Vec2& a, const Vec2& b) {
    float theta = std::atan((a.x - b.x) / (a.y - b.y)) * 57.29578f;
    if ((theta > 0 && a.x < b.x) || (theta < 0 && a.x > b.x)) theta += 180.0f;
    if (theta == 0 || std::isnan(theta)) theta = a.y > b.y ? 0.0f : 180.0f;
    return theta;
}

void MapBoard::showEffectArrow(const Vec2& from, const Vec2& to, const std::function<void()>& callback) {
    engine::Node* arrow = createEffectNode(BoardArt::kArrowImage);
    arrow->setPosition(from);
    arrow->setRotation(getAngle(from, to));
    effectLayer->addChild(arrow);
    engine::RefPtr<MapBoard> self(this);
    // Counts effects in flight. It is lowered on landing before the callback, which therefore no
    // longer sees its own arrow counted.
    ++propsEffectCnt;
    arrow->runAction(engine::Sequence::create({engine::MoveTo::create(kArrowTime, to),
                                               engine::CallFunc::create([self, to, callback] {
                                                   --self->propsEffectCnt;
                                                   self->showArrowHit(to);
                                                   if (callback) callback();
                                               }),
                                               engine::RemoveSelf::create()}));
}

void MapBoard::showPropsEffectClear(const Vec2& to, const std::function<void()>& callback) {
    // From the top right corner of the design screen (the board stands 250 points below it).
    const Vec2 start(kDesignWidth - float(alignOffsetX), kDesignHeight + 250.0f - float(alignOffsetY));
    engine::Node* beam = createEffectNode(BoardArt::kEffectLineImage);
    beam->setPosition(start);
    beam->setRotation(getAngle(start, to));
    effectLayer->addChild(beam);
    engine::RefPtr<MapBoard> self(this);
    ++propsEffectCnt;
    beam->runAction(engine::Sequence::create({engine::MoveTo::create(kArrowTime, to),
                                              engine::CallFunc::create([self, to, callback] {
                                                  --self->propsEffectCnt;
                                                  self->showArrowHit(to);
                                                  if (callback) callback();
                                              }),
                                              engine::RemoveSelf::create()}));
}
