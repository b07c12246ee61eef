// The event bus: synchronous delivery with a signed payload, removal by name for every owner,
// and listeners that outlive their owner or remove themselves mid-dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameEvent.h"
#include "engine/Node.h"
#include "engine/testing/Harness.h"

namespace {

class GameEventTest : public ::testing::Test {
  protected:
    engine::testing::Harness h;
    std::vector<std::string> got;
    GameEvent::Callback record(const std::string& who) {
        return [this, who](engine::EventCustom* e) {
            got.push_back(who + ":" + std::to_string(GameEvent::payloadInt(e)));
        };
    }
};

TEST_F(GameEventTest, DeliversAtOnceWithTheSignedPayload) {
    GameEvent::addEventListener(GameEvent::getInstance(), GameEventName::DC_Gold, record("hud"));
    GameEvent::dispatch(GameEventName::DC_Gold, GameEvent::intPayload(-120));
    EXPECT_EQ(got, std::vector<std::string>{"hud:-120"}) << "the listener ran before dispatch returned";
    GameEvent::dispatch(GameEventName::DC_AP, GameEvent::intPayload(1)); // nobody listens: no-op
    GameEvent::dispatch("NoSuchEvent");
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(GameEventTest, RemovalByNameRemovesEveryOwnersListener) {
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    GameEvent::addEventListener(a, GameEventName::DC_Props, record("a"));
    GameEvent::addEventListener(b, GameEventName::DC_Props, record("b"));
    GameEvent::addEventListener(b, GameEventName::DC_Props, record("b")); // twice is twice
    GameEvent::addEventListener(b, GameEventName::OrderSuccess, record("store"));
    GameEvent::dispatch(GameEventName::DC_Props, GameEvent::intPayload(5));
    EXPECT_EQ(got, (std::vector<std::string>{"a:5", "b:5", "b:5"}));

    got.clear();
    GameEvent::removeEventListener(a, GameEventName::DC_Props);
    GameEvent::dispatch(GameEventName::DC_Props, GameEvent::intPayload(5));
    GameEvent::dispatch(GameEventName::OrderSuccess);
    EXPECT_EQ(got, std::vector<std::string>{"store:0"}) << "other names stay";
}

TEST_F(GameEventTest, ListenerOutlivesItsOwnerUntilRemoved) {
    engine::Node* owner = engine::Node::create();
    owner->retain();
    GameEvent::addEventListener(owner, GameEventName::CloseWinEvent, record("scene"));
    owner->release(); // the owner dies; the listener is not tied to it
    GameEvent::dispatch(GameEventName::CloseWinEvent);
    EXPECT_EQ(got.size(), 1u);
}

TEST_F(GameEventTest, ListenerMayRemoveItsNameWhileBeingCalled) {
    // A screen that closes itself on an event removes its names from inside the callback.
    GameEvent::addEventListener(nullptr, GameEventName::OpenWinEvent, [this](engine::EventCustom*) {
        got.push_back("first");
        GameEvent::removeEventListener(nullptr, GameEventName::OpenWinEvent);
    });
    GameEvent::addEventListener(nullptr, GameEventName::OpenWinEvent, record("second"));
    GameEvent::dispatch(GameEventName::OpenWinEvent);
    GameEvent::dispatch(GameEventName::OpenWinEvent);
    EXPECT_EQ(got, std::vector<std::string>{"first"}) << "removal takes effect at once";
}

} // namespace
