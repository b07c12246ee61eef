#include "app/ChannelMsgDispatcher.h"

#include <cstdint>

#include "app/Channel.h"
#include "app/SoundMgr.h"

ChannelMsgDispatcher* ChannelMsgDispatcher::create() {
    return engine::createAutoreleased<ChannelMsgDispatcher>();
}

void ChannelMsgDispatcher::handle(const ChannelData& msg) {
    switch (msg.type) {
    case CDT_SoundStatus:
        SoundMgr::getInstance()->setSoundStatus(static_cast<intptr_t>(reinterpret_cast<intptr_t>(msg.data)) ==
                                                1);
        break;
    default:
        break; // other kinds have no effect
    }
}

void ChannelMsgDispatcher::loop(float) {
    // Handling runs outside the lock; a busy lock ends this tick's drain.
    while (ChannelData* msg = Channel::recv()) {
        handle(*msg);
        delete msg;
    }
}
