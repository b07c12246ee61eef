// Board-level pictures: the colour bomb, effect carriers, the walking spider, the wheels of the
// board-wide effect, the hit of an arrow or beam, and the clip of pieces and beams to the cells.
#include <algorithm>
#include <vector>

#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "engine/Actions.h"
#include "engine/ClippingNode.h"
#include "engine/DrawNode.h"

using engine::Vec2;

engine::Node* MapBoard::createColorItemSprite() {
    engine::Sprite* bomb = BoardArt::sprite(BoardArt::kColorBombImage);
    if (!bomb) return engine::Node::create();
    bomb->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5f, -360)));
    return bomb;
}

engine::Node* MapBoard::createEffectNode(const std::string& image) {
    if (engine::Sprite* s = BoardArt::sprite(image)) return s;
    return engine::Node::create();
}

engine::Node* MapBoard::createSpiderWalk(MapGrid* from, MapGrid* to) {
    engine::Sprite* spider = BoardArt::looping(BoardArt::frames(BoardArt::kSpiderSeries), 0.05f);
    if (!spider) return nullptr;
    spider->setPosition(from->getCellPosition());
    effectLayer->addChild(spider);
    spider->runAction(engine::MoveTo::create(0.1f, to->getCellPosition()));
    return spider;
}

void MapBoard::showPairWheels() {
    const Vec2 centre(320, 821);
    const float scales[2] = {1.3f, 0.7f};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* wheel = BoardArt::sprite(BoardArt::kWheelImages[i]);
        if (!wheel) continue;
        wheel->setPosition(centre);
        effectLayer->addChild(wheel);
        wheel->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.5f, 360)));
        wheel->runAction(
            engine::Spawn::create({engine::ScaleTo::create(2.5f, scales[i]), engine::FadeOut::create(2.5f)}));
        wheel->runAction(
            engine::Sequence::create({engine::DelayTime::create(2.5f), engine::RemoveSelf::create()}));
    }
}

void MapBoard::showArrowHit(const Vec2& at) {
    BoardArt::playOnce(effectLayer, BoardArt::frames(BoardArt::kArrowHitSeries), 0.05f, at);
}

constexpr int kCols = 9, kRows = 9;

void MapBoard::clipToCells() {
    struct Run {
        int c0, c1;   // columns
        float y0, y1; // bottom and top, board points
    };
    std::vector<Run> runs, open;
    for (int c = 0; c < kCols; ++c) {
        std::vector<Run> next;
        for (int r = 0; r < kRows; ++r) {
            if (!grids[r * kCols + c] || !grids[r * kCols + c]->isExist) continue;
            // Rows grow downwards: the run's top is its first cell.
            const float top = MapGrid::positionOf(r * kCols + c).y + MapGrid::kHalf;
            int end = r;
            while (end + 1 < kRows && grids[(end + 1) * kCols + c] && grids[(end + 1) * kCols + c]->isExist)
                ++end;
            const float bottom = MapGrid::positionOf(end * kCols + c).y - MapGrid::kHalf;
            // The run of the column before with the same rows grows one column wider.
            auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) {
                return o.c1 == c - 1 && o.y0 == bottom && o.y1 == top;
            });
            if (same != open.end()) {
                Run grown = *same;
                grown.c1 = c;
                open.erase(same);
                next.push_back(grown);
            } else {
                next.push_back(Run{c, c, bottom, top});
            }
            r = end;
        }
        runs.insert(runs.end(), open.begin(), open.end()); // runs that stop at this column
        open = next;
    }
    runs.insert(runs.end(), open.begin(), open.end());

    auto stencilOf = [&]() {
        auto* stencil = engine::DrawNode::create();
        for (const Run& run : runs) {
            // A piece's picture has room around its shape: a landing bounce (3 up) is not cut.
            const float x0 = MapGrid::positionOf(run.c0).x - MapGrid::kHalf;
            const float x1 = MapGrid::positionOf(run.c1).x + MapGrid::kHalf;
            stencil->drawSolidRect(Vec2(x0, run.y0), Vec2(x1, run.y1), engine::Color4F(1, 1, 1, 1));
        }
        return stencil;
    };
    for (engine::Node* layer : {itemLayer, beamLayer, portalLayer})
        if (auto* clip = dynamic_cast<engine::ClippingNode*>(layer)) {
            clip->setStencil(stencilOf());
            clip->setClipPerPolygon(true);
        }
}
