// The board's pictures: the outline, piece pictures by power, score popups, and that drawing
// changes nothing in play (the same seed and moves give the same board with drawing on or off).
#include "BoardTestUtil.h"

#include "board/BoardArt.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

using namespace boardtest;

namespace {

// The cast gives null for a null node and for one that is not a sprite, so both give an empty
// name, as does a sprite without a texture. The helpers below then find no match.
std::string textureOf(engine::Node* node) {
    auto* s = dynamic_cast<engine::Sprite*>(node);
    return s && s->getTexture() ? s->getTexture()->getKey() : "";
}

bool endsWith(const std::string& s, const std::string& tail) {
    // The size is tested first because the subtraction is unsigned and would wrap round for a
    // string shorter than its tail. Comparing only the end lets a key carry a directory before the
    // file name.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int countImage(engine::Node* layer, const std::string& image) {
    int n = 0;
    for (engine::Node* child : layer->getChildren())
        n += endsWith(textureOf(child), image) ? 1 : 0;
    return n;
}

// Looks at direct children only, with positions in the layer's own coordinates. The tolerance of
// 0.01 allows for float rounding.
bool imageAt(engine::Node* layer, const std::string& image, const engine::Vec2& at) {
    for (engine::Node* child : layer->getChildren())
        if (endsWith(textureOf(child), image) && child->getPosition().fuzzyEquals(at, 0.01f)) return true;
    return false;
}

Level holes(std::initializer_list<std::pair<int, const char*>> rows) {
    Level level;
    level.rows = std::vector<std::string>(9, ". . . . . . . . .");
    for (const auto& [r, row] : rows)
        level.rows[size_t(r)] = row;
    return level;
}

} // namespace

TEST(Draw, ASingleCellGetsFourEdgesAndFourOuterCorners) {
    BoardHarness h(1, true);
    MapBoard* b = h.build(holes({{4, ". . . . 1 . . . ."}}), false);
    EXPECT_EQ(countImage(b->getGridLayer(), "map_border_line_l.png"), 4);
    EXPECT_EQ(countImage(b->getGridLayer(), "map_border_corner_out.png"), 4);
    EXPECT_EQ(countImage(b->getGridLayer(), "map_border_line_s.png"), 8);
    EXPECT_EQ(countImage(b->getGridLayer(), "map_border_corner_in.png"), 0);
}

TEST(Draw, APortalToAHoleShowsNoExitSign) {
    BoardHarness h(1, true);
    // 40 leads into the hole 4 and is an exit; 41 is an exit without a portal; 42 leads to 43.
    MapBoard* b = h.build(holes({{4, ". . . . 1>4X 2X 3>43X 4 ."}}), false);
    // A sign sits 35 below the middle of its cell, as y grows upwards. Cell 40 has the exit mark
    // like the other two, but its portal ends in a hole, and that keeps the sign away.
    EXPECT_FALSE(imageAt(b->getGridLayer(), "exit_sign.png", MapGrid::positionOf(40) - engine::Vec2(0, 35)));
    EXPECT_TRUE(imageAt(b->getGridLayer(), "exit_sign.png", MapGrid::positionOf(41) - engine::Vec2(0, 35)));
    EXPECT_TRUE(imageAt(b->getGridLayer(), "exit_sign.png", MapGrid::positionOf(42) - engine::Vec2(0, 35)));
    EXPECT_EQ(b->getGridByPos(43)->transSource, 42);
}

TEST(Draw, AHoleBetweenTwoCellsGetsAnInnerCorner) {
    BoardHarness h(1, true);
    // 41 and 49 exist, the holes 40 and 50 sit in the other two corners of the square.
    MapBoard* b = h.build(holes({{4, ". . . . . 1 . . ."}, {5, ". . . . 2 . . . ."}}), false);
    // The cells 40, 41, 49 and 50 meet in one point. It lies up and left of 50 and down and right
    // of 40, so the two holes get their corner pictures at mirrored offsets, (-39, 39) and (39,
    // -39).
    const engine::Vec2 p50 = MapGrid::positionOf(50);
    EXPECT_TRUE(imageAt(b->getGridLayer(), "map_border_corner_in.png", p50 + engine::Vec2(-39, 39)));
    EXPECT_TRUE(imageAt(b->getGridLayer(), "map_border_line_s.png", p50 + engine::Vec2(-35, 35)));
    const engine::Vec2 p40 = MapGrid::positionOf(40);
    EXPECT_TRUE(imageAt(b->getGridLayer(), "map_border_corner_in.png", p40 + engine::Vec2(39, -39)));
}

