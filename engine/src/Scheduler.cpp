/*
 * Runs timers from the time passed to update and lets other threads queue functions through a
 * mutex. While update walks timers_, new timers go to added_ and unscheduled ones are only marked,
 * so no entry moves or is freed under the loop. After the pass the new timers are merged and
 * compact deletes the marked ones. Key and target together identify a timer. The mutex covers the
 * function queue alone, so the other methods need to stay on the updating thread.
 */
#include "engine/Scheduler.h"

#include <algorithm>

namespace engine {

Scheduler::~Scheduler() {
    for (Timer* t : timers_)
        delete t;
    for (Timer* t : added_)
        delete t;
}

Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) {
    // Skipping marked timers lets a callback unschedule a key and schedule it again in the same
    // pass.
    for (Timer* t : timers_)
        if (!t->removed && t->target == target && t->key == key) return t;
    for (Timer* t : added_)
        if (!t->removed && t->target == target && t->key == key) return t;
    return nullptr;
}

const Scheduler::Timer* Scheduler::find(const std::string& key, const void* target) const {
    return const_cast<Scheduler*>(this)->find(key, target);
}

void Scheduler::schedule(const Callback& callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (Timer* t = find(key, target)) {
        // The new callback, repeat count, delay and paused flag are ignored in this case.
        t->interval = interval; // already running: it just keeps running
        return;
    }
    bool targetPaused =
        std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
    // A timer without a delay starts with delayDone set, and one for a paused target starts paused
    // even if the caller did not ask for it.
    Timer* t = new Timer{callback,  target, key, double(interval),       double(delay),
                         0.0,       repeat, 0,   paused || targetPaused, false,
                         delay <= 0};
    if (updating_)
        added_.push_back(t);
    else
        timers_.push_back(t);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Timer* t = find(key, target)) {
        t->removed = true;
        needsCompact_ = true;
    }
    if (!updating_) compact();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (Timer* t : timers_)
        if (t->target == target) t->removed = true;
    for (Timer* t : added_)
        if (t->target == target) t->removed = true;
    // Forgetting the pause matters when a new object gets the same address: its timers would
    // otherwise start paused.
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
    needsCompact_ = true;
    if (!updating_) compact();
}

void Scheduler::unscheduleAll() {
    for (Timer* t : timers_)
        t->removed = true;
    for (Timer* t : added_)
        t->removed = true;
    pausedTargets_.clear();
    needsCompact_ = true;
    if (!updating_) compact();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return find(key, target) != nullptr;
}

void Scheduler::pauseTarget(const void* target) {
    if (std::find(pausedTargets_.begin(), pausedTargets_.end(), target) == pausedTargets_.end())
        pausedTargets_.push_back(target);
    for (Timer* t : timers_)
        if (t->target == target) t->paused = true;
    for (Timer* t : added_)
        if (t->target == target) t->paused = true;
}

// Also starts timers that were scheduled with paused set, as both kinds of pause share one flag.
void Scheduler::resumeTarget(const void* target) {
    pausedTargets_.erase(std::remove(pausedTargets_.begin(), pausedTargets_.end(), target),
                         pausedTargets_.end());
    for (Timer* t : timers_)
        if (t->target == target) t->paused = false;
    for (Timer* t : added_)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    return std::find(pausedTargets_.begin(), pausedTargets_.end(), target) != pausedTargets_.end();
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queued_.push_back(std::move(fn));
}

void Scheduler::runQueuedFunctions() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        if (queued_.empty()) return;
        // The functions run after the lock is released, so one of them may queue another without
        // deadlock; that one waits for the next call.
        run.swap(queued_);
    }
    for (auto& fn : run)
        fn();
}

void Scheduler::compact() {
    if (!needsCompact_) return;
    // remove_if tests each element once, so each marked timer is deleted once, and erase then
    // drops the leftover slots without reading them.
    auto dead = [](Timer* t) {
        if (t->removed) {
            delete t;
            return true;
        }
        return false;
    };
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), dead), timers_.end());
    added_.erase(std::remove_if(added_.begin(), added_.end(), dead), added_.end());
    needsCompact_ = false;
}

void Scheduler::fire(Timer* t, float dt) {
    t->timesExecuted++;
    // Timers are freed only after the pass, so the callback may unschedule its own timer.
    t->callback(dt);
    // The repeat count is the number of runs after the first: 0 gives one call, and 2 gives three,
    // since the timer goes once 3 > 2.
    if (!t->removed && t->repeat != REPEAT_FOREVER && t->timesExecuted > t->repeat) {
        t->removed = true;
        needsCompact_ = true;
    }
}

void Scheduler::update(float dtf) {
    const double dt = dtf;
    updating_ = true;
    // Index loop: callbacks may schedule (into added_) or unschedule (marks) while we walk.
    for (size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i];
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        if (!t->delayDone) {
            // The small tolerance keeps rounding in the summed frame times from pushing a due call
            // to the next frame.
            if (t->elapsed + TIME_EPSILON < t->delay) continue;
            // The surplus counts towards the first interval: a delay of 0.5 reached at 0.6 leaves
            // 0.1. The interval itself is not looked at until the next update.
            t->elapsed -= t->delay;
            if (t->elapsed < 0) t->elapsed = 0;
            t->delayDone = true;
            fire(t, float(t->delay));
            continue;
        }
        // Without an interval the timer fires once per update with the real frame time.
        if (t->interval <= 0) {
            t->elapsed = 0;
            fire(t, dtf);
            continue;
        }
        // A long frame is caught up in whole intervals: 0.35 seconds at an interval of 0.1 gives
        // three calls and leaves 0.05. The flags are tested each time because the callback may
        // remove or pause its own timer.
        while (!t->removed && !t->paused && t->elapsed + TIME_EPSILON >= t->interval) {
            t->elapsed -= t->interval;
            if (t->elapsed < 0) t->elapsed = 0;
            fire(t, float(t->interval));
        }
    }
    updating_ = false;
    // Timers scheduled during the pass join only now, so their time starts with the next update.
    if (!added_.empty()) {
        timers_.insert(timers_.end(), added_.begin(), added_.end());
        added_.clear();
    }
    compact();
}

size_t Scheduler::timerCount() const {
    size_t n = 0;
    for (Timer* t : timers_)
        if (!t->removed) ++n;
    for (Timer* t : added_)
        if (!t->removed) ++n;
    return n;
}

} // namespace engine
