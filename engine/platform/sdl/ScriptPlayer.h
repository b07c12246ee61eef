// Plays an input script against the platform, one command per line (design points, seconds):
//   wait S                 advance virtual time by S seconds
//   tap X Y [right]        press and release at (X, Y) (with the right or middle mouse button)
//   drag X1 Y1 X2 Y2 [S] [right]  press at the first point, move to the second over S seconds
//                          (0.1), release
//   tapw NAME              tap the centre of the visible widget of that name in the running scene
//   waitfor NAME [S]       run frames until a widget of that name is visible (at most S seconds)
//   key [ctrl+][shift+]NAME  press and release a key (back, menu, ..., y, z), with modifiers held
//   shot FILE.png          write the current frame to a PNG
//   quit                   stop here and end the program
// '#' starts a comment. Input goes through SDL's event queue, as a user's would. Any other command
// is looked up among those the game registered (engine/ScriptCommands.h).
#pragma once

#include <istream>
#include <string>

#include "engine/Events.h"
#include "engine/ScriptCommands.h"
#include "engine/Types.h"

namespace engine {
class Node;
namespace ui {
class Widget;
}
} // namespace engine

namespace engine::sdl {

class Platform;

class ScriptPlayer : private ScriptDriver {
  public:
    /// Exit status of a script with a bad line (unknown command, bad arguments, no such widget,
    /// a screenshot that cannot be written) or that cannot be read.
    static constexpr int BAD_SCRIPT = 2;
    /// Default length of a drag, seconds.
    static constexpr double DRAG_SECONDS = 0.1;
    /// The longest wait or drag, seconds of game time (a day, as merryden-sim allows).
    static constexpr double MAX_SECONDS = 24 * 3600.0;
    /// Default bound of `waitfor`, seconds.
    static constexpr double WAITFOR_SECONDS = 10;

    explicit ScriptPlayer(Platform& platform) : platform_(platform) {}
    /// Runs the script to its end, to `quit` or until the game ends. Returns 0, or BAD_SCRIPT at
    /// the first bad line after logging "NAME:LINE: what is wrong".
    int run(std::istream& in, const std::string& name);
    /// Lowers (or raises) the longest wait or drag this player accepts, seconds (fuzzing).
    void setMaxSeconds(double seconds) { maxSeconds_ = seconds; }
    /// The script ended with `quit` (or the game ended while it ran).
    bool isQuit() const { return quit_; }

    /// The first visible widget of that name under `root`, depth-first; null if none.
    static ui::Widget* findVisibleWidget(Node* root, const std::string& name);
    /// Centre of a node's bounding box in world design points.
    static Vec2 worldCentre(Node* node);

  private:
    bool tap(const Vec2& p) override { return tap(p, TouchButton::PRIMARY); }
    bool drag(const Vec2& from, const Vec2& to, double seconds) override {
        return drag(from, to, seconds, TouchButton::PRIMARY);
    }
    bool tap(const Vec2& p, TouchButton button);
    bool drag(const Vec2& from, const Vec2& to, double seconds, TouchButton button);
    bool advance(double seconds) override;
    /// Frames until the widget shows; false in `found` when `seconds` passed first.
    bool waitForWidget(const std::string& name, double seconds, bool& found);

    Platform& platform_;
    bool quit_ = false;
    double maxSeconds_ = MAX_SECONDS;
};

} // namespace engine::sdl
