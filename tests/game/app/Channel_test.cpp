// The host bridge: messages from another thread drained in order on the game thread, a busy lock
// that never blocks the game, the sound switch, the quit dialog hook and the statistics file.
#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "app/Channel.h"
#include "app/ChannelMsgDispatcher.h"
#include "app/JniUtil.h"
#include "app/SoundMgr.h"
#include "app/WallClock.h"
#include "engine/Audio.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "player/UserData.h"

namespace {

// At file level because the log sink is a plain function with no object to write to.
std::vector<std::string> g_log;
void captureLog(const char* line) {
    g_log.emplace_back(line);
}

// Packs the number into the pointer value itself, so the payload owns no memory and must not be
// dereferenced. Going through `intptr_t` widens it to pointer size and keeps the sign.
void* intData(int v) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(v));
}

class ChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        engine::setLogSink(captureLog);
        // The queue is static and outlives each test, so leftovers are removed before and after.
        // `recv` hands the message over, and the caller deletes it.
        while (ChannelData* m = Channel::recv())
            delete m;
        SoundMgr::getInstance()->setSoundStatus(true);
    }
    void TearDown() override {
        while (ChannelData* m = Channel::recv())
            delete m;
        SoundMgr::getInstance()->setSoundStatus(true);
        // The handler set in the quit test refers to that test's local variables, so it must not
        // outlive the test.
        JniUtil::setQuitDialogHandler(nullptr);
        UserData::destroyInstance();
        WallClock::useSystemTime();
        engine::setLogSink(nullptr);
    }
    engine::testing::Harness h;
};

TEST_F(ChannelTest, ThreeMessagesFromAnotherThreadArriveInOrderInOneDrain) {
    std::thread host([] {
        Channel::send(CDT_SoundStatus, intData(0));
        Channel::send(static_cast<ChannelDataType>(77), intData(1)); // unknown kind: dropped
        Channel::send(CDT_SoundStatus, intData(1));
    });
    host.join();
    // The list is read without its lock, which works only because the sending thread has been
    // joined.
    ASSERT_EQ(Channel::msgList.size(), 3u);
    std::vector<int> order;
    for (ChannelData* m : Channel::msgList)
        order.push_back(static_cast<int>(m->type));
    EXPECT_EQ(order, (std::vector<int>{10, 77, 10}));

    // Starts from off, so that on can only come from the messages. Off then on ends on; the
    // reverse order would end off.
    SoundMgr::getInstance()->setSoundStatus(false);
    engine::RefPtr<ChannelMsgDispatcher> dispatcher = ChannelMsgDispatcher::create();
    dispatcher->loop(0.1f);
    EXPECT_TRUE(Channel::msgList.empty()) << "one tick drains the burst";
    EXPECT_TRUE(SoundMgr::getInstance()->isSoundOn) << "the last message sent is the last applied";
}

TEST_F(ChannelTest, BusyLockEndsTheDrainWithoutWaiting) {
    Channel::send(CDT_SoundStatus, intData(0));
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    std::thread sender([&] {
        // The sender takes the channel lock first and then waits. The wait gives up `m` but not
        // the channel lock, so the channel stays busy until `release` is set.
        std::lock_guard<std::mutex> busy(Channel::lock);
        std::unique_lock<std::mutex> lk(m);
        held = true;
        cv.notify_all();
        cv.wait(lk, [&] { return release; });
    });
    {
        std::unique_lock<std::mutex> lk(m);
        cv.wait(lk, [&] { return held; });
    }
    engine::RefPtr<ChannelMsgDispatcher> dispatcher = ChannelMsgDispatcher::create();
    // A message is queued, yet the result is null: null means either an empty queue or a busy
    // lock.
    EXPECT_EQ(Channel::recv(), nullptr) << "the game thread only tries the lock";
    dispatcher->loop(0.1f);
    EXPECT_TRUE(SoundMgr::getInstance()->isSoundOn) << "nothing was taken this tick";
    {
        std::lock_guard<std::mutex> lk(m);
        release = true;
    }
    cv.notify_all();
    // Joining guarantees that the channel lock is free again before the next tick tries it.
    sender.join();
    dispatcher->loop(0.1f);
    EXPECT_FALSE(SoundMgr::getInstance()->isSoundOn) << "picked up on the next tick";
}

TEST_F(ChannelTest, CheckSoundStatusSetsBothSwitchesOnTheGameThread) {
    struct Case {
        int status;
        bool on;
    };
    // Only 1 means on; any other value tried here switches both off.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    engine::RefPtr<ChannelMsgDispatcher> dispatcher = ChannelMsgDispatcher::create();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Begins in the opposite state, so the change made by the drain can be seen.
        SoundMgr::getInstance()->setSoundStatus(!c.on);
        int result = 0;
        // The return value is 1 for each status and says nothing about the new state, as the
        // switch is still unchanged at that point.
        std::thread host([&] { result = JniUtil::checkSoundStatus(c.status); });
        host.join();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(SoundMgr::getInstance()->isMusicOn, !c.on) << "nothing changes before the drain";
        dispatcher->loop(0.1f);
        EXPECT_EQ(SoundMgr::getInstance()->isMusicOn, c.on);
        EXPECT_EQ(SoundMgr::getInstance()->isSoundOn, c.on);
    }
    EXPECT_TRUE(h.audio().calls().empty()) << "the switch neither starts nor stops playback";
}

TEST_F(ChannelTest, QuitDialog) {
    // No host dialog (headless): the request is logged and nothing else happens.
    JniUtil::showDialog();
    EXPECT_FALSE(g_log.empty());
    EXPECT_FALSE(engine::Director::getInstance()->isEndRequested());

    std::function<void(bool)> answer;
    int shown = 0;
    // Keeps the answer callback instead of calling it, so the dialog stays open until the test
    // replies.
    JniUtil::setQuitDialogHandler([&](std::function<void(bool)> a) {
        ++shown;
        answer = std::move(a);
    });
    UserData::getInstance()->addGold(7);
    JniUtil::showDialog();
    JniUtil::showDialog(); // already up: not opened twice
    EXPECT_EQ(shown, 1);
    answer(false);
    EXPECT_FALSE(engine::Director::getInstance()->isEndRequested()) << "no goes back to the game";
    EXPECT_FALSE(JniUtil::isQuitDialogOpen());

    JniUtil::showDialog();
    EXPECT_EQ(shown, 2);
    answer(true);
    EXPECT_TRUE(engine::Director::getInstance()->isEndRequested()) << "yes quits";
    // Throws away the copy in memory, so the 7 gold has to come back from what was saved.
    UserData::destroyInstance();
    EXPECT_EQ(UserData::getInstance()->getGold(), 7) << "and saved first";
}

TEST_F(ChannelTest, StatisticsAppendOneLinePerCall) {
    // A fixed clock makes the last column predictable: 1700000123, then 1700000128 after advancing
    // 5. The whole file is compared, so the second call must append and not overwrite.
    WallClock::setFixed(1700000123);
    JniUtil::stat(3, 0, 12, 1);
    WallClock::advance(5);
    JniUtil::stat(7, 0, 150, 1);
    std::ifstream in(h.dataDir() + JniUtil::kStatsFile);
    std::stringstream ss;
    ss << in.rdbuf();
    EXPECT_EQ(ss.str(), "3 0 12 1 1700000123\n7 0 150 1 1700000128\n");
}

} // namespace
