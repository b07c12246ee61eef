/*
 * Plays an input script against the platform, turning each line into queued input or game time.
 * run splits a line into words, checks the arguments, then queues SDL events, steps frames or
 * calls a registered command; the first bad line ends the run with BAD_SCRIPT. The helpers return
 * false once the game has ended, which run records in quit_ and treats as a normal end with status
 * 0. Queued input reaches the game only when the platform processes its events, so tap and drag
 * push first and then process or step.
 */
#include "ScriptPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "SdlPlatform.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Widget.h"

namespace engine::sdl {

namespace {

// Words of a line; a word starting with '#' begins a comment.
std::vector<std::string> words(const std::string& line) {
    // Words are split at white space and there is no quoting, so an argument cannot contain a
    // space. "tap 10 20 # go" gives three words, while a '#' in the middle of a word stays part of
    // it.
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w) {
        if (w[0] == '#') break;
        out.push_back(w);
    }
    return out;
}

// Accepts a word only if strtod consumes it whole and the value is finite: "3x", an empty word,
// "nan" and "inf" are refused. out is written even when the result is false, so callers must test
// the result first.
bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && end != s.c_str() && std::isfinite(out);
}

} // namespace

// Looks at the node itself before its children. A widget with the right name that is hidden does
// not end the search; its children and later siblings are still tried. A null root, as when no
// scene is running, simply gives null.
ui::Widget* ScriptPlayer::findVisibleWidget(Node* root, const std::string& name) {
    if (!root) return nullptr;
    if (auto* w = dynamic_cast<ui::Widget*>(root); w && w->getName() == name && w->isVisibleInTree())
        return w;
    for (Node* child : root->getChildren())
        if (ui::Widget* w = findVisibleWidget(child, name)) return w;
    return nullptr;
}

// All four corners are transformed because a rotated node's box is not spanned by two opposite
// corners in a fixed order. A 100 x 40 node turned a quarter about its origin may cover x from -40
// to 0 and y from 0 to 100, which gives the centre (-20, 50).
Vec2 ScriptPlayer::worldCentre(Node* node) {
    const AffineTransform t = node->getNodeToWorldTransform();
    const Size& s = node->getContentSize();
    const Vec2 corners[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}),
                             t.apply({0, s.height})};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Vec2((minX + maxX) / 2, (minY + maxY) / 2);
}

// Press and release are queued together and handled in one pass, so no frame runs between them.
// The game's reaction to time passing needs a later wait.
bool ScriptPlayer::tap(const Vec2& p, TouchButton button) {
    platform_.pushMouseButton(p, true, button);
    platform_.pushMouseButton(p, false, button);
    platform_.processEvents();
    return !platform_.isQuitRequested();
}

bool ScriptPlayer::drag(const Vec2& from, const Vec2& to, double seconds, TouchButton button) {
    // At least one frame is used, so a drag of 0 seconds still sends a motion to its end point
    // before the release.
    const long frames = std::max(1L, std::lround(seconds / Platform::VIRTUAL_FRAME));
    platform_.pushMouseButton(from, true, button);
    // The press is handled before the first motion is queued; the platform ignores mouse motion
    // while no button is down.
    platform_.processEvents();
    for (long i = 1; i <= frames; ++i) {
        // f runs from 1/frames to exactly 1, so the last motion lands on the end point. With 4
        // frames the motions are at 0.25, 0.5, 0.75 and 1 of the way.
        const float f = float(i) / float(frames);
        platform_.pushMouseMotion(from + (to - from) * f);
        if (!platform_.stepFrame()) return false;
    }
    platform_.pushMouseButton(to, false, button);
    platform_.processEvents();
    return !platform_.isQuitRequested();
}

bool ScriptPlayer::advance(double seconds) {
    return platform_.advance(seconds);
}

// Returns false only when the game ended while waiting, and then leaves found as it was. Running
// out of time is a true result with found set to false, so the caller can tell the two apart.
bool ScriptPlayer::waitForWidget(const std::string& name, double seconds, bool& found) {
    const long frames = std::lround(seconds / Platform::VIRTUAL_FRAME);
    for (long i = 0;; ++i) {
        // The test comes before the step, so a widget already on screen costs no frame. With N
        // frames allowed there are up to N + 1 tests, the last one after the final frame; 0
        // seconds means a single test.
        if (findVisibleWidget(Director::getInstance()->getRunningScene(), name)) {
            found = true;
            return true;
        }
        if (i >= frames) break;
        if (!platform_.stepFrame()) return false;
    }
    found = false;
    return true;
}

