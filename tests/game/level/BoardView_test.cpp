// The level scene around a running board: entry (heart, start of play), the HUD (score count-up,
// stars, limit warning, targets), the props bar, the countdown, combo banners, the bonus
// sequence, the level's end and a level that cannot be played.
#include <algorithm>

#include "../../support/BoardAccess.h"
#include "LevelFixture.h"
#include "data/Sys.h"
#include "data/SysProps.h"
#include "engine/EventDispatcher.h"
#include "engine/MotionStreak.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/ui/Widgets.h"
#include "level/Star.h"
#include "windows/Notice.h"

using namespace leveltest;
using boardtest::Level;
using boardtest::picture;

namespace {

constexpr int kPlainLevel = 901, kShellLevel = 902, kTimedLevel = 903, kWinLevel = 904, kItemLevel = 905,
              kDeadLevel = 906;

// Random pieces everywhere: a level to play in, never won by itself.
Level plainLevel() {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    level.stars[0] = 100;
    level.stars[1] = 200;
    level.stars[2] = 400;
    return level;
}

// Swapping the 2 at cell 74 with the 1 above it lines up 1 1 1 on the last row: 60 points, the
// goal, with three of the four moves left.
Level oneSwapWins() {
    Level level;
    level.rows = std::vector<std::string>(9, "? ? ? ? ? ? ? ? ?");
    level.rows[0] = "?F ?F ?F ?F ?F ?F ?F ?F ?F";
    level.rows[7] = "? ? 1 ? ? ? ? ? ?";
    level.rows[8] = "1 1 2 ? ? ? ? ? ?";
    level.targetValue = 60;
    level.limitValue = 4;
    return level;
}

class BoardViewTest : public LevelTest {
  protected:
    BoardView* play(int mapId, const Level& level) {
        writeLevel(mapId, level);
        BoardView* v = open(mapId);
        if (!v || !waitForPlay() || !settle()) return nullptr;
        return v;
    }
    engine::ui::Widget* widget(const std::string& name) const { return view()->getWidgetByName(name); }
    engine::ui::Widget* part(int button, const std::string& name) const {
        return widget("btDaoju" + std::to_string(button))->getChildByNameDeep(name);
    }
    std::string count(int button) const {
        return static_cast<engine::ui::TextAtlas*>(part(button, "aLabelCnt"))->getString();
    }
    int effects(const std::string& name) {
        const auto played = h.audio().playedEffects();
        return int(std::count_if(played.begin(), played.end(), [&](const std::string& p) {
            return p.find("/" + name + ".") != std::string::npos;
        }));
    }
    bool pressProp(int button) { return h.tapWidget("btDaoju" + std::to_string(button)); }
};

} // namespace

TEST_F(BoardViewTest, EnteringSpendsAHeartAndStartsPlay) {
    ASSERT_EQ(UserData::getInstance()->getAP(), 5);
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    EXPECT_EQ(UserData::getInstance()->getAP(), 4);
    EXPECT_FALSE(view()->isShowingTarget);
    EXPECT_EQ(view()->getValue("aLabelCheck"), std::to_string(kPlainLevel));
    EXPECT_EQ(view()->getValue("aLabelTime"), "20");
    EXPECT_TRUE(widget("Panel_22")->isVisible()) << "a score goal shows its box";
    EXPECT_EQ(view()->getScoreUISize().width, widget("imgbar")->getContentSize().width);
}

// The shown score never jumps: 47 points run as 20 steps of 2 and a last step of 7; reaching the
// second star lights stars 1 and 2 together, and a lit star does not light again.
TEST_F(BoardViewTest, ScoreCountsUpAndStarsLightOnce) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    const int base = view()->getShownScore();
    view()->updateScore(engine::Vec2(300, 500), base + 47);
    std::vector<int> shown;
    for (int i = 0; i < 120; ++i) {
        h.step();
        if (shown.empty() || shown.back() != view()->getShownScore())
            shown.push_back(view()->getShownScore());
    }
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown.back(), base + 47);
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_EQ((shown[i] - base) % 2, 0) << "steps of 2 until the last one";
    EXPECT_EQ(shown[shown.size() - 2], base + 40);

    const int lit = effects("lightstar");
    view()->updateScore(engine::Vec2(300, 500), 100); // exactly the first star's score
    h.advance(1.0);
    EXPECT_TRUE(view()->star1->isShining) << "a score equal to the one-star score earns it";
    EXPECT_FALSE(view()->star2->isShining);
    EXPECT_EQ(effects("lightstar"), lit + 1);
    view()->updateScore(engine::Vec2(300, 500), 250); // past the second star (200)
    h.advance(1.0);
    EXPECT_TRUE(view()->star1->isShining);
    EXPECT_TRUE(view()->star2->isShining);
    EXPECT_FALSE(view()->star3->isShining);
    EXPECT_EQ(effects("lightstar"), lit + 2);
    view()->updateScore(engine::Vec2(300, 500), 399);
    h.advance(1.0);
    EXPECT_EQ(effects("lightstar"), lit + 2) << "lit stars stay lit, silently";
    view()->updateScore(engine::Vec2(300, 500), 5000);
    h.advance(1.0);
    EXPECT_TRUE(view()->star3->isShining);
    EXPECT_EQ(static_cast<engine::ui::LoadingBar*>(widget("barScore"))->getPercent(), 100)
        << "beyond the third star the bar stays full";
}

