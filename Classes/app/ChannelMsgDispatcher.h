// Applies the host's messages on the game thread; scheduled every 0.1 s for the whole process.
#pragma once

#include "engine/Ref.h"

struct ChannelData;

class ChannelMsgDispatcher : public engine::Ref {
  public:
    static ChannelMsgDispatcher* create();
    bool init() { return true; }
    /// Drains the channel: handles every message it can take now, then deletes it.
    void loop(float dt);
    static void handle(const ChannelData& msg);
};