int ScriptPlayer::run(std::istream& in, const std::string& name) {
    std::string line;
    int lineNo = 0;
    // Captures lineNo by reference, so the message names the line being read at the time of the
    // call. It returns the exit status, which lets a check log and leave with one return
    // statement.
    auto bad = [&](const std::string& what) {
        log("Script: %s:%d: %s", name.c_str(), lineNo, what.c_str());
        return BAD_SCRIPT;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // A tap or drag may end with the mouse button it uses (the left one by default).
        TouchButton button = TouchButton::PRIMARY;
        // The button word is removed before the arguments are counted: "tap 10 20 right" goes on
        // as "tap 10 20". The test on the command keeps "key right" and "pad right" intact.
        if ((w[0] == "tap" || w[0] == "drag") && (w.back() == "right" || w.back() == "middle")) {
            button = w.back() == "right" ? TouchButton::SECONDARY : TouchButton::MIDDLE;
            w.pop_back();
        }
        // Refers into w, so w must keep its first word unchanged until the line is done.
        const std::string& cmd = w[0];
        std::vector<double> n;
        // Parses the words after the command into n, so that w[i] becomes n[i - 1]. It checks the
        // count first; w is not empty here, so size() - 1 cannot wrap round. Values in n may be
        // read only after it returned true.
        auto numbers = [&](size_t least, size_t most) {
            if (w.size() - 1 < least || w.size() - 1 > most) return false;
            n.assign(w.size() - 1, 0);
            for (size_t i = 1; i < w.size(); ++i)
                if (!number(w[i], n[i - 1])) return false;
            return true;
        };
        bool goOn = true;
        if (cmd == "wait") {
            if (!numbers(1, 1) || n[0] < 0 || n[0] > maxSeconds_)
                return bad("wait takes one number of seconds, 0 to 86400");
            goOn = platform_.advance(n[0]);
        } else if (cmd == "tap") {
            if (!numbers(2, 2)) return bad("tap takes two numbers: X Y, and optionally right or middle");
            goOn = tap(Vec2(float(n[0]), float(n[1])), button);
        } else if (cmd == "drag") {
            if (!numbers(4, 5) || (n.size() == 5 && (n[4] < 0 || n[4] > maxSeconds_)))
                return bad("drag takes X1 Y1 X2 Y2 and optionally the seconds it lasts, 0 to 86400, and "
                           "right or middle");
            goOn = drag(Vec2(float(n[0]), float(n[1])), Vec2(float(n[2]), float(n[3])),
                        n.size() == 5 ? n[4] : DRAG_SECONDS, button);
        } else if (cmd == "tapw") {
            if (w.size() != 2) return bad("tapw takes one widget name");
            // With no running scene the search starts from null and ends in the same message as an
            // unknown name.
            ui::Widget* widget = findVisibleWidget(Director::getInstance()->getRunningScene(), w[1]);
            if (!widget) return bad("no visible widget named \"" + w[1] + "\" in the running scene");
            goOn = tap(worldCentre(widget));
        } else if (cmd == "waitfor") {
            if (w.size() < 2 || w.size() > 3)
                return bad("waitfor takes a widget name and optionally the seconds");
            double seconds = WAITFOR_SECONDS;
            if (w.size() == 3 && (!number(w[2], seconds) || seconds < 0 || seconds > MAX_SECONDS))
                return bad("waitfor takes a widget name and optionally the seconds, not negative");
            bool found = false;
            goOn = waitForWidget(w[1], seconds, found);
            // When the game ended during the wait, the missing widget is not an error; the check
            // of goOn at the end of the loop handles it.
            if (goOn && !found) {
                std::ostringstream what;
                what << "no visible widget named \"" << w[1] << "\" after " << seconds << " s";
                return bad(what.str());
            }
        } else if (cmd == "key") {
            static const std::pair<const char*, PhysicalKey> keys[] = {
                {"back", PhysicalKey::ESCAPE},  {"escape", PhysicalKey::ESCAPE},
                {"menu", PhysicalKey::MENU},    {"left", PhysicalKey::LEFT},
                {"right", PhysicalKey::RIGHT},  {"up", PhysicalKey::UP},
                {"down", PhysicalKey::DOWN},    {"space", PhysicalKey::SPACE},
                {"enter", PhysicalKey::RETURN}, {"tab", PhysicalKey::TAB},
                {"h", PhysicalKey::H},          {"p", PhysicalKey::P},
                {"1", PhysicalKey::NUM1},       {"2", PhysicalKey::NUM2},
                {"3", PhysicalKey::NUM3},       {"4", PhysicalKey::NUM4},
                {"y", PhysicalKey::Y},          {"z", PhysicalKey::Z},
            };
            static const std::pair<const char*, unsigned> modifiers[] = {
                {"shift", KEYMOD_SHIFT}, {"ctrl", KEYMOD_CTRL}, {"alt", KEYMOD_ALT}, {"gui", KEYMOD_GUI}};
            // "ctrl+shift+z": the modifiers held, then the key.
            std::string keyName = w.size() == 2 ? w[1] : "";
            unsigned held = KEYMOD_NONE;
            // Strips one modifier per round: "ctrl+shift+z" becomes "shift+z", then "z", with both
            // bits in held. A '+' at the very end is not split off, so "ctrl+" stays as it is and
            // matches no key.
            for (size_t plus; (plus = keyName.find('+')) != std::string::npos && plus + 1 < keyName.size();) {
                const std::string part = keyName.substr(0, plus);
                unsigned bit = KEYMOD_NONE;
                for (const auto& [name, m] : modifiers)
                    if (part == name) bit = m;
                if (!bit) {
                    // An empty name matches no entry in keys, so an unknown modifier ends in the
                    // same message as an unknown key.
                    keyName.clear();
                    break;
                }
                held |= bit;
                keyName = keyName.substr(plus + 1);
            }
            const PhysicalKey* key = nullptr;
            for (const auto& [name, k] : keys)
                if (keyName == name) key = &k;
            if (!key)
                return bad(
                    "key takes back, escape, menu, left, right, up, down, space, enter, tab, h, p, y, z "
                    "or 1-4, after any of ctrl+ shift+ alt+ gui+");
            // Both events carry the modifiers as state; no separate press of ctrl or shift is
            // queued.
            platform_.pushKey(*key, true, held);
            platform_.pushKey(*key, false, held);
            platform_.processEvents();
            goOn = !platform_.isQuitRequested();
        } else if (cmd == "pad") {
            static const std::pair<const char*, PadButton> buttons[] = {
                {"a", PadButton::A},
                {"b", PadButton::B},
                {"x", PadButton::X},
                {"y", PadButton::Y},
                {"back", PadButton::BACK},
                {"start", PadButton::START},
                {"lb", PadButton::LEFT_SHOULDER},
                {"rb", PadButton::RIGHT_SHOULDER},
                {"lt", PadButton::LEFT_TRIGGER},
                {"rt", PadButton::RIGHT_TRIGGER},
                {"up", PadButton::DPAD_UP},
                {"down", PadButton::DPAD_DOWN},
                {"left", PadButton::DPAD_LEFT},
                {"right", PadButton::DPAD_RIGHT},
            };
            const PadButton* button = nullptr;
            for (const auto& [name, b] : buttons)
                if (w.size() == 2 && w[1] == name) button = &b;
            // The argument count is tested inside the search, so a missing or extra word also
            // leaves button null and ends here.
            if (!button)
                return bad("pad takes a, b, x, y, back, start, lb, rb, lt, rt, up, down, left or right");
            platform_.pushPadButton(*button, true);
            platform_.pushPadButton(*button, false);
            platform_.processEvents();
            goOn = !platform_.isQuitRequested();
        } else if (cmd == "resize") {
            // The range and whole-number tests come before the conversion to int below, so nothing
            // is rounded or overflows there.
            if (!numbers(2, 2) || n[0] < 1 || n[1] < 1 || n[0] > Platform::kMaxSurfaceSide ||
                n[1] > Platform::kMaxSurfaceSide || n[0] != std::floor(n[0]) || n[1] != std::floor(n[1]))
                return bad("resize takes a width and a height in whole pixels (1 to 16384)");
            platform_.resizeFrame(int(n[0]), int(n[1]));
            platform_.processEvents();
            goOn = !platform_.isQuitRequested();
        } else if (cmd == "shot") {
            if (w.size() != 2) return bad("shot takes one file name");
            if (!platform_.saveScreenshot(w[1])) return bad("cannot write the screenshot " + w[1]);
        } else if (cmd == "quit") {
            if (w.size() != 1) return bad("quit takes nothing");
            quit_ = true;
            return 0;
        } else if (const ScriptCommand* extra = findScriptCommand(cmd)) {
            // The command gets its arguments without its own name, and this player as the driver
            // through which it can tap, drag and advance. An empty string means success.
            const std::string error = extra->run(std::vector<std::string>(w.begin() + 1, w.end()), *this);
            if (!error.empty()) return bad(cmd + ": " + error);
            goOn = !platform_.isQuitRequested();
        } else {
            return bad("unknown command \"" + cmd + "\"");
        }
        if (!goOn) { // the game ended while the script ran
            quit_ = true;
            return 0;
        }
    }
    // getline stops the loop both at the end of the input and on a read error; bad() tells them
    // apart. The message carries the number of the last line that was read.
    if (in.bad()) return bad("cannot read the script");
    return 0;
}

} // namespace engine::sdl
