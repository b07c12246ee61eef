// The replay's event lines: the mouse's other buttons and the modifier keys are written only when
// they are there, so a recording made before they existed reads as it always did.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Events.h"
#include "engine/Replay.h"

using namespace engine;

namespace {

// Takes single input events through their text form in both directions: formatReplayEvent has to
// give the exact line, and readReplay has to turn that line back into an equal event. The two
// builders set only the fields of their kind of event and leave the rest at their defaults.
// readEvents puts a valid header before the lines and goes through a temporary file, since
// readReplay takes a path.
InputEvent touch(InputEvent::Kind kind, float x, float y, int button = 0) {
    InputEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
}

InputEvent key(InputEvent::Kind kind, KeyCode code, unsigned modifiers = KEYMOD_NONE) {
    InputEvent e;
    e.kind = kind;
    e.key = int(code);
    e.modifiers = modifiers;
    return e;
}

// Reads `events` (lines after the start) as a recording; "" or the reader's error.
std::string readEvents(const std::string& events, Replay& out) {
    // The process id keeps test programs that run side by side out of each other's file; within
    // one process the name is used again, as each read removes the file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("merryden-replay-lines-" + std::to_string(::getpid()) + ".replay");
    std::ofstream(path, std::ios::binary) << "merryden-replay 1\nversion 1\nseed 7\nsize 320 568\nstart\n"
                                          << events;
    std::string error;
    const bool ok = readReplay(path.string(), out, error);
    std::filesystem::remove(path);
    return ok ? "" : error;
}

} // namespace

TEST(ReplayLines, ButtonsAndModifiersAreWrittenOnlyWhenThereAndReadBack) {
    using K = InputEvent::Kind;
    // Button 0 and an empty modifier set add no word. Modifier names come in a fixed order,
    // whatever order the flags are combined in: CTRL | SHIFT is written shift+ctrl.
    const struct {
        InputEvent event;
        const char* line;
    } cases[] = {
        {touch(K::TouchBegan, 320, 205), "4 touch-down 0 320 205"},
        {touch(K::TouchBegan, 320, 205, 1), "4 touch-down 0 320 205 right"},
        {touch(K::TouchMoved, 1.5f, 2, 1), "4 touch-move 0 1.5 2 right"},
        {touch(K::TouchEnded, 1, 2, 2), "4 touch-up 0 1 2 middle"},
        {key(K::KeyDown, KeyCode::KEY_BACK), "4 key-down 6"},
        {key(K::KeyDown, KeyCode::KEY_Z, KEYMOD_CTRL), "4 key-down 149 ctrl"},
        {key(K::KeyUp, KeyCode::KEY_Z, KEYMOD_CTRL | KEYMOD_SHIFT), "4 key-up 149 shift+ctrl"},
        {key(K::KeyUp, KeyCode::KEY_Y, KEYMOD_GUI | KEYMOD_ALT), "4 key-up 148 alt+gui"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(formatReplayEvent(4, c.event), c.line);
        Replay r;
        ASSERT_EQ(readEvents(std::string(c.line) + "\n", r), "");
        ASSERT_EQ(r.events.size(), 1u);
        EXPECT_TRUE(r.events[0].second == c.event);
    }
}

TEST(ReplayLines, ABadButtonOrModifierIsRefusedWithItsLine) {
    // A space instead of a plus, as in ctrl shift, makes one field too many, so the complaint is
    // about the shape of the line and not about the word.
    const struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"3 touch-down 0 1 2 left", "line 6: touch-down: \"left\" is not a mouse button"},
        {"3 touch-down 0 1 2 right 5", "line 6: touch-down wants a touch number and a point"},
        {"3 key-down 149 hyper", "line 6: key-down: \"hyper\" is not a set of modifier keys"},
        {"3 key-down 149 ctrl+", "line 6: key-down: \"ctrl+\" is not a set"},
        {"3 key-up 149 ctrl shift", "line 6: key-up wants a key code"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Replay r;
        const std::string error = readEvents(std::string(c.line) + "\n", r);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}
