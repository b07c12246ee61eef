/*
 * Writes a play session as lines of text and parses such a file back into events.
 * ReplayWriter::open writes the header and a start line, then events and checks follow, each led
 * by its frame number, until end closes the file. readReplay expects the same sequence: header
 * lines before start, frame lines after it, and nothing after end. The name tables serve both
 * directions, so changing one changes the file format. Parsers report failure by return value, and
 * the first bad line stops the reading.
 */
#include "engine/Replay.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/Events.h"

namespace engine {

namespace {

constexpr const char* kMagic = "merryden-replay";
/// A recording larger than this is not one of ours (an hour of busy play is a few megabytes).
constexpr std::uintmax_t kMaxReplayBytes = 256u << 20;
/// The player's files are capped as the game caps its save.
constexpr size_t kMaxFileBytes = 1u << 20;

struct KindName {
    InputEvent::Kind kind;
    const char* name;
};
// kindName and parseEvent both search this table; a kind missing here would be written as "?" and
// refused when read back.
constexpr KindName kKinds[] = {
    {InputEvent::Kind::TouchBegan, "touch-down"},
    {InputEvent::Kind::TouchMoved, "touch-move"},
    {InputEvent::Kind::TouchEnded, "touch-up"},
    {InputEvent::Kind::KeyDown, "key-down"},
    {InputEvent::Kind::KeyUp, "key-up"},
    {InputEvent::Kind::Wheel, "wheel"},
    {InputEvent::Kind::Shape, "shape"},
    {InputEvent::Kind::Background, "background"},
    {InputEvent::Kind::Foreground, "foreground"},
    {InputEvent::Kind::Clock, "clock"},
    {InputEvent::Kind::Quit, "quit"},
    {InputEvent::Kind::Deal, "deal"},
};

const char* kindName(InputEvent::Kind k) {
    for (const KindName& n : kKinds)
        if (n.kind == k) return n.name;
    return "?";
}

// Floats are written with enough digits to come back bit for bit.
std::string number(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", double(v));
    return text;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters of six bits each, and = fills a short last group. The two
// bytes of "Hi" give n = 0x486900, whose groups 18, 6 and 36 are S, G and k, so the result is
// "SGk=".
std::string toBase64(const std::string& bytes) {
    std::string out;
    // The division rounds up to whole groups: 4 bytes need 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) n |= uint32_t(uint8_t(bytes[i + 2]));
        out += kBase64[(n >> 18) & 63];
        out += kBase64[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kBase64[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kBase64[n & 63] : '=';
    }
    return out;
}

// Strict inverse of toBase64: line breaks, spaces and missing padding are refused. Empty text
// gives empty bytes. After a failure out may hold the groups decoded so far, so callers must not
// use it.
bool fromBase64(const std::string& text, std::string& out) {
    if (text.size() % 4 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t n = 0;
        int pad = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // strchr also finds the terminating zero of the alphabet, so a zero character has to
            // be kept away from it.
            const char* at = c ? std::strchr(kBase64, c) : nullptr;
            // Padding counts only in the third or fourth place of the last group. The shift keeps
            // the earlier bits in position, and a letter after = fails on the pad test below.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                ++pad;
                n <<= 6;
                continue;
            }
            if (!at || pad) return false;
            n = (n << 6) | uint32_t(at - kBase64);
        }
        out += char((n >> 16) & 255);
        // Each = takes one byte off the group: "SGk=" has pad 1 and yields two bytes.
        if (pad < 2) out += char((n >> 8) & 255);
        if (pad < 1) out += char(n & 255);
    }
    return true;
}

// Accepts 1 to 64 letters, digits, dots, underscores and dashes. Path separators are excluded, and
// the ban on a leading dot also rules out "." and "..", so a name stays a single path component.
bool validFileName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name[0] == '.') return false;
    // The cast is needed because isalnum is undefined for negative char values other than EOF.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

// Nineteen digits always fit in 64 bits, since 9999999999999999999 is below 2 to the power of 64,
// so no overflow test is needed. The digit test also refuses signs and spaces, which strtoull
// would accept.
bool readU64(const std::string& w, uint64_t& v) {
    if (w.empty() || w.size() > 19 || w.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::strtoull(w.c_str(), nullptr, 10);
    return true;
}

// Both bounds are inclusive. Empty text is refused up front, because strtoll would consume
// nothing, leave end on the terminator and so look like a valid 0. v may be changed even when the
// result is false.
bool readInt(const std::string& w, long long low, long long high, long long& v) {
    if (w.empty() || w.size() > 20) return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for this one.
    errno = 0;
    v = std::strtoll(w.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0' && v >= low && v <= high;
}

bool readFloat(const std::string& w, float& v) {
    if (w.empty() || w.size() > 32) return false;
    char* end = nullptr;
    const double d = std::strtod(w.c_str(), &end);
    // Infinity fails the range test as well, and so do the limits themselves.
    if (!end || *end != '\0' || !(d > -1e9 && d < 1e9)) return false; // also refuses nan
    v = float(d);
    return true;
}

// Touches of the mouse's other buttons carry the button's name; the left one (and a finger) none,
// so recordings without them read as they always did.
const char* const kButtonNames[] = {"", "right", "middle"};
constexpr int kButtonCount = 3;

struct ModifierName {
    unsigned bit;
    const char* name;
};
// The order here is the order in the text: shift and ctrl together are always written
// "shift+ctrl", though the reader takes them in either order.
constexpr ModifierName kModifiers[] = {
    {KEYMOD_SHIFT, "shift"}, {KEYMOD_CTRL, "ctrl"}, {KEYMOD_ALT, "alt"}, {KEYMOD_GUI, "gui"}};

std::string modifierText(unsigned mods) {
    std::string s;
    for (const ModifierName& m : kModifiers)
        if (mods & m.bit) s.append(s.empty() ? "" : "+").append(m.name);
    return s;
}

// Replaces mods with the bits named in the text. Names must match exactly, and a repeated name
// sets the same bit again.
bool readModifiers(const std::string& text, unsigned& mods) {
    mods = 0;
    size_t start = 0;
    // The comparison includes the end so that an empty last piece is seen: "shift+" leaves start
    // at 6, equal to the length, and the empty part is refused as unknown.
    while (start <= text.size()) {
        const size_t plus = text.find('+', start);
        const std::string part =
            text.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
        bool known = false;
        for (const ModifierName& m : kModifiers)
            if (part == m.name) {
                mods |= m.bit;
                known = true;
            }
        if (!known) return false;
        if (plus == std::string::npos) break;
        start = plus + 1;
    }
    return mods != 0;
}

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    std::string w;
    while (in >> w)
        out.push_back(w);
    return out;
}

// The event of words[1..] of an event line; "" or what is wrong.
std::string parseEvent(const std::vector<std::string>& w, InputEvent& e) {
    const std::string& name = w[1];
    bool known = false;
    for (const KindName& n : kKinds)
        if (name == n.name) {
            e.kind = n.kind;
            known = true;
        }
    if (!known) return "unknown event \"" + name + "\"";
    // Counts the words after the frame and the name: "12 key-down 65 shift" has four words and
    // satisfies want(2).
    auto want = [&](size_t n) { return w.size() == n + 2; };
    long long i = 0;
    switch (e.kind) {
    case InputEvent::Kind::TouchBegan:
    case InputEvent::Kind::TouchMoved:
    case InputEvent::Kind::TouchEnded:
        if (!(want(3) || want(4)) || !readInt(w[2], 0, 1000, i) || !readFloat(w[3], e.x) ||
            !readFloat(w[4], e.y))
            return name + " wants a touch number and a point (and a mouse button: right or middle)";
        e.id = int(i);
        if (want(4)) {
            e.button = 0;
            // Index 0 is the unnamed left button, so the search starts at 1 and a result of 0
            // means that no name matched.
            for (int b = 1; b < kButtonCount; ++b)
                if (w[5] == kButtonNames[b]) e.button = b;
            if (e.button == 0) return name + ": \"" + w[5] + "\" is not a mouse button (right or middle)";
        }
        return "";
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
        if (!(want(1) || want(2)) || !readInt(w[2], 0, 100000, i)) return name + " wants a key code";
        e.key = int(i);
        if (want(2) && !readModifiers(w[3], e.modifiers))
            return name + ": \"" + w[3] +
                   "\" is not a set of modifier keys (shift, ctrl, alt, gui joined by +)";
        return "";
    case InputEvent::Kind::Wheel:
        if (!want(3) || !readFloat(w[2], e.notches) || !readFloat(w[3], e.x) || !readFloat(w[4], e.y))
            return "wheel wants notches and a point";
        return "";
    case InputEvent::Kind::Shape: {
        long long h = 0;
        if (!want(2) || !readInt(w[2], 1, 16384, i) || !readInt(w[3], 1, 16384, h))
            return "shape wants a width and a height of 1 to 16384 pixels";
        e.width = int(i);
        e.height = int(h);
        return "";
    }
    case InputEvent::Kind::Clock:
        if (!want(1) || !readInt(w[2], 0, int64_t(1) << 40, i)) return "clock wants seconds since 1970";
        e.seconds = i;
        return "";
    case InputEvent::Kind::Deal:
        if (!want(1) || !readInt(w[2], 0, std::numeric_limits<int64_t>::max(), i))
            return "deal wants a seed of 0 or more";
        e.seed = uint64_t(i);
        return "";
    case InputEvent::Kind::Background:
    case InputEvent::Kind::Foreground:
    case InputEvent::Kind::Quit:
        if (!want(0)) return name + " takes nothing more";
        return "";
    }
    return "unknown event";
}

} // namespace

// Compares the fields whatever the kind, so events of one kind also differ if a field that their
// kind ignores was set differently.
bool InputEvent::operator==(const InputEvent& o) const {
    return kind == o.kind && id == o.id && x == o.x && y == o.y && button == o.button && key == o.key &&
           modifiers == o.modifiers && notches == o.notches && width == o.width && height == o.height &&
           seconds == o.seconds && seed == o.seed;
}

// This is the 32-bit FNV-1a hash: xor first, then multiply, with unsigned overflow wrapping. The
// unsigned char loop gives the same result for bytes above 127 whether or not plain char is
// signed. Recorded checks depend on the hash staying the same.
uint32_t replayHash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (unsigned char c : text) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

// The field order must match parseEvent. A left touch with id 0 at (10.5, 20) in frame 120 becomes
// "120 touch-down 0 10.5 20".
std::string formatReplayEvent(uint64_t frame, const InputEvent& e) {
    std::string s = std::to_string(frame) + " " + kindName(e.kind);
    switch (e.kind) {
    case InputEvent::Kind::TouchBegan:
    case InputEvent::Kind::TouchMoved:
    case InputEvent::Kind::TouchEnded:
        s.append(" ")
            .append(std::to_string(e.id))
            .append(" ")
            .append(number(e.x))
            .append(" ")
            .append(number(e.y));
        if (e.button > 0 && e.button < kButtonCount) s.append(" ").append(kButtonNames[e.button]);
        break;
    case InputEvent::Kind::KeyDown:
    case InputEvent::Kind::KeyUp:
        s.append(" ").append(std::to_string(e.key));
        if (e.modifiers) s.append(" ").append(modifierText(e.modifiers));
        break;
    case InputEvent::Kind::Wheel:
        s.append(" ")
            .append(number(e.notches))
            .append(" ")
            .append(number(e.x))
            .append(" ")
            .append(number(e.y));
        break;
    case InputEvent::Kind::Shape:
        s.append(" ").append(std::to_string(e.width)).append(" ").append(std::to_string(e.height));
        break;
    case InputEvent::Kind::Clock:
        s.append(" ").append(std::to_string(e.seconds));
        break;
    case InputEvent::Kind::Deal:
        s.append(" ").append(std::to_string(e.seed));
        break;
    // Background, foreground and quit carry no data; their name is the whole event.
    default:
        break;
    }
    return s;
}

// --- writing -------------------------------------------------------------------------------------

ReplayWriter::~ReplayWriter() {
    if (file_) std::fclose(file_);
}

bool ReplayWriter::open(const std::string& path, const Replay& start, std::string& error) {
    // Opening again closes the previous recording without writing an end line to it.
    if (file_) std::fclose(file_);
    // Binary mode keeps each line end a single newline byte on Windows too.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = std::string("cannot write it: ") + std::strerror(errno);
        return false;
    }
    line(std::string(kMagic) + " " + std::to_string(Replay::kFormat));
    line("version " + start.version);
    line("seed " + std::to_string(start.seed));
    line("size " + std::to_string(start.width) + " " + std::to_string(start.height));
    line("clock " + std::to_string(start.clock));
    for (const auto& [name, bytes] : start.files)
        line("file " + name + " " + toBase64(bytes));
    // The reader takes frame lines only after this one, so the whole header has to be out before
    // it.
    line("start");
    return true;
}

