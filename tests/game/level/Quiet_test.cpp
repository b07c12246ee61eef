// Normal play writes nothing for developers on standard error: a guided first level played
// through its swap, with a purchase, leaves standard error empty; with debug output on, the same
// play shows the developer lines.
#include "LevelFixture.h"
#include "engine/Log.h"
#include "windows/Pay.h"

using namespace leveltest;

namespace {

class QuietTest : public LevelTest {
  protected:
    void TearDown() override {
        engine::setDebugLog(false);
        LevelTest::TearDown();
    }
    /// Standard error of: level 1 opened, its guided swap played, a bundle bought with gold.
    std::string playAndCapture() {
        forgetLevels();
        UserData::destroyInstance();
        engine::setLogSink(nullptr);
        ::testing::internal::CaptureStderr();
        if (open(1) && waitForPlay()) {
            drag(30, DirRight);
            settle();
            UserData::getInstance()->addGold(100000);
            Pay::orderByGold(PopBuyProps, 1, 1);
        }
        return ::testing::internal::GetCapturedStderr();
    }
};

TEST_F(QuietTest, NormalPlayLogsNothingForDevelopers) {
    const std::string quiet = playAndCapture();
    EXPECT_NE(board(), nullptr);
    EXPECT_EQ(quiet, "") << "standard error in normal play";

    engine::setDebugLog(true);
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->runWithScene(engine::Scene::create());
    h.step();
    const std::string debug = playAndCapture();
    for (const char* line : {"size: 400,100", "SpriteWidth:", "this->step:", "costGold:"})
        EXPECT_NE(debug.find(line), std::string::npos) << line << " with debug output on";
}

} // namespace
