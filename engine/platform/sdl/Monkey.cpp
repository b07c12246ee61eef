/*
 * Plays the game with weighted random actions until a frame count is reached, the platform stops
 * or the caller's check complains. run() repeats act(), which picks an action, feeds its input to
 * the platform and then pauses; time passes only through frame(), which steps the platform and
 * runs the check. A false from frame() travels up through wait() and act() to end the run. Every
 * choice draws from one generator, so an added or reordered draw changes everything that follows
 * for a given seed.
 */
#include "Monkey.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "SdlPlatform.h"
#include "engine/Director.h"

namespace engine::sdl {

namespace {

// Shapes a player's window or phone takes, in pixels: phones of 9:16, 9:19.5 and 9:21, a 3:4
// tablet, a 16:9 monitor and a tall desktop window.
constexpr struct {
    int w, h;
} kShapes[] = {{540, 960}, {390, 844}, {360, 840}, {600, 800}, {1280, 720}, {500, 1200}, {640, 1136}};

enum class Action { TapButton, TapCell, Swap, TapAnywhere, Back, Enter, Space, Shape, Wait };

// How often each action is taken, out of the sum.
constexpr struct {
    Action action;
    int weight;
} kActions[] = {
    {Action::TapButton, 34},  {Action::TapCell, 12}, {Action::Swap, 26},
    {Action::TapAnywhere, 6}, {Action::Back, 5},     {Action::Enter, 3},
    {Action::Space, 2},       {Action::Shape, 2},    {Action::Wait, 10},
};

} // namespace

double Monkey::uniform(double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng_);
}

Vec2 Monkey::somewhere() {
    return Vec2(float(uniform(0, 640)), float(uniform(0, 1136)));
}

// False has two causes: the platform ran no step, which leaves failure_ empty, or the check
// complained, which fills it. That is how run() returns "" when the game ends by itself.
bool Monkey::frame() {
    if (!platform_.stepFrame(Platform::VIRTUAL_FRAME)) return false;
    if (check_) {
        const std::string wrong = check_();
        if (!wrong.empty()) {
            failure_ = "frame " + std::to_string(platform_.frameNumber()) + ": " + wrong;
            return false;
        }
    }
    return true;
}

// Rounds up to whole frames, so any positive time runs at least one.
bool Monkey::wait(double seconds) {
    for (double t = 0; t < seconds; t += Platform::VIRTUAL_FRAME)
        if (!frame()) return false;
    return true;
}

bool Monkey::act() {
    int total = 0;
    for (const auto& a : kActions)
        total += a.weight;
    // The weights are walked by subtraction. They add up to 100, so a pick of 40 fails against 34,
    // becomes 6, and 6 < 12 selects TapCell.
    int pick = std::uniform_int_distribution<int>(0, total - 1)(rng_);
    Action action = Action::Wait;
    for (const auto& a : kActions) {
        if (pick < a.weight) {
            action = a.action;
            break;
        }
        pick -= a.weight;
    }
    const MonkeyTargets t = targets_ ? targets_() : MonkeyTargets{};
    auto anyOf = [this](const std::vector<Vec2>& points) {
        // The points must not be empty, as size() - 1 would wrap around; the fallbacks below see
        // to that before the switch.
        return points[std::uniform_int_distribution<size_t>(0, points.size() - 1)(rng_)];
    };
    auto tap = [this](const Vec2& p) {
        platform_.pushMouseButton(p, true);
        // Press and release fall in different frames, so the game runs a step with the button
        // held.
        if (!frame()) return false;
        platform_.pushMouseButton(p, false);
        return frame();
    };
    auto key = [this](PhysicalKey k) {
        platform_.pushKey(k, true);
        platform_.pushKey(k, false);
        return frame();
    };
    // The order matters: a cell action without cells becomes a button tap, which the next line can
    // still turn into a tap anywhere when there are no buttons either.
    if ((action == Action::TapCell || action == Action::Swap) && t.cells.empty()) action = Action::TapButton;
    if (action == Action::TapButton && t.buttons.empty()) action = Action::TapAnywhere;

    switch (action) {
    case Action::TapButton:
        if (!tap(anyOf(t.buttons))) return false;
        break;
    case Action::TapCell:
        if (!tap(anyOf(t.cells))) return false;
        break;
    case Action::TapAnywhere:
        if (!tap(somewhere())) return false;
        break;
    case Action::Swap: {
        // A drag from a cell towards one of its neighbours, over a tenth of a second or so.
        const Vec2 from = anyOf(t.cells);
        static const Vec2 dirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const Vec2 to = from + dirs[std::uniform_int_distribution<int>(0, 3)(rng_)] * t.cellStep;
        const int steps = std::uniform_int_distribution<int>(2, 8)(rng_);
        platform_.pushMouseButton(from, true);
        if (!frame()) return false;
        for (int i = 1; i <= steps; ++i) {
            // Evenly spaced points: with 4 steps the pointer is at 1/4, 1/2, 3/4 and then exactly
            // on the target, one frame each, before the release.
            platform_.pushMouseMotion(from + (to - from) * (float(i) / float(steps)));
            if (!frame()) return false;
        }
        platform_.pushMouseButton(to, false);
        if (!frame()) return false;
        break;
    }
    case Action::Back:
        if (!key(PhysicalKey::ESCAPE)) return false;
        break;
    case Action::Enter:
        if (!key(PhysicalKey::RETURN)) return false;
        break;
    case Action::Space:
        if (!key(PhysicalKey::SPACE)) return false;
        break;
    case Action::Shape: {
        const auto& s = kShapes[std::uniform_int_distribution<size_t>(0, std::size(kShapes) - 1)(rng_)];
        InputEvent e;
        e.kind = InputEvent::Kind::Shape;
        e.width = s.w;
        e.height = s.h;
        platform_.deliver(e);
        if (!frame()) return false;
        break;
    }
    case Action::Wait:
        // Returns here, so a wait is not followed by the pause below.
        return wait(uniform(0.2, 3.0));
    }
    // A person's pause between two actions, now and then a longer one.
    return wait(uniform(0, 1) < 0.8 ? uniform(0.05, 0.6) : uniform(0.6, 2.5));
}

std::string Monkey::run(double seconds) {
    // An absolute frame number, so frames run before this call do not count. It is tested only
    // between actions, and the last action may run past it.
    const uint64_t end = platform_.frameNumber() + uint64_t(std::lround(seconds / Platform::VIRTUAL_FRAME));
    while (platform_.frameNumber() < end)
        if (!act()) break;
    return failure_;
}

} // namespace engine::sdl
