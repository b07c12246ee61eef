// The level scene's stand-in: banners and shots end at once, so the board goes on.
#include "level/BoardView.h"

#include "engine/Log.h"
#include "engine/Ref.h"

BoardView* BoardView::create() {
    return engine::createAutoreleased<BoardView>();
}

void BoardView::updateScore(const engine::Vec2&, int) {}

void BoardView::updateMapLimitValue() {}

void BoardView::playComboAction(int) {}

void BoardView::playBonusTimeAction(const std::function<void()>& callback) {
    if (callback) callback();
}

void BoardView::bonusAction(const std::function<void()>& callback, const engine::Vec2&) {
    if (callback) callback();
}

void BoardView::afterUseProps() {}

void BoardView::onBoardUnplayable() {
    engine::log("BoardView: the board is unplayable; the level scene will return to the map");
}