TEST_F(BoardViewTest, LowLimitWarningPulsesUntilNothingIsLeft) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    engine::ui::Widget* label = widget("aLabelTime");
    BoardAccess::limitValue(board()) = 6;
    view()->updateMapLimitValue();
    EXPECT_EQ(label->getChildByTag(1), nullptr) << "no warning above 5";
    BoardAccess::limitValue(board()) = 5;
    view()->updateMapLimitValue();
    ASSERT_NE(label->getChildByTag(1), nullptr) << "the pulsing copy";
    EXPECT_EQ(label->getOpacity(), 0);
    h.advance(2.5);
    EXPECT_NE(label->getChildByTag(1), nullptr) << "the pulse keeps running between moves";
    BoardAccess::limitValue(board()) = 0;
    view()->updateMapLimitValue();
    h.advance(1.2);
    EXPECT_EQ(label->getChildByTag(1), nullptr) << "at 0 the copy goes after one pulse";
    EXPECT_EQ(label->getOpacity(), 255);
}

// Item targets with counts in slots 1 and 3 show those two; a done mark is added once.
TEST_F(BoardViewTest, ItemTargetsAndTheirDoneMarks) {
    Level level = plainLevel();
    level.targetType = 3;
    level.targetValue = 10005; // kind slot 1, five pieces
    level.targetValue2 = 0;
    level.targetValue3 = 20004;
    ASSERT_NE(play(kItemLevel, level), nullptr);
    EXPECT_TRUE(widget("ImgTarget1")->isVisible());
    EXPECT_FALSE(widget("ImgTarget2")->isVisible());
    EXPECT_TRUE(widget("ImgTarget3")->isVisible());
    BoardAccess::needClearCnt(board())[0] = 0;
    const size_t before = widget("ImgTarget1")->getChildrenCount();
    view()->updateTargetValue();
    view()->updateTargetValue();
    EXPECT_EQ(widget("ImgTarget1")->getChildrenCount(), before + 1) << "one done mark";
    EXPECT_FALSE(widget("ImgTarget1")->getChildByTag(1)->isVisible()) << "the count is hidden";
    EXPECT_TRUE(widget("ImgTarget3")->getChildByTag(1)->isVisible());
}

// Each target slot of the top bar shows its count under the icon, inside the slot, never over
// the piece it counts; the shells goal's icon is a solid, deep picture that reads on the light
// slot. Rows: the shells goal (one slot) and three piece targets with two-digit counts.
TEST_F(BoardViewTest, TargetCountsSitUnderTheirIconsInsideTheSlot) {
    struct Case {
        const char* name;
        int targetType, value1, value2, value3;
        std::vector<int> slots;
    };
    const Case cases[] = {{"shells", 2, 0, 0, 0, {1}}, {"pieces", 3, 10025, 20013, 30040, {1, 2, 3}}};
    int mapId = kItemLevel;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Level level = plainLevel();
        level.targetType = c.targetType;
        level.targetValue = c.value1;
        level.targetValue2 = c.value2;
        level.targetValue3 = c.value3;
        if (c.targetType == 2) level.rows[4] = "?ss ?ss ?s ?s ?s ?s ?s ?s ?s";
        ASSERT_NE(play(++mapId, level), nullptr);
        auto box = [](engine::Node* n) {
            const engine::Vec2 a = n->convertToWorldSpace(engine::Vec2(0, 0));
            const engine::Vec2 b =
                n->convertToWorldSpace(engine::Vec2(n->getContentSize().width, n->getContentSize().height));
            return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                                std::abs(b.y - a.y));
        };
        for (int i : c.slots) {
            SCOPED_TRACE(i);
            engine::ui::Widget* slot = widget("ImgTarget" + std::to_string(i));
            ASSERT_TRUE(slot->isVisible());
            engine::Node* count = slot->getChildByTag(1);
            ASSERT_NE(count, nullptr);
            const engine::Rect countBox = box(count), slotBox = box(slot);
            // The icon's drawn piece: the middle 80 % of its 70-point picture.
            const engine::Rect iconBox = box(widget("imgitem" + std::to_string(i)));
            const engine::Rect piece(iconBox.origin.x + iconBox.size.width * 0.1f,
                                     iconBox.origin.y + iconBox.size.height * 0.1f, iconBox.size.width * 0.8f,
                                     iconBox.size.height * 0.8f);
            EXPECT_FALSE(countBox.intersectsRect(piece)) << "the count covers the icon";
            EXPECT_TRUE(slotBox.containsPoint(countBox.origin) &&
                        slotBox.containsPoint(engine::Vec2(countBox.getMaxX(), countBox.getMaxY())))
                << "the count stays inside its slot";
        }
        if (c.targetType == 2) {
            auto* icon = dynamic_cast<engine::ui::ImageView*>(widget("imgitem1"));
            ASSERT_NE(icon, nullptr);
            engine::Texture2D* t = icon->getVirtualRenderer()->getTexture();
            ASSERT_NE(t, nullptr);
            // Its middle: opaque and clearly darker than the slot's cream.
            double alpha = 0, light = 0;
            int n = 0;
            for (int y = t->getPixelsHigh() / 4; y < t->getPixelsHigh() * 3 / 4; ++y)
                for (int x = t->getPixelsWide() / 4; x < t->getPixelsWide() * 3 / 4; ++x, ++n) {
                    const uint8_t* p =
                        &t->getPixels()[(size_t(y) * size_t(t->getPixelsWide()) + size_t(x)) * 4];
                    alpha += p[3] / 255.0;
                    light += (0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2]) / 255.0 * (p[3] / 255.0) +
                             (1 - p[3] / 255.0);
                }
            EXPECT_GT(alpha / n, 0.95) << "the shells icon is solid";
            EXPECT_LT(light / n, 0.7) << "the shells icon reads on the light slot";
        }
        engine::Director::getInstance()->runWithScene(engine::Scene::create());
        h.step();
        Global::boardView = nullptr;
    }
}

