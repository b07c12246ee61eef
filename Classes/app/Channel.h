// Messages from the host's thread to the game thread: a queue under the game's one lock.
// Senders wait for the lock; the game thread only tries it and comes back next tick.
#pragma once

#include <cstdint>
#include <list>
#include <mutex>

enum ChannelDataType : int32_t {
    CDT_SoundStatus = 10, ///< data 1: music and effects on; anything else: both off
};

/// One message; owned by the queue while queued, deleted by the dispatcher after handling.
struct ChannelData {
    ChannelDataType type;
    void* data; ///< a signed int carried in the pointer-sized slot
};

class Channel {
  public:
    /// Any thread: appends a message (waits for the lock).
    static void send(ChannelDataType type, void* data);
    /// Game thread: the first message, or null when the queue is empty or the lock is busy.
    /// The caller deletes the message.
    static ChannelData* recv();

    static std::mutex lock;
    static std::list<ChannelData*> msgList;
};
