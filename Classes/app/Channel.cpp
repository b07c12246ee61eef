/*
 * Hands heap-allocated messages from one thread to another in sending order, ownership passing
 * from sender to list to receiver.
 */
#include "app/Channel.h"

std::mutex Channel::lock;
std::list<ChannelData*> Channel::msgList;

void Channel::send(ChannelDataType type, void* data) {
    // Allocated before locking, so the lock covers just the list insertion.
    auto* msg = new ChannelData{type, data};
    std::lock_guard<std::mutex> guard(lock);
    msgList.push_back(msg);
}

ChannelData* Channel::recv() {
    std::unique_lock<std::mutex> guard(lock, std::try_to_lock);
    if (!guard.owns_lock() || msgList.empty()) return nullptr;
    ChannelData* msg = msgList.front();
    msgList.pop_front();
    return msg;
}