TEST(Draw, PiecePicturesByPower) {
    BoardHarness h(1, true);
    MapBoard* b = h.build(holes({{4, "T+2 1+1 3+5 4+7 2 . . . ."}}), false);
    // A trap has no frame list: its image with a pulsing copy, and the power's overlay on top.
    engine::Node* trap = b->getGrids()[36]->item->sprite;
    ASSERT_NE(trap, nullptr);
    EXPECT_TRUE(endsWith(textureOf(trap), "item_9.png"));
    // The pulsing copy comes first and the overlay second, and the checks below read them by
    // index, so the count has to hold before either is read.
    ASSERT_EQ(trap->getChildrenCount(), 2u);
    EXPECT_TRUE(endsWith(textureOf(trap->getChildren()[0]), "item_9.png"));
    EXPECT_GT(trap->getChildren()[0]->getNumberOfRunningActions(), 0u);
    EXPECT_GT(trap->getChildren()[1]->getNumberOfRunningActions(), 0u) << "the overlay animates";
    EXPECT_GT(b->getGrids()[37]->item->sprite->getNumberOfRunningActions(), 0u)
        << "kind 1 has its own frames";
    EXPECT_TRUE(endsWith(textureOf(b->getGrids()[38]->item->sprite), "item_color.png"));
    EXPECT_TRUE(endsWith(textureOf(b->getGrids()[39]->item->sprite->getChildren()[0]), "buff_7.png"));
    EXPECT_EQ(b->getGrids()[37]->item->getLocalZOrder(), 999) << "special pieces above the others";
    EXPECT_EQ(b->getGrids()[40]->item->getLocalZOrder(), 1);
    MapItem* armed = b->getGrids()[40]->item;
    armed->setActive();
    // The second call must not start another action on top of the first, or the count below would
    // be 2.
    armed->setActive();
    EXPECT_EQ(armed->sprite->getNumberOfRunningActions(), 1u) << "one blinking action";
}

