/*
 * Records input with periodic state hashes, and plays such a recording back while comparing the
 * hashes. The recorder works through two platform observers, one for input and one for finished
 * steps, which also logs changes of the wall clock as events. The player's step() compares the
 * state, delivers the inputs due and runs one fixed step, in that order. Both sides hash through
 * checkState(), so their results can be compared part by part.
 */
#include "Replays.h"

#include <SDL.h>

#include "SdlPlatform.h"
#include "engine/Director.h"

namespace engine::sdl {

// Without a state hook the check has no parts; as a recorded check it then agrees with any state.
ReplayCheck checkState(uint64_t frame, const ReplayHooks& hooks) {
    ReplayCheck c;
    c.frame = frame;
    if (hooks.state)
        for (const auto& [name, text] : hooks.state())
            c.parts.push_back({name, replayHash(text)});
    return c;
}

// --- recording -----------------------------------------------------------------------------------

ReplayRecorder::~ReplayRecorder() {
    if (writer_.isOpen()) finish();
}

bool ReplayRecorder::start(const std::string& path, const Replay& header, std::string& error) {
    if (!writer_.open(path, header, error)) return false;
    lastClock_ = header.clock;
    platform_.setInputObserver([this](uint64_t frame, const InputEvent& e) {
        // Clock events are left out because the frame observer below writes them itself.
        if (e.kind != InputEvent::Kind::Clock) writer_.event(frame, e);
    });
    platform_.setFrameObserver([this](uint64_t done) {
        // Written before a clock event of the same frame, matching playback, which compares the
        // state before it sets the new clock.
        if (done % Replay::kCheckEvery == 0) writer_.check(checkState(done, hooks_));
        // A new second of the real clock counts from the next step on.
        const int64_t now = hooks_.readClock ? hooks_.readClock() : lastClock_;
        if (now == lastClock_) return;
        lastClock_ = now;
        InputEvent e;
        e.kind = InputEvent::Kind::Clock;
        e.seconds = now;
        writer_.event(done, e);
    });
    return true;
}

// May be called twice, as the destructor also comes here. The observers capture this object, so
// they have to be removed before it goes away.
void ReplayRecorder::finish() {
    if (!writer_.isOpen()) return;
    platform_.setInputObserver(nullptr);
    platform_.setFrameObserver(nullptr);
    writer_.end(platform_.frameNumber());
}

// --- playback ------------------------------------------------------------------------------------

uint64_t ReplayPlayer::frame() const {
    return platform_.frameNumber();
}

void ReplayPlayer::begin(uint64_t until) {
    last_ = until ? until : replay_.endFrame;
    nextEvent_ = nextCheck_ = 0;
    status_ = 0;
    over_ = false;
    message_.clear();
    if (hooks_.setClock) hooks_.setClock(replay_.clock);
    platform_.setUserInputBlocked(true);
}

bool ReplayPlayer::step(bool draw) {
    if (over_) return false;
    // Each early return below leaves playback closed, and later calls return false at once; only a
    // completed step clears the flag.
    over_ = true; // until this step has run
    // The state after f steps is checked before the inputs that arrived for step f, as the
    // recording wrote it.
    const uint64_t f = platform_.frameNumber();
    // Passes over checks for frames already behind, as when playback begins on a platform that has
    // run some steps.
    while (nextCheck_ < replay_.checks.size() && replay_.checks[nextCheck_].frame < f)
        ++nextCheck_;
    if (nextCheck_ < replay_.checks.size() && replay_.checks[nextCheck_].frame == f) {
        const ReplayCheck& want = replay_.checks[nextCheck_];
        const ReplayCheck got = checkState(f, hooks_);
        // Only recorded parts are compared: one missing now counts as a difference, an extra one
        // is ignored.
        for (const auto& [name, hash] : want.parts) {
            uint32_t mine = 0;
            bool found = false;
            for (const auto& [n, h] : got.parts)
                if (n == name) found = true, mine = h;
            if (!found || mine != hash) {
                message_ = "replay diverged at frame " + std::to_string(f) + ": " + name + " differs";
                status_ = DIVERGED;
                return false;
            }
        }
        ++nextCheck_;
    }
    for (; nextEvent_ < replay_.events.size() && replay_.events[nextEvent_].first <= f; ++nextEvent_) {
        const InputEvent& e = replay_.events[nextEvent_].second;
        if (e.kind == InputEvent::Kind::Clock) {
            if (hooks_.setClock) hooks_.setClock(e.seconds);
        } else {
            platform_.deliver(e);
        }
    }
    // Tested after the check and the inputs, so the last frame's state is still compared though no
    // further step runs.
    if (f >= last_ || platform_.isQuitRequested()) return false;
    if (!platform_.stepFrame(Platform::VIRTUAL_FRAME, draw) && platform_.isQuitRequested()) return false;
    // Without a quit request, a frame number that stands still means the step did not run, and
    // playback could never reach its end.
    if (platform_.frameNumber() == f) {
        message_ = "replay stopped at frame " + std::to_string(f) + ": the game runs no more frames";
        status_ = DIVERGED;
        return false;
    }
    over_ = false;
    return true;
}

void ReplayPlayer::finish() {
    platform_.setUserInputBlocked(false);
}

int ReplayPlayer::run(uint64_t until, bool realTime, std::string& message) {
    begin(until);
    for (;;) {
        const double started = realTime ? SDL_GetTicks() / 1000.0 : 0;
        if (!step()) break;
        if (realTime) {
            const double left = Platform::VIRTUAL_FRAME - (SDL_GetTicks() / 1000.0 - started);
            // The test also keeps a negative remainder, from a step slower than a frame, out of
            // the unsigned conversion.
            if (left > 0.001) SDL_Delay(Uint32(left * 1000));
        }
    }
    finish();
    message = message_;
    return status_;
}

} // namespace engine::sdl