// A score pop-up can be read in the default window (540 x 960, which shows the design screen at
// 0.845 of its size, the level scene laid out as here): its digits' ink stands at least 14 pixels.
TEST_F(BoardViewTest, ScorePopupsAreLegibleInTheDefaultWindow) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    const float windowScale = std::max(540.0f / 640.0f, 960.0f / 1136.0f);
    engine::Node* effects = board()->getEffectLayer();
    const size_t before = effects->getChildrenCount();
    board()->getGrids()[40]->showScore(20);
    ASSERT_EQ(effects->getChildrenCount(), before + 1);
    engine::Node* number = effects->getChildren().back();
    ASSERT_EQ(number->getChildrenCount(), 2u) << "two digits";
    auto* digit = dynamic_cast<engine::Sprite*>(number->getChildren()[0]);
    ASSERT_NE(digit, nullptr);
    // The inked rows of the digit's 12 x 15 cell in the strip.
    engine::Texture2D* strip = digit->getTexture();
    const engine::Rect cell = digit->getTextureRect();
    int inkRows = 0;
    for (int y = int(cell.origin.y); y < int(cell.getMaxY()); ++y) {
        bool ink = false;
        for (int x = int(cell.origin.x); x < int(cell.getMaxX()) && !ink; ++x)
            ink = strip->alphaAt(x, y) >= 128;
        inkRows += ink;
    }
    const float cellOnScreen = (digit->convertToWorldSpace(engine::Vec2(0, cell.size.height)) -
                                digit->convertToWorldSpace(engine::Vec2(0, 0)))
                                   .length() *
                               windowScale;
    EXPECT_GE(cellOnScreen * float(inkRows) / cell.size.height, 14.0f)
        << inkRows << " inked rows of " << cell.size.height << ", the cell " << cellOnScreen << " px high";
}

// What a frame draws, with the clip rectangle each draw was made under.
struct ClipRecorder : engine::Renderer {
    struct Draw {
        std::string texture;
        std::vector<engine::Vec2> corners;
        bool clipped;
        engine::Rect clip;
    };
    std::vector<Draw> draws;
    std::vector<engine::Rect> clips;
    void drawTriangles(engine::Texture2D* t, const engine::Vertex* v, int n, const int*, int) override {
        Draw d{t ? t->getKey() : "", {}, !clips.empty(), clips.empty() ? engine::Rect() : clips.back()};
        for (int i = 0; i < n; ++i)
            d.corners.push_back(v[i].position);
        draws.push_back(d);
    }
    void pushInvertedClip() override {}
    void punchHole(const engine::Vec2*, int) override {}
    void popInvertedClip() override {}
    void pushClipRect(const engine::Rect& r) override {
        // Nested clips show their intersection.
        engine::Rect c = r;
        if (!clips.empty()) {
            const engine::Rect& o = clips.back();
            const float x0 = std::max(c.getMinX(), o.getMinX()), y0 = std::max(c.getMinY(), o.getMinY());
            const float x1 = std::min(c.getMaxX(), o.getMaxX()), y1 = std::min(c.getMaxY(), o.getMaxY());
            c = engine::Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
        }
        clips.push_back(c);
    }
    void popClipRect() override { clips.pop_back(); }
};