// A lock and a shell of its own show over their piece, and go with the clear that takes them off.
TEST(Draw, LocksAndOwnShellsShowUntilTakenOff) {
    BoardHarness h(1, true);
    MapBoard* b = h.build(holes({{4, "1L 2S 3 . . . . . ."}}), false);
    // Counts afresh at each call, so it serves before and after the clears. No time is advanced in
    // between: the cover's picture has to be gone as soon as the call returns.
    auto covers = [&](int cell, const char* image) {
        int n = 0;
        for (engine::Node* child : b->getGrids()[cell]->item->sprite->getChildren())
            n += endsWith(textureOf(child), image) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(covers(36, "item_lock.png"), 1);
    EXPECT_EQ(covers(37, "item_shell.png"), 1);
    EXPECT_EQ(covers(38, "item_lock.png") + covers(38, "item_shell.png"), 0);
    b->getGrids()[36]->item->clearBlock();
    b->getGrids()[37]->item->clearShell();
    EXPECT_EQ(covers(36, "item_lock.png"), 0);
    EXPECT_EQ(covers(37, "item_shell.png"), 0);
}

TEST(Draw, ScorePopupDigitsAreCentred) {
    BoardHarness h(1, true);
    MapBoard* b = h.build(holes({{4, ". . . . 1 . . . ."}}), false);
    // Digits stand 12 apart around 0, so digit i of n is at (i - (n - 1) / 2) x 12: for 2000 that
    // is -18, -6, 6 and 18.
    const struct {
        int n;
        std::vector<float> xs; // left to right
    } cases[] = {{7, {0}}, {45, {-6, 6}}, {123, {-12, 0, 12}}, {2000, {-18, -6, 6, 18}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        engine::Node* number = b->getGrids()[40]->createNumSprite(c.n);
        ASSERT_NE(number, nullptr);
        std::vector<float> xs;
        for (engine::Node* digit : number->getChildren())
            xs.push_back(digit->getPositionX());
        // Only where the digits stand is checked, not the order in which they were added. The
        // positions are small whole numbers, which floats hold exactly, so an exact comparison
        // works.
        std::sort(xs.begin(), xs.end());
        EXPECT_EQ(xs, c.xs);
    }
    EXPECT_EQ(b->getGrids()[40]->createNumSprite(0), nullptr);
}

TEST(Draw, DrawingChangesNothingInPlay) {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    level.rows[4] = "? ? 1+4 ?c ?s ?b ? 2+1 ?";
    auto play = [&level](bool drawing) {
        BoardHarness h(77, drawing);
        MapBoard* b = h.build(level);
        std::vector<std::string> trace;
        for (int move = 0; move < 6; ++move) {
            if (!h.settle()) break;
            // The frame count is part of the entry, so a run that merely settles later shows up
            // too. The entry is taken before the swap, so the result of a sixth move is not
            // recorded.
            trace.push_back(kinds(b) + " score " + std::to_string(b->getScore()) + " moves " +
                            std::to_string(b->getLimitValue()) + " t " +
                            std::to_string(engine::Director::getInstance()->getTotalFrames()));
            if (!b->findNextMove()) break;
            const auto [from, to] = hintedSwap(b);
            EXPECT_TRUE(b->swapItem(from, to, false));
        }
        return trace;
    };
    const std::vector<std::string> off = play(false);
    const std::vector<std::string> on = play(true);
    // Without this, two runs that both stopped at once would compare next to nothing and still
    // pass.
    ASSERT_GE(off.size(), 3u);
    EXPECT_NE(off.front(), off.back()) << "the moves were played";
    ASSERT_EQ(on.size(), off.size());
    for (size_t i = 0; i < off.size(); ++i)
        EXPECT_EQ(on[i], off[i]) << "diverged at move " << i;
}

// The outline's art is turned once instead of drawn rotated: each quarter turn covers the same
// place as the rotated sprite, with its anchor on the same point, and holds the turned pixels.
TEST(Draw, TurnedArtCoversWhatTheRotatedArtCovered) {
    BoardHarness h(1, true);
    const engine::Vec2 at(200, 300);
    // None of the anchors is the centre, which a turn leaves in place, so an anchor that was not
    // turned with the picture would shift the box.
    for (int turns = 0; turns < 4; ++turns)
        for (const engine::Vec2 anchor :
             {engine::Vec2(1, 0), engine::Vec2(0, 0.5f), engine::Vec2(0.25f, 1)}) {
            SCOPED_TRACE(std::to_string(turns) + " turns, anchor " + std::to_string(anchor.x) + "," +
                         std::to_string(anchor.y));
            engine::Sprite* rotated = BoardArt::sprite(BoardArt::kBorderCornerOut);
            engine::Sprite* turned = BoardArt::turnedSprite(BoardArt::kBorderCornerOut, turns, anchor);
            ASSERT_TRUE(rotated && turned);
            rotated->setAnchorPoint(anchor);
            rotated->setRotation(90.0f * float(turns));
            rotated->setPosition(at);
            turned->setPosition(at);
            // The boxes show only that the same area is covered. A picture turned the wrong way
            // can fill the same box, so the pixels are compared as well.
            const engine::Rect a = rotated->getBoundingBox(), b = turned->getBoundingBox();
            EXPECT_NEAR(a.getMinX(), b.getMinX(), 1e-3);
            EXPECT_NEAR(a.getMinY(), b.getMinY(), 1e-3);
            EXPECT_NEAR(a.getMaxX(), b.getMaxX(), 1e-3);
            EXPECT_NEAR(a.getMaxY(), b.getMaxY(), 1e-3);
            EXPECT_EQ(turned->getRotation(), 0);
            // Each corner texel moves one corner on, clockwise, per turn.
            engine::Texture2D* src = rotated->getTexture();
            engine::Texture2D* dst = turned->getTexture();
            // Corners run round the edge: (0, 0), (w - 1, 0), (w - 1, h - 1) and (0, h - 1). A
            // pixel takes 4 bytes, so its offset is (y x w + x) x 4.
            auto corner = [](engine::Texture2D* t, int i) {
                const int w = t->getPixelsWide(), hgt = t->getPixelsHigh();
                const int x = i == 1 || i == 2 ? w - 1 : 0, y = i >= 2 ? hgt - 1 : 0;
                const uint8_t* p = &t->getPixels()[size_t((y * w + x) * 4)];
                return std::vector<uint8_t>(p, p + 4);
            };
            // After one turn, source corner 3 has to be at (3 + 1) % 4 = 0; with 0 turns each
            // corner stays put.
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(corner(dst, (i + turns) % 4), corner(src, i)) << "corner " << i;
        }
}
