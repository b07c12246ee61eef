// Timed callbacks keyed by (target, key). Time only moves through update(dt), so a callback
// scheduled every 0.05 s fires exactly when 0.05 s of dt has been fed, whatever the frame rate.
// Callbacks may schedule and unschedule (themselves included) while they run.
#pragma once

#include <climits>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class Scheduler {
  public:
    using Callback = std::function<void(float)>;
    static constexpr unsigned REPEAT_FOREVER = UINT_MAX - 1;
    /// Times within this many seconds of a deadline count as reaching it.
    static constexpr double TIME_EPSILON = 1e-5;

    Scheduler() = default;
    ~Scheduler();

    /// Fires after `delay`, then every `interval` seconds (0 = every update); `repeat` more times
    /// after the first. Re-scheduling an existing (target, key) only updates its interval.
    void schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                  bool paused, const std::string& key);
    void schedule(const Callback& callback, void* target, float interval, bool paused,
                  const std::string& key) {
        schedule(callback, target, interval, REPEAT_FOREVER, 0.0f, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    void unscheduleAllForTarget(const void* target);
    void unscheduleAll();
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    bool isTargetPaused(const void* target) const;

    /// Runs `fn` on the game thread at the start of the next update; callable from any thread.
    void performFunctionInMainThread(std::function<void()> fn);
    /// Runs the functions queued by performFunctionInMainThread.
    void runQueuedFunctions();

    /// Advances every timer by dt seconds.
    void update(float dt);
    size_t timerCount() const;

  private:
    struct Timer {
        Callback callback;
        void* target;
        std::string key;
        double interval;
        double delay;
        double elapsed = 0;
        unsigned repeat;
        unsigned timesExecuted = 0;
        bool paused;
        bool removed = false;
        bool delayDone;
    };
    Timer* find(const std::string& key, const void* target);
    const Timer* find(const std::string& key, const void* target) const;
    void compact();
    void fire(Timer* t, float dt);

    std::vector<Timer*> timers_;
    std::vector<Timer*> added_; // timers scheduled during update start with the next update
    std::vector<const void*> pausedTargets_;
    bool updating_ = false;
    bool needsCompact_ = false;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> queued_;
};

} // namespace engine