// New pieces wait above the top cells before they fall in, and line beams run on past the last
// cell: neither shows outside the board's cells (not over the rim, the sky or a hole). The board
// has a notch (the first column starts a row lower) so the clip follows its shape.
TEST_F(BoardViewTest, NewPiecesAndLineBeamsShowOnlyOverTheCells) {
    Level level = plainLevel();
    level.rows[0] = ". 1F 1F 2F 1F 3F 4F 5F 6F";
    level.rows[1] = "?F 3 4 1 5 6 2 3 4";
    ASSERT_NE(play(kPlainLevel, level), nullptr);
    drag(3, DirDown); // four 1s along the top row: a line piece, and new pieces from above
    h.advance(0.3);
    board()->getGrids()[40]->item->showEffectLine(MapGrid::positionOf(40), DirRight);
    h.advance(0.1);

    ClipRecorder rec;
    engine::Director::getInstance()->setRenderer(&rec);
    h.step();
    engine::Director::getInstance()->setRenderer(nullptr);

    std::vector<engine::Rect> cells; // world rectangles of the existing cells
    for (int i = 0; i < 81; ++i)
        if (board()->getGrids()[i]->isExist) {
            const engine::Vec2 lo =
                board()->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(i) - engine::Vec2(35, 35));
            const engine::Vec2 hi =
                board()->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(i) + engine::Vec2(35, 35));
            cells.emplace_back(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
        }
    auto overCells = [&](const engine::Vec2& p) {
        for (const engine::Rect& c : cells)
            if (p.x >= c.getMinX() - 0.5f && p.x <= c.getMaxX() + 0.5f && p.y >= c.getMinY() - 0.5f &&
                p.y <= c.getMaxY() + 0.5f)
                return true;
        return false;
    };
    int pieces = 0, outside = 0, beams = 0;
    for (const ClipRecorder::Draw& d : rec.draws) {
        const bool piece = d.texture.find("res/item_") != std::string::npos;
        const bool beam = d.texture.find("effect_line") != std::string::npos;
        if (!piece && !beam) continue;
        pieces += piece;
        beams += beam;
        bool leaves = false;
        for (const engine::Vec2& p : d.corners)
            leaves = leaves || !overCells(p);
        if (!leaves) continue;
        ++outside;
        // A picture reaching past the cells: what shows of it is clipped to cells only.
        SCOPED_TRACE(d.texture);
        ASSERT_TRUE(d.clipped) << "drawn unclipped past the cells";
        for (float fx : {0.01f, 0.25f, 0.5f, 0.75f, 0.99f})
            for (float fy : {0.01f, 0.25f, 0.5f, 0.75f, 0.99f}) {
                const engine::Vec2 p(d.clip.getMinX() + fx * d.clip.size.width,
                                     d.clip.getMinY() + fy * d.clip.size.height);
                EXPECT_TRUE(overCells(p)) << "the clip shows (" << p.x << ", " << p.y << ") off the cells";
            }
    }
    EXPECT_GT(pieces, 60);
    EXPECT_GE(beams, 1) << "the beam is drawn";
    EXPECT_GE(outside, 2) << "a new piece above the board and the beam past its edge";
}

TEST_F(BoardViewTest, PropsBarBuysFiresAndCountsUses) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    UserData* user = UserData::getInstance();
    // Button 1 is the range prop (2) on a moves level without shells.
    ASSERT_EQ(view()->propsId[0], 2);
    const int price = Sys::getInstance()->getPropsById(2)->price;
    user->addGold(5 * price + 3 - user->getGold());
    ASSERT_EQ(user->getPropsCnt(2), 0);
    EXPECT_TRUE(part(1, "imgAdd")->isVisible());

    // Each button's price label shows the prop's unit price, not the pack's.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const SysProps* props = Sys::getInstance()->getPropsById(view()->propsId[n - 1]);
        ASSERT_NE(props, nullptr);
        EXPECT_NE(props->price, props->packPrice);
        EXPECT_EQ(static_cast<engine::ui::TextAtlas*>(part(n, "price"))->getString(),
                  std::to_string(props->price));
    }
    EXPECT_EQ(static_cast<engine::ui::TextAtlas*>(part(1, "price"))->getString(), "7500") << "the range prop";

    ASSERT_TRUE(pressProp(1)); // none owned: five bought, none fired
    EXPECT_EQ(user->getGold(), 3);
    EXPECT_EQ(user->getPropsCnt(2), 5);
    EXPECT_EQ(count(1), "5");
    EXPECT_TRUE(part(1, "aLabelCnt")->isVisible());
    EXPECT_FALSE(part(1, "imgAdd")->isVisible());

    for (int use = 1; use <= 3; ++use) {
        SCOPED_TRACE("use " + std::to_string(use));
        ASSERT_TRUE(settle());
        ASSERT_TRUE(pressProp(1));
        EXPECT_EQ(user->getPropsCnt(2), 5 - use);
        EXPECT_EQ(count(1), std::to_string(5 - use));
        EXPECT_EQ(view()->getPropUses(1), use);
    }
    ASSERT_TRUE(settle());
    ASSERT_TRUE(pressProp(1)); // a fourth use of the button in this level
    EXPECT_EQ(user->getPropsCnt(2), 2) << "nothing taken";
    EXPECT_NE(view()->getChildByTag(67), nullptr) << "the notice that the button is used up";
    h.advance(2.1);
    EXPECT_EQ(view()->getChildByTag(67), nullptr) << "gone after 2 s";
    // Each button counts its own uses: the colour prop on button 2 still fires.
    user->addProps(view()->propsId[1], 1);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(pressProp(2));
    EXPECT_EQ(view()->getPropUses(2), 1);
    EXPECT_EQ(user->getPropsCnt(view()->propsId[1]), 0);
    ASSERT_TRUE(settle());

    user->addProps(3, 1); // "DC_Props" refreshes every button
    EXPECT_EQ(count(2), "1");
    user->subGold(user->getGold());
    ASSERT_TRUE(pressProp(4)); // nothing owned and too little gold: nothing happens
    EXPECT_EQ(user->getPropsCnt(4), 0);
}

