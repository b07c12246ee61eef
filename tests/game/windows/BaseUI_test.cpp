// The window base: loading by name, the panel's resting point, the slide-in, button feedback and
// the back callback's timing, digit-strip numbers, and a layout that cannot be loaded.
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "engine/LabelAtlas.h"
#include "engine/Sprite.h"
#include "engine/ui/Widgets.h"

namespace {

// Opens small windows on a scripted scene and checks what they do as the harness moves time and
// touches forward. CountingUI counts the back and confirm callbacks and then hands them to BaseUI,
// so the real closing still runs while the tests see how often it was asked for. Most window tests
// go through openTestWindow, which loads the layout before adding the window to the scene;
// openPop, touches and time steps follow in that order. The digit test needs no window and
// measures the node MakeNumbers returns.
struct CountingUI : BaseUI {
    int backs = 0, confirms = 0;
    static CountingUI* create() { return engine::createAutoreleased<CountingUI>(); }
    void btBackCallBack() override {
        ++backs;
        BaseUI::btBackCallBack();
    }
    void btConfirmCallBack() override {
        ++confirms;
        BaseUI::btConfirmCallBack();
    }
};

struct BaseUITest : WindowsFixture {
    engine::RefPtr<CountingUI> keep; // the test reads the window after it has closed
    CountingUI* openTestWindow() {
        CountingUI* ui = CountingUI::create();
        keep = ui;
        EXPECT_TRUE(ui->initWidget("TestPop", 2));
        scene->addChild(ui, 99);
        return ui;
    }
};

TEST_F(BaseUITest, PanelRestsCentredAtFiveNinthsAfterTheSlideIn) {
    CountingUI* ui = openTestWindow();
    EXPECT_EQ(ui->getLayoutName(), "TestPop");
    EXPECT_FLOAT_EQ(ui->getPosX(), 120.0f);
    // On a 640 x 1136 screen 5/9 of the height is 631.111, and 481.111 lies 150 below it, as 120
    // lies 200 left of the middle. The window knows this resting point before openPop moves the
    // panel, and the slide must end on it.
    EXPECT_NEAR(ui->getPosY(), 481.111f, 0.01f);
    EXPECT_EQ(ui->getWidgetByName("imgLeaf")->getLocalZOrder(), -1);

    EXPECT_TRUE(ui->openPop(true));
    engine::ui::Widget* panel = ui->getPanel();
    EXPECT_FLOAT_EQ(panel->getPosition().y, 1136.0f) << "starts above the screen";
    ASSERT_NE(ui->getDimLayer(), nullptr);
    h.advance(0.65);
    EXPECT_NEAR(panel->getPosition().x, 120.0f, 0.01f);
    EXPECT_NEAR(panel->getPosition().y, 481.111f, 0.01f);
    EXPECT_EQ(ui->getDimLayer()->getOpacity(), 180);
    EXPECT_EQ(played(SoundOpenWin), 1);
}

TEST_F(BaseUITest, BackButtonRunsItsCallbackOnce0Point2SecondsAfterTheRelease) {
    CountingUI* ui = openTestWindow();
    ui->bindClose("btBack");
    ui->openPop(true);
    h.advance(0.7);
    engine::ui::Widget* button = ui->getWidgetByName("btBack");
    engine::Node* caption = button->getChildren()[0];
    engine::Vec2 centre = engine::testing::Harness::worldCentre(button);
    h.touchDown(centre);
    EXPECT_FLOAT_EQ(caption->getScale(), 1.16f);
    h.touchUp(centre);
    EXPECT_FLOAT_EQ(caption->getScale(), 1.0f);
    h.tap(centre); // a second tap while the panel leaves must not add a call
    // Only 0.15 s of the 0.2 s delay has been stepped here, so the count must still be 0. The next
    // 0.1 s crosses the mark, and a count of 2 there would mean that the second tap had queued its
    // own call.
    h.advance(0.15);
    EXPECT_EQ(ui->backs, 0);
    h.advance(0.1);
    EXPECT_EQ(ui->backs, 1);
    EXPECT_EQ(ui->getParent(), nullptr) << "the default back action closes the window";
    EXPECT_EQ(closeEvents, 1);
}

TEST_F(BaseUITest, DraggingOffAButtonCancelsTheCallback) {
    CountingUI* ui = openTestWindow();
    ui->bindClose("btBack");
    ui->openPop(false);
    h.advance(0.7);
    engine::ui::Widget* button = ui->getWidgetByName("btBack");
    engine::Node* caption = button->getChildren()[0];
    engine::Vec2 centre = engine::testing::Harness::worldCentre(button);
    h.touchDown(centre);
    h.touchMove(centre + engine::Vec2(300, 0));
    EXPECT_FLOAT_EQ(caption->getScale(), 1.0f) << "outside the button the caption shrinks back";
    h.touchMove(centre);
    EXPECT_FLOAT_EQ(caption->getScale(), 1.16f);
    // Coming back over the button has armed it again, so the finger must leave once more before
    // the release. The 0.5 s wait then outlasts the 0.2 s callback delay, which makes a count of 0
    // meaningful.
    h.touchMove(centre + engine::Vec2(300, 0));
    h.touchUp(centre + engine::Vec2(300, 0));
    h.advance(0.5);
    EXPECT_EQ(ui->backs, 0);
    EXPECT_NE(ui->getParent(), nullptr);
}

TEST_F(BaseUITest, LabelHelpersAndMissingWidgets) {
    CountingUI* ui = openTestWindow();
    ui->setValue("aLabelNum", "345");
    EXPECT_EQ(ui->getValue("aLabelNum"), "345");
    ui->setTextValue("labelText", "bye");
    EXPECT_EQ(static_cast<engine::ui::Text*>(ui->getWidgetByName("labelText"))->getString(), "bye");
    ui->visible("labelText", false);
    EXPECT_FALSE(ui->getWidgetByName("labelText")->isVisible());
    // The helpers take any name: writing to a widget that is not there does nothing, and reading
    // it gives empty text. Only getWidgetByName hands out null, so callers that use the widget
    // directly must check it.
    ui->setValue("nothing", "1");
    ui->visible("nothing", false);
    EXPECT_EQ(ui->getValue("nothing"), "");
    EXPECT_EQ(ui->getWidgetByName("nothing"), nullptr);
}

TEST_F(BaseUITest, ALayoutThatCannotBeLoadedLeavesAnEmptyWindow) {
    CountingUI* ui = CountingUI::create();
    EXPECT_FALSE(ui->initWidget("NoSuchLayout", 2));
    scene->addChild(ui);
    EXPECT_EQ(ui->getRootWidget(), nullptr);
    EXPECT_EQ(ui->getLayoutName(), "NoSuchLayout");
    EXPECT_FALSE(ui->openPop(true));
    EXPECT_NE(ui->getDimLayer(), nullptr) << "the dimming layer comes even without a layout";
    EXPECT_EQ(ui->getValue("aLabelNum"), "");
    // Calls the close handler directly with a release, as there is no button to press. The wait is
    // longer than the callback delay, so a queued back call would show up in the count.
    ui->close(ui, BaseUI::TouchEventType::ENDED);
    h.advance(0.5);
    EXPECT_EQ(ui->backs, 0) << "a release without a layout is ignored";
}

// Each digit is cut from its own cell, to its ink (a 1 is narrow), and the next one follows a
// small gap after it; the extra width widens every cut and the spacing with it.
TEST_F(BaseUITest, MakeNumbersCutsEachDigitToItsInk) {
    const char* strip = "UItex/common/digits_hud.png"; // 240 x 34: cells of 24
    const float gap = float(engine::LabelAtlas::glyphGap(24));
    struct Case {
        int value;
        float extra;
        std::vector<int> cells;
    };
    // The cases cover a zero inside a number, zero alone, a negative value, a widened number and
    // two narrow digits in a row. For -7 the minus takes no sprite of its own kind: cell 0 is
    // drawn in its place, then cell 7.
    for (const Case& c : {Case{205, 0, {2, 0, 5}}, Case{0, 0, {0}}, Case{-7, 0, {0, 7}}, Case{31, 4, {3, 1}},
                          Case{11, 0, {1, 1}}}) {
        SCOPED_TRACE(c.value);
        engine::RefPtr<engine::Node> node = BaseUI::MakeNumbers(c.value, strip, c.extra);
        EXPECT_FLOAT_EQ(node->getContentSize().height, 34.0f);
        ASSERT_EQ(node->getChildrenCount(), c.cells.size());
        float pen = 0;
        for (size_t i = 0; i < c.cells.size(); ++i) {
            auto* sprite = dynamic_cast<engine::Sprite*>(node->getChildByTag(10 + int(i)));
            ASSERT_NE(sprite, nullptr);
            const engine::Rect cut = sprite->getTextureRect();
            EXPECT_GE(cut.origin.x, 24.0f * float(c.cells[i])) << "inside the digit's own cell";
            // The extra width is taken off before the right edge is compared, since it may reach
            // past the cell. For the 3 of 31 with extra 4, the cut starts at 72 or later and may
            // end at 100, not 96.
            EXPECT_LE(cut.origin.x + cut.size.width - c.extra, 24.0f * float(c.cells[i] + 1));
            if (c.cells[i] == 1) {
                EXPECT_LT(cut.size.width - c.extra, 18.0f) << "a one is narrow";
            }
            EXPECT_FLOAT_EQ(sprite->getPosition().x, pen);
            // The step to the next digit is ink plus gap, capped at the 24 of a full cell, and
            // then the extra. A cut of 16 with extra 4 has 12 of ink, so the pen moves min(24, 12
            // + gap) + 4.
            pen += std::min(24.0f, cut.size.width - c.extra + gap) + c.extra;
            if (i + 1 == c.cells.size()) {
                EXPECT_FLOAT_EQ(node->getContentSize().width, sprite->getPosition().x + cut.size.width);
            }
        }
    }
}

} // namespace
