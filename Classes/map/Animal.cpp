/*
 * Places an animal's picture on the scrolled map from a table of 15 spots that repeats page by
 * page.
 */
#include "map/Animal.h"

#include "engine/SpriteFrame.h"
#include "map/MainView.h"

namespace {
// Where the 15 animals of a page stand beside the path (container space).
constexpr float kAnimalX[MainView::kPageSize] = {437, 294, 146, 566, 275, 207, 428, 400,
                                                 142, 373, 271, 189, 335, 464, 570};
constexpr float kAnimalY[MainView::kPageSize] = {86,  127, 79,  351, 347, 416, 431, 700,
                                                 655, 596, 904, 991, 982, 942, 865};
} // namespace

Animal* Animal::createWithSpriteFrame(engine::SpriteFrame* frame, int i) {
    if (!frame) return nullptr;
    auto* animal = new Animal();
    if (!animal->initWithSpriteFrame(frame)) {
        delete animal;
        return nullptr;
    }
    animal->autorelease();
    animal->setPosition(getAnimalsPoint(i));
    animal->setScale(kScale);
    // MainView finds the animal again by this tag and gets i back with tag % kAnimalTagBase.
    animal->setTag(MainView::kAnimalTagBase + i);
    return animal;
}

engine::Vec2 Animal::getAnimalsPoint(int i) {
    // Numbers below 1 share the place of animal 1, which keeps the slot from going negative.
    if (i < 1) i = 1;
    // Animal 17 gives slot 1 and page 1: x 294, y 127 plus one page height.
    const int slot = (i - 1) % MainView::kPageSize;
    const int page = (i - 1) / MainView::kPageSize;
    return engine::Vec2(kAnimalX[slot], kAnimalY[slot] + MainView::kPageHeight * float(page));
}

std::string Animal::frameName(int i) {
    return "animal" + std::to_string(i) + ".png";
}