TEST_F(BoardViewTest, PropsPressesIgnoredWhileBusyOrInBonusTime) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    UserData* user = UserData::getInstance();
    user->addProps(2, 2);
    board()->setOpLock();
    ASSERT_TRUE(pressProp(1));
    EXPECT_EQ(user->getPropsCnt(2), 2) << "the board is busy";
    board()->unsetOpLock();
    view()->isBonusTime = true;
    ASSERT_TRUE(pressProp(1));
    EXPECT_EQ(user->getPropsCnt(2), 2) << "bonus time";
}

// A prop that fires at once and that the board refuses costs nothing: no plain piece is left to
// take its power, or the level is already over.
TEST_F(BoardViewTest, RefusedInstantPropsAreNotSpent) {
    struct Case {
        const char* why;
        int limitType; // 1 moves (range, colour, shuffle on buttons 1-3), 2 seconds (line on 1)
        int button;
        bool noPlainPiece; // every piece already has a power; otherwise the level is over
    };
    const Case cases[] = {
        {"range, every piece has a power", 1, 1, true},
        {"colour, every piece has a power", 1, 2, true},
        {"line, every piece has a power", 2, 1, true},
        {"range, level over", 1, 1, false},
        {"colour, level over", 1, 2, false},
        {"shuffle, level over", 1, 3, false},
        {"line, level over", 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Level level = plainLevel();
        level.limitType = c.limitType;
        level.limitValue = c.limitType == 2 ? 60 : 20;
        ASSERT_NE(play(c.limitType == 2 ? kTimedLevel : kPlainLevel, level), nullptr);
        const int prop = view()->propsId[c.button - 1];
        UserData* user = UserData::getInstance();
        user->addProps(prop, 1);
        const int owned = user->getPropsCnt(prop);
        if (c.noPlainPiece) {
            for (int i = 0; i < MapBoard::kGridCount; ++i)
                if (MapGrid* g = board()->getGridByPos(i); g && g->item) g->item->setBuff(BuffLineRow);
        } else {
            BoardAccess::gameOver(board()) = true;
        }
        ASSERT_TRUE(pressProp(c.button));
        EXPECT_EQ(user->getPropsCnt(prop), owned) << "prop " << prop << " given back";
        EXPECT_EQ(count(c.button), std::to_string(owned));
        EXPECT_EQ(view()->getPropUses(c.button), 0) << "no use counted";
        EXPECT_FALSE(view()->isPropUsing);
    }
}

// The swap prop waits for two cells: pause and the props buttons take no touches meanwhile; the
// board's afterUseProps ends the wait. A prop the board refuses goes back to the player.
TEST_F(BoardViewTest, SwapPropWaitsAndARefusedPropIsGivenBack) {
    Level level = plainLevel();
    level.targetType = 2;
    level.rows[4] = "?s ?s ?s ?s ?s ?s ?s ?s ?s";
    ASSERT_NE(play(kShellLevel, level), nullptr);
    ASSERT_EQ(view()->propsId[3], 5) << "a shell level offers the clear prop";
    UserData* user = UserData::getInstance();
    user->addProps(5, 2);
    BoardAccess::propsClearCnt(board()) = 3; // the board has no clear left in it
    ASSERT_TRUE(pressProp(4));
    EXPECT_EQ(user->getPropsCnt(5), 2) << "refused: given back";
    EXPECT_EQ(view()->getPropUses(4), 0) << "and not counted as a use";
    EXPECT_EQ(board()->getPropsStatus(), 0);
    EXPECT_TRUE(widget("btPause")->isTouchEnabled());
    BoardAccess::propsClearCnt(board()) = 0;

    ASSERT_TRUE(pressProp(4));
    EXPECT_EQ(user->getPropsCnt(5), 1);
    EXPECT_EQ(view()->getPropUses(4), 1);
    EXPECT_EQ(board()->getPropsStatus(), 2);
    EXPECT_FALSE(widget("btPause")->isTouchEnabled());
    EXPECT_FALSE(widget("btDaoju1")->isTouchEnabled());
    EXPECT_NE(view()->getChildByTag(67), nullptr) << "choose a cell";
    h.tap(centre(40));
    ASSERT_TRUE(settle());
    EXPECT_EQ(board()->getPropsStatus(), 0);
    EXPECT_EQ(board()->getPropsClearCnt(), 1);
    EXPECT_TRUE(widget("btPause")->isTouchEnabled());
    EXPECT_TRUE(widget("btDaoju1")->isTouchEnabled());
    EXPECT_EQ(view()->getChildByTag(67), nullptr);
    EXPECT_FALSE(view()->isPropUsing);
}

// A timed level: 3, 2, 1, go; the board's clock starts only after the last picture, and a window
// opened during the countdown freezes it.
TEST_F(BoardViewTest, CountdownStartsTheClockAndFreezesUnderAWindow) {
    Level level = plainLevel();
    level.limitType = 2;
    level.limitValue = 30;
    writeLevel(kTimedLevel, level);
    ASSERT_NE(open(kTimedLevel), nullptr);
    for (double t = 0; t < kStartBound && !view()->getCountdownSprite(); t += engine::testing::Harness::FRAME)
        h.step();
    ASSERT_NE(view()->getCountdownSprite(), nullptr);
    EXPECT_EQ(effects("countdown"), 1);
    h.advance(1.0);
    GameEvent::dispatch(GameEventName::OpenWinEvent); // as the window manager does
    EXPECT_EQ(board()->getLoopLockCnt(), 0) << "the countdown is frozen, not the board";
    h.advance(5.0);
    ASSERT_NE(view()->getCountdownSprite(), nullptr);
    EXPECT_EQ(board()->getTickCnt(), 0u);
    GameEvent::dispatch(GameEventName::CloseWinEvent);
    h.advance(1.9);
    ASSERT_NE(view()->getCountdownSprite(), nullptr) << "3.1 s of countdown in all";
    EXPECT_EQ(board()->getTickCnt(), 0u);
    h.advance(0.3);
    EXPECT_EQ(view()->getCountdownSprite(), nullptr);
    EXPECT_GT(board()->getTickCnt(), 0u) << "the board started";
    EXPECT_EQ(effects("countdown"), 4) << "3, 2, 1 and go";
}

TEST_F(BoardViewTest, WindowsPauseAndResumeTheBoard) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    GameEvent::dispatch(GameEventName::OpenWinEvent);
    EXPECT_EQ(board()->getLoopLockCnt(), 1);
    GameEvent::dispatch(GameEventName::CloseWinEvent);
    GameEvent::dispatch(GameEventName::CloseWinEvent); // a tip closing without an open event
    EXPECT_EQ(board()->getLoopLockCnt(), 0) << "never below 0";
}

