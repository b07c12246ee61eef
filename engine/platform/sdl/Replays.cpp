#include "Replays.h"

#include <SDL.h>

#include "SdlPlatform.h"
#include "engine/Director.h"

namespace engine::sdl {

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
        if (e.kind != InputEvent::Kind::Clock) writer_.event(frame, e);
    });
    platform_.setFrameObserver([this](uint64_t done) {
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

int ReplayPlayer::run(uint64_t until, bool realTime, std::string& message) {
    const uint64_t last = until ? until : replay_.endFrame;
    if (hooks_.setClock) hooks_.setClock(replay_.clock);
    platform_.setUserInputBlocked(true);
    size_t nextEvent = 0, nextCheck = 0;
    int status = 0;
    while (status == 0) {
        // The state after f steps is checked before the inputs that arrived for step f, as the
        // recording wrote it.
        const uint64_t f = platform_.frameNumber();
        while (nextCheck < replay_.checks.size() && replay_.checks[nextCheck].frame < f)
            ++nextCheck;
        if (nextCheck < replay_.checks.size() && replay_.checks[nextCheck].frame == f) {
            const ReplayCheck& want = replay_.checks[nextCheck];
            const ReplayCheck got = checkState(f, hooks_);
            for (const auto& [name, hash] : want.parts) {
                uint32_t mine = 0;
                bool found = false;
                for (const auto& [n, h] : got.parts)
                    if (n == name) found = true, mine = h;
                if (!found || mine != hash) {
                    message = "replay diverged at frame " + std::to_string(f) + ": " + name + " differs";
                    status = DIVERGED;
                    break;
                }
            }
            ++nextCheck;
        }
        if (status) break;
        for (; nextEvent < replay_.events.size() && replay_.events[nextEvent].first <= f; ++nextEvent) {
            const InputEvent& e = replay_.events[nextEvent].second;
            if (e.kind == InputEvent::Kind::Clock) {
                if (hooks_.setClock) hooks_.setClock(e.seconds);
            } else {
                platform_.deliver(e);
            }
        }
        if (status || f >= last || platform_.isQuitRequested()) break;
        const double started = realTime ? SDL_GetTicks() / 1000.0 : 0;
        if (!platform_.stepFrame(Platform::VIRTUAL_FRAME) && platform_.isQuitRequested()) break;
        if (platform_.frameNumber() == f) {
            message = "replay stopped at frame " + std::to_string(f) + ": the game runs no more frames";
            status = DIVERGED;
            break;
        }
        if (realTime) {
            const double left = Platform::VIRTUAL_FRAME - (SDL_GetTicks() / 1000.0 - started);
            if (left > 0.001) SDL_Delay(Uint32(left * 1000));
        }
    }
    platform_.setUserInputBlocked(false);
    return status;
}

} // namespace engine::sdl
