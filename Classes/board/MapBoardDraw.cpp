// Board-level pictures: the colour bomb, effect carriers, the walking spider, the wheels of the
// board-wide effect and the hit of an arrow or beam.
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "engine/Actions.h"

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