TEST_F(BoardViewTest, ComboBanners) {
    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    struct Case {
        int combo;
        const char* sound; ///< "" for no banner
    };
    const Case cases[] = {{1, ""},        {3, ""},        {4, "combo_1"}, {5, "combo_2"},
                          {6, "combo_3"}, {9, "combo_4"}, {0, "combo_4"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        const size_t children = view()->getChildrenCount();
        const int before = c.sound[0] ? effects(c.sound) : 0;
        view()->playComboAction(c.combo);
        if (!c.sound[0]) {
            EXPECT_EQ(view()->getChildrenCount(), children);
            continue;
        }
        EXPECT_EQ(view()->getChildrenCount(), children + 1);
        EXPECT_EQ(effects(c.sound), before + 1);
        h.advance(1.2);
        EXPECT_EQ(view()->getChildrenCount(), children) << "the banner removes itself after 1.15 s";
    }
}

// Played by keys alone: the first key brings the cursor up on the middle cell, arrows move it,
// Space picks the piece up and an arrow swaps it with that neighbour; the level is won. A click
// hands play back to the pointer, and Space a second time puts a picked piece down.
TEST_F(BoardViewTest, ALevelWonByKeysAlone) {
    Level level = oneSwapWins();
    ASSERT_NE(play(kWinLevel, level), nullptr);
    auto* input = engine::Director::getInstance()->getEventDispatcher();
    auto press = [&](engine::KeyCode k) {
        input->keyPressed(k);
        input->keyReleased(k);
        h.advance(0.1);
    };
    using K = engine::KeyCode;
    EXPECT_EQ(view()->getCursorCell(), -1) << "no cursor before a key";
    press(K::KEY_DOWN_ARROW);
    EXPECT_EQ(view()->getCursorCell(), 40) << "the first key only brings it up";

    struct Step {
        K key;
        int cell;     // the cursor's cell after the key
        int selected; // the picked piece's cell, -1 none
        const char* why;
    } steps[] = {
        {K::KEY_DOWN_ARROW, 49, -1, "down a row"},
        {K::KEY_DOWN_ARROW, 58, -1, ""},
        {K::KEY_DOWN_ARROW, 67, -1, ""},
        {K::KEY_DOWN_ARROW, 76, -1, "the last row"},
        {K::KEY_DOWN_ARROW, 76, -1, "stays at the edge"},
        {K::KEY_LEFT_ARROW, 75, -1, ""},
        {K::KEY_LEFT_ARROW, 74, -1, "under the 2"},
        {K::KEY_SPACE, 74, 74, "picked up"},
        {K::KEY_SPACE, 74, -1, "a second Space puts it down"},
        {K::KEY_ENTER, 74, 74, "Enter picks up too"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.why);
        press(s.key);
        EXPECT_EQ(view()->getCursorCell(), s.cell);
        EXPECT_EQ(board()->getSelectedCell(), s.selected);
    }
    // Up swaps the 2 with the 1 above it: 1 1 1 on the last row reaches the goal.
    press(K::KEY_UP_ARROW);
    EXPECT_EQ(view()->getCursorCell(), 65) << "the cursor follows the piece";
    for (double t = 0; t < 60 && PublicPopWin::getRequests().empty(); t += engine::testing::Harness::FRAME)
        h.step();
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"victory"}) << "won by keys alone";

    h.tap(centre(40));
    EXPECT_EQ(view()->getCursorCell(), -1) << "a click hides the cursor";
}