// Does nothing without an open file, so event and check may be called when no recording is
// running.
void ReplayWriter::line(const std::string& text) {
    if (!file_) return;
    std::fputs(text.c_str(), file_);
    std::fputc('\n', file_);
    // Flushing after each line hands it to the system at once, so a crash of the program loses
    // little of the recording.
    std::fflush(file_);
}

void ReplayWriter::event(uint64_t frame, const InputEvent& e) {
    line(formatReplayEvent(frame, e));
}

void ReplayWriter::check(const ReplayCheck& c) {
    std::string s = std::to_string(c.frame) + " check";
    for (const auto& [name, hash] : c.parts) {
        char hex[16];
        // The reader insists on exactly eight lower-case digits, hence the zero padding: 42 is
        // written as 0000002a.
        std::snprintf(hex, sizeof hex, "%08" PRIx32, hash);
        s += " " + name + "=" + hex;
    }
    line(s);
}

void ReplayWriter::end(uint64_t frame) {
    line(std::to_string(frame) + " end");
    if (file_) std::fclose(file_);
    // Clearing the pointer stops the destructor from closing the file twice and turns later writes
    // into no-ops.
    file_ = nullptr;
}

// --- reading -------------------------------------------------------------------------------------

bool readReplay(const std::string& path, Replay& out, std::string& error) {
    // The result starts blank; if reading fails, out keeps what was parsed before the bad line.
    out = Replay();
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read it";
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0);
    // Checked before the text is allocated. tellg reports failure as -1, which is refused here as
    // well.
    if (size < 0 || std::uintmax_t(size) > kMaxReplayBytes) {
        error = "it is too large to be a recording";
        return false;
    }
    std::string text(size_t(size), '\0');
    in.read(text.data(), size);

    size_t pos = 0;
    int lineNo = 0;
    bool started = false, sawVersion = false, sawSeed = false, sawSize = false;
    uint64_t lastFrame = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        return false;
    };
    while (pos < text.size()) {
        ++lineNo;
        const size_t nl = text.find('\n', pos);
        // The writer ends each line with a newline, so a last line without one was cut short and
        // its words cannot be relied on.
        if (nl == std::string::npos) return fail("cut off (no end of line): the file is truncated");
        const std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.find('\0') != std::string::npos) return fail("not text");
        const std::vector<std::string> w = words(line);
        // The first line decides whether the rest can be understood at all. The format is compared
        // as text and must match exactly.
        if (lineNo == 1) {
            if (w.size() != 2 || w[0] != kMagic) return fail("not a MerryDen recording");
            if (w[1] != std::to_string(Replay::kFormat))
                return fail("a recording of format " + w[1] + "; this program reads format " +
                            std::to_string(Replay::kFormat));
            continue;
        }
        if (w.empty()) return fail("an empty line");
        if (out.ended) return fail("more after the end line");
        // Header lines may come in any order, and a repeated one overrides the earlier value.
        if (!started) {
            if (w[0] == "version" && w.size() == 2) {
                out.version = w[1];
                sawVersion = true;
            } else if (w[0] == "seed" && w.size() == 2) {
                uint64_t s = 0;
                // The limit keeps the seed within 32 bits, the width that unsigned long has on
                // every platform.
                if (!readU64(w[1], s) || s > 0xffffffffULL) return fail("the seed is not a number");
                out.seed = static_cast<unsigned long>(s);
                sawSeed = true;
            } else if (w[0] == "size" && w.size() == 3) {
                long long a = 0, b = 0;
                if (!readInt(w[1], 1, 16384, a) || !readInt(w[2], 1, 16384, b))
                    return fail("the size wants a width and a height of 1 to 16384 pixels");
                out.width = int(a);
                out.height = int(b);
                sawSize = true;
            } else if (w[0] == "clock" && w.size() == 2) {
                long long c = 0;
                if (!readInt(w[1], 0, int64_t(1) << 40, c)) return fail("the clock wants seconds since 1970");
                out.clock = c;
            } else if (w[0] == "file" && (w.size() == 2 || w.size() == 3)) {
                if (!validFileName(w[1])) return fail("\"" + w[1] + "\" is not a name of the player's files");
                // An empty file is written as its name and a trailing space, which splits into two
                // words; bytes then stays empty.
                std::string bytes;
                if (w.size() == 3 && !fromBase64(w[2], bytes))
                    return fail("the file " + w[1] + " is damaged");
                if (bytes.size() > kMaxFileBytes) return fail("the file " + w[1] + " is larger than 1 MB");
                out.files[w[1]] = bytes;
            } else if (w[0] == "start" && w.size() == 1) {
                // The clock and file lines are optional; without a clock line the default stays.
                if (!sawVersion || !sawSeed || !sawSize)
                    return fail("the start misses its version, seed or size");
                started = true;
            } else {
                return fail("unknown line \"" + w[0] + "\" before the start");
            }
            continue;
        }
        uint64_t frame = 0;
        if (w.size() < 2 || !readU64(w[0], frame)) return fail("an event line starts with its frame");
        // Equal frames are fine, since several events can fall in one frame; only a step backwards
        // is refused.
        if (frame < lastFrame)
            return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
        lastFrame = frame;
        // Checks and events move the end frame too, so it is known even when the end line is
        // absent.
        out.endFrame = frame;
        if (w[1] == "end") {
            if (w.size() != 2) return fail("end takes nothing more");
            out.ended = true;
            continue;
        }
        if (w[1] == "check") {
            ReplayCheck c;
            c.frame = frame;
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                const std::string hex = eq == std::string::npos ? "" : w[i].substr(eq + 1);
                // A missing = leaves hex empty and fails on the length; eq == 0 means that the
                // name is empty.
                if (eq == 0 || hex.size() != 8 ||
                    hex.find_first_not_of("0123456789abcdef") != std::string::npos)
                    return fail("check wants name=hash pairs");
                c.parts.push_back({w[i].substr(0, eq), uint32_t(std::strtoul(hex.c_str(), nullptr, 16))});
            }
            out.checks.push_back(c);
            continue;
        }
        InputEvent e;
        if (std::string what = parseEvent(w, e); !what.empty()) return fail(what);
        out.events.push_back({frame, e});
    }
    if (lineNo == 0) {
        error = "the file is empty";
        return false;
    }
    // A missing end line is no error: ended stays false, which tells the caller that the recording
    // stopped short.
    if (!started) return fail("the file ends before its start line");
    return true;
}

} // namespace engine
