// The animals of passed levels on the map: where they stand, the card a tap opens, the slide
// that makes a tap a drag, taps while a level node is held, and closing the card.
#include "MapFixture.h"
#include "engine/Label.h"
#include "map/Animal.h"

using engine::Vec2;

namespace {

struct AnimalsTest : MapFixture {
    static engine::Node* animal(MainView* map, int i) {
        return map->getContainer()->getChildByTag(MainView::kAnimalTagBase + i);
    }
    static engine::Node* card(MainView* map) { return map->getChildByTag(998); }
};

} // namespace

TEST_F(AnimalsTest, EveryPassedLevelOfTheSnapshotHasItsAnimal) {
    passLevels(16, 1);
    wonLevel(17, 2, false); // passed now: its animal shows from the next build on
    MainView* map = showMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getAnimalFrames().size(), 90u);
    for (int i = 1; i <= 18; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(animal(map, i) != nullptr, i <= 16);
    }
    EXPECT_EQ(animal(map, 16)->getPosition(), Vec2(437, 86 + 1136));
    EXPECT_FLOAT_EQ(animal(map, 16)->getScale(), 0.65f);
    EXPECT_EQ(Animal::getAnimalsPoint(15), Vec2(570, 865));
}

TEST_F(AnimalsTest, ATapOpensTheCardButASlideOfMoreThanTwentyDoesNot) {
    struct Case {
        Vec2 slide;
        bool opens;
        const char* why;
    } cases[] = {
        {Vec2(0, 0), true, "a still tap"},
        {Vec2(20, 0), true, "20 units across is still a tap"},
        {Vec2(0, -20), true, "20 units down is still a tap"},
        {Vec2(21, 0), false, "21 units across is a drag"},
        {Vec2(0, 21), false, "21 units up is a drag"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SetUp();
        passLevels(3);
        MainView* map = showMap();
        const Vec2 p = h.worldCentre(animal(map, 2));
        h.touchDown(p);
        h.touchMove(p + c.slide * 0.5f);
        h.touchUp(p + c.slide);
        EXPECT_EQ(card(map) != nullptr, c.opens);
        TearDown();
    }
}

TEST_F(AnimalsTest, TheCardShowsTheAnimalAndItsNameAndClosesOnTheNextTouch) {
    passLevels(3);
    MainView* map = showMap();
    ASSERT_TRUE(h.tapNode(animal(map, 3)));
    engine::Node* shown = card(map);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(map->getWidgetByName("shader")->isTouchEnabled()) << "the map behind is blocked";
    h.advance(0.3);
    EXPECT_FLOAT_EQ(shown->getScale(), 1.0f);
    EXPECT_TRUE(shown->getChildByTag(6)->isVisible()) << "the tap hint shows once the card is there";
    auto* name = dynamic_cast<engine::Label*>(shown->getChildByTag(5)->getChildByName("animalName"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), map->getAnimalName(3));
    EXPECT_FALSE(name->getString().empty());

    // The closing touch lands on a level node: the card swallows it.
    h.tapNode(map->getCheckPoint(2));
    EXPECT_TRUE(requests().empty());
    h.advance(0.2);
    EXPECT_EQ(card(map), nullptr);
    EXPECT_EQ(map->getChildByTag(997), nullptr) << "the dimming layer goes with it";
    h.advance(0.5);
    EXPECT_TRUE(animal(map, 3)->isVisible());
    EXPECT_FALSE(map->getWidgetByName("shader")->isTouchEnabled());
    ASSERT_TRUE(h.tapNode(map->getCheckPoint(2)));
    EXPECT_EQ(requests(), std::vector<std::string>{"start"}) << "the map takes touches again";
}

// When a level's egg hatches (its first pass), its animal is revealed: a card headed "You found
// <name>!" that goes by itself (or on a tap), the animal flying to its place, and only then the
// map moves on. A replay for more stars hatches nothing and shows no card.
TEST_F(AnimalsTest, AHatchedEggRevealsItsAnimalBeforeTheMapMovesOn) {
    struct Case {
        const char* name;
        bool firstPass, tap;
    } cases[] = {{"goes by itself", true, false}, {"closed by a tap", true, true}, {"replay", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        passLevels(c.firstPass ? 4 : 5, 1);
        wonLevel(c.firstPass ? 5 : 3, 3, false);
        MainView* map = showMap();
        ASSERT_NE(map, nullptr);
        const int level = c.firstPass ? 5 : 3;
        h.advance(1.5); // stars lit, the egg shaken and broken
        if (!c.firstPass) {
            EXPECT_EQ(card(map), nullptr);
            TearDown();
            continue;
        }
        engine::Node* shown = card(map);
        ASSERT_NE(shown, nullptr) << "the hatched animal's card";
        auto* found = dynamic_cast<engine::Label*>(shown->getChildByTag(5)->getChildByName("animalFound"));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->getString(), "You found " + map->getAnimalName(level) + "!");
        ASSERT_NE(animal(map, level), nullptr) << "its place on the map is taken";
        EXPECT_FALSE(animal(map, level)->isVisible()) << "hidden until the picture lands";
        EXPECT_EQ(Global::currMapId, level) << "the map waits";
        if (c.tap) {
            h.tap(Vec2(320, 300));
            h.advance(0.6);
        } else {
            h.advance(MainView::kRevealHold - 0.3);
            EXPECT_NE(card(map), nullptr) << "still up before its time";
            h.advance(0.3 + 0.13 + 0.38 + 0.05);
        }
        EXPECT_EQ(card(map), nullptr);
        EXPECT_TRUE(animal(map, level)->isVisible());
        h.advance(0.4);
        EXPECT_EQ(Global::currMapId, level + 1) << "then the map moves on to the next level";
        TearDown();
    }
}

TEST_F(AnimalsTest, NoCardWhileALevelNodeIsHeld) {
    passLevels(3);
    MainView* map = showMap();
    h.touchDown(h.worldCentre(map->getCheckPoint(1)), 1);
    ASSERT_TRUE(map->isPointPressed());
    h.tap(h.worldCentre(animal(map, 2)));
    EXPECT_EQ(card(map), nullptr);
    h.touchUp(h.worldCentre(map->getCheckPoint(1)), 1);
}