// Won with moves left: the bonus banner, then one shot per move, one after the other, then the
// victory window. Running out of moves below the goal fails.
TEST_F(BoardViewTest, VictoryWithBonusShotsAndFailure) {
    Level level = oneSwapWins();
    level.stars[0] = 20;
    level.stars[1] = 60;
    level.stars[2] = 100000000;
    ASSERT_NE(play(kWinLevel, level), nullptr);
    drag(65, DirDown);
    int streaks = 0, most = 0;
    bool bannerSeen = false;
    engine::Node* last = nullptr;
    for (double t = 0; t < 60 && PublicPopWin::getRequests().empty(); t += engine::testing::Harness::FRAME) {
        h.step();
        int now = 0;
        for (engine::Node* child : view()->getChildren())
            if (dynamic_cast<engine::MotionStreak*>(child)) {
                ++now;
                if (child != last) {
                    ++streaks;
                    last = child;
                    EXPECT_TRUE(bannerSeen) << "shots come after the banner";
                }
            }
        most = std::max(most, now);
        bannerSeen = bannerSeen || view()->isBonusTime;
    }
    EXPECT_TRUE(view()->isBonusTime);
    EXPECT_EQ(streaks, 3) << "one shot per move left";
    EXPECT_EQ(most, 1) << "one after the other";
    EXPECT_EQ(effects("launchprop"), 3);
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"victory"});

    TearDown();
    SetUp();
    level.limitValue = 1;
    level.targetValue = 100000;
    level.stars[0] = 100000;
    ASSERT_NE(play(kWinLevel, level), nullptr);
    drag(65, DirDown);
    for (double t = 0; t < 30 && PublicPopWin::getRequests().empty(); t += engine::testing::Harness::FRAME)
        h.step();
    EXPECT_EQ(PublicPopWin::getRequests(), std::vector<std::string>{"failed:1"});
    EXPECT_FALSE(view()->isBonusTime);
}

// A level whose first board has no move is never played: the player is told, the heart is not
// taken, and play goes back to the map. A chain cut off later gives the heart back.
TEST_F(BoardViewTest, AnUnplayableLevelReturnsToTheMap) {
    Level level;
    level.rows = std::vector<std::string>(9, ". . . . . . . . .");
    level.rows[0] = "1 2 . . . . . . .";
    writeLevel(kDeadLevel, level);
    ASSERT_NE(open(kDeadLevel), nullptr);
    EXPECT_TRUE(board()->isUnplayable());
    EXPECT_EQ(UserData::getInstance()->getAP(), 5) << "no heart spent";
    EXPECT_NE(engine::ui::seekNodeByName(view(), "labelUnplayable"), nullptr) << "the player is told";
    h.advance(BoardView::kUnplayableNoticeTime + 0.1);
    EXPECT_EQ(mapScenes, 1) << "back to the map";
    EXPECT_EQ(Global::boardView, nullptr);

    ASSERT_NE(play(kPlainLevel, plainLevel()), nullptr);
    EXPECT_EQ(UserData::getInstance()->getAP(), 4);
    view()->onBoardUnplayable();
    EXPECT_EQ(UserData::getInstance()->getAP(), 5) << "the heart is given back";
    h.advance(BoardView::kUnplayableNoticeTime + 0.1);
    EXPECT_EQ(mapScenes, 2);
}

// A press the props bar refuses says why in a short notice and changes nothing: not the gold, not
// a prop, not the board, not the record. One row per prop the bar can offer (each bought with
// gold when none is owned), the gold just short and far short, and props the board cannot take.
TEST_F(BoardViewTest, RefusedPropsSayWhyAndChangeNothing) {
    enum Shape { PLAIN, TIMED, SHELLS };
    struct Case {
        const char* why;
        Shape shape;
        int button, prop;
        int owned;     // 0: a purchase of five; otherwise the board refuses the prop
        int goldShort; // gold below five times the price
        const char* notice;
    };
    const Case cases[] = {
        {"range, far short", PLAIN, 1, 2, 0, 37470, "Not enough gold: 37,500 needed, you have 30"},
        {"range, one gold short", PLAIN, 1, 2, 0, 1, "Not enough gold: 37,500 needed, you have 37,499"},
        {"colour", PLAIN, 2, 3, 0, 37470, nullptr},
        {"shuffle", PLAIN, 3, 6, 0, 100, nullptr},
        {"swap, a prop that waits for cells", PLAIN, 4, 4, 0, 100, nullptr},
        {"line, on a timed level", TIMED, 1, 1, 0, 100, nullptr},
        {"clear, on a shell level", SHELLS, 4, 5, 0, 100, nullptr},
        {"range owned, no plain piece to take it", PLAIN, 1, 2, 1, 0,
         "This prop cannot be used now. It is kept for later."},
        {"clear owned, none left in the board", SHELLS, 4, 5, 1, 0,
         "This prop cannot be used now. It is kept for later."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TearDown();
        SetUp();
        Level level = plainLevel();
        int id = kPlainLevel;
        if (c.shape == TIMED) {
            level.limitType = 2;
            level.limitValue = 60;
            id = kTimedLevel;
        } else if (c.shape == SHELLS) {
            level.targetType = 2;
            level.rows[4] = "?s ?s ?s ?s ?s ?s ?s ?s ?s";
            id = kShellLevel;
        }
        ASSERT_NE(play(id, level), nullptr);
        ASSERT_EQ(view()->propsId[c.button - 1], c.prop);
        UserData* user = UserData::getInstance();
        const SysProps* props = Sys::getInstance()->getPropsById(c.prop);
        ASSERT_NE(props, nullptr);
        const int gold = c.owned == 0 ? 5 * props->price - c.goldShort : 1000;
        user->subGold(user->getGold());
        user->addGold(gold);
        user->addProps(c.prop, c.owned);
        if (c.owned > 0 && c.prop == 5) BoardAccess::propsClearCnt(board()) = 3;
        if (c.owned > 0 && c.prop != 5) {
            for (int i = 0; i < MapBoard::kGridCount; ++i)
                if (MapGrid* g = board()->getGridByPos(i); g && g->item) g->item->setBuff(BuffLineRow);
        }
        const engine::ValueMap record = user->toValueMap();
        const std::string pieces = boardtest::kinds(board());
        const int limit = board()->getLimitValue();
        const std::string shown = c.owned > 0 ? count(c.button) : "";
        const bool addShown = part(c.button, "imgAdd")->isVisible();

        ASSERT_TRUE(pressProp(c.button));
        const Notice* notice = Notice::find(view());
        ASSERT_NE(notice, nullptr) << "the refusal is told";
        const std::string expected = c.notice ? c.notice : Notice::notEnoughGold(5LL * props->price, gold);
        EXPECT_EQ(notice->getText(), expected);
        EXPECT_EQ(user->getGold(), gold);
        EXPECT_TRUE(user->toValueMap() == record) << "gold, props and the rest of the record as they were";
        EXPECT_EQ(boardtest::kinds(board()), pieces);
        EXPECT_EQ(board()->getLimitValue(), limit);
        EXPECT_EQ(board()->getPropsStatus(), 0) << "no prop waits for a cell";
        EXPECT_FALSE(view()->isPropUsing);
        EXPECT_TRUE(widget("btPause")->isTouchEnabled());
        EXPECT_EQ(part(c.button, "imgAdd")->isVisible(), addShown);
        if (c.owned > 0) {
            EXPECT_EQ(count(c.button), shown);
        }
        h.advance(Notice::kSeconds + 0.1f);
        EXPECT_EQ(Notice::find(view()), nullptr) << "gone after a while";
    }
}

// The level scene places the board (the board never moves itself): the cells a level uses sit
// in the middle of the screen, whichever side of the 9 x 9 grid they take.
TEST_F(BoardViewTest, PlacesTheUsedCellsInTheMiddle) {
    const struct {
        const char* name;
        const char* row;
    } cases[] = {
        {"the whole width", "? ? ? ? ? ? ? ? ?"},
        {"the left seven columns", "? ? ? ? ? ? ? . ."},
        {"the right six columns", ". . . ? ? ? ? ? ?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Level level = plainLevel();
        level.rows = std::vector<std::string>(9, c.row);
        ASSERT_NE(play(kPlainLevel, level), nullptr);
        float left = 1e9f, right = -1e9f;
        for (const MapGrid* g : board()->getGrids()) {
            if (!g->isExist) continue;
            left = std::min(left, board()->getGridLayer()->convertToWorldSpace(g->getCellPosition()).x - 35);
            right =
                std::max(right, board()->getGridLayer()->convertToWorldSpace(g->getCellPosition()).x + 35);
        }
        const engine::Director* director = engine::Director::getInstance();
        EXPECT_NEAR((left + right) / 2, director->getVisibleOrigin().x + director->getVisibleSize().width / 2,
                    1.0f);
    }
}
