// The player record: the save file (first run, round trip, hand-written and broken files, failed
// and interrupted saves), the heart refill clock, and the operations with their events.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameEvent.h"
#include "app/WallClock.h"
#include "data/Sys.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "native/AtomicWrite.h"
#include "player/UserData.h"

#if defined(__unix__) || defined(__APPLE__)
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
// Set where fork, pipe and waitpid can be used. It guards the test that kills a writer process, so
// the rest builds without them.
#define MERRYDEN_HAVE_FORK 1
#endif

namespace fs = std::filesystem;
using engine::Value;
using engine::ValueMap;

namespace {

// Due times are exact sums from this second, for example T0 + 1800 for one heart after T0.
// WallClock is fixed in SetUp and moved by hand, so no test depends on how long it runs.
constexpr int64_t T0 = 1700000000; // a fixed wall-clock second for every test

// The log sink is a free function, so the lines land in a global. SetUp empties it, and the tables
// that look at the log empty it again for each case, so a match cannot come from an earlier one.
std::vector<std::string> g_log;
void captureLog(const char* line) {
    g_log.emplace_back(line);
}

// Both pieces must stand in the same line, which ties a message to its file name; with b left out,
// a alone decides.
bool logHas(const std::string& a, const std::string& b = "") {
    return std::any_of(g_log.begin(), g_log.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

// Binary mode keeps the bytes as they are, as saves are compared byte for byte. A missing file
// reads as empty text too, so its presence needs a check of its own.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces what was there. The stream is closed on return, so a load straight afterwards sees the
// whole text.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// A save written by hand: the plist frame around the given dict entries.
std::string plist(const std::string& entries) {
    // The entries go in unescaped and unchecked, so a case can also pass an element that the
    // property list format does not know.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\"><dict>" +
           entries + "</dict></plist>\n";
}

// Takes a long long so that a case can write numbers that do not fit the field, such as
// 99999999999 for the gold.
std::string intKey(const char* key, long long v) {
    return std::string("<key>") + key + "</key><integer>" + std::to_string(v) + "</integer>";
}

// Hearts entries of a save: ap, ap_max, ap_time (and the flag).
std::string hearts(int ap, int maxAP, int64_t apTime, bool infinite = false) {
    return intKey("ap", ap) + intKey("ap_max", maxAP) + intKey("ap_time", apTime) + "<key>ap_infinite</key>" +
           (infinite ? "<true/>" : "<false/>");
}

// One digit per level from level 1 on, the same form as the mapStar text, so "312" means 3, 1 and
// 2 stars. This is unambiguous because a level has at most 3 stars.
std::string starsOf(const UserData& u) {
    std::string s;
    for (int v : u.getMapStarList())
        s += std::to_string(v);
    return s;
}

// Prop ids start at 1, so entry 0 of the result is prop 1. The expected lists have six entries and
// must grow with the props table.
std::vector<int> propsOf(UserData& u) {
    std::vector<int> v;
    for (int id = 1; id <= Sys::getInstance()->getMaxPropsId(); ++id)
        v.push_back(u.getPropsCnt(id));
    return v;
}

// Each test starts with no UserData instance, a fixed clock and a captured log. The record is read
// from user.xml when the instance is made, so a test writes the file first and asks for the
// instance afterwards, or goes through loadFrom, which does both.
class UserDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        g_log.clear();
        engine::setLogSink(captureLog);
        WallClock::setFixed(T0);
        // An instance left from before would keep its own record and never look at this test's
        // file.
        UserData::destroyInstance();
        for (const char* name : {GameEventName::DC_AP, GameEventName::DC_Gold, GameEventName::DC_Props}) {
            std::string n = name;
            // Each event becomes one text of name and signed amount, such as "DC_AP -1", so one
            // comparison covers which events were sent, their amounts, their order and that there
            // were no others.
            GameEvent::addEventListener(nullptr, n, [this, n](engine::EventCustom* e) {
                events.push_back(n + " " + std::to_string(GameEvent::payloadInt(e)));
            });
        }
    }
    void TearDown() override {
        UserData::destroyInstance();
        // The crash switch, the fixed clock and the log sink are global to the process and would
        // otherwise carry over into the next test.
        engine::platform::setAtomicWriteCrashBeforeRename(false);
        WallClock::useSystemTime();
        engine::setLogSink(nullptr);
    }
    std::string savePath() const { return h.dataDir() + "user.xml"; }
    std::string brokenPath() const { return h.dataDir() + "user.xml.broken"; }
    // A new record read from the file as it is now.
    UserData* reload() {
        // Destroying the instance is what forces a new read. It does not save: gold added since
        // the last save is lost, which the interrupted save test counts on. A pointer fetched
        // earlier must not be used after this call.
        UserData::destroyInstance();
        return UserData::getInstance();
    }
    UserData* loadFrom(const std::string& text) {
        writeFile(savePath(), text);
        return reload();
    }
    // Parses the file without UserData, so a test can see what was written apart from how it would
    // be read back. A file that does not parse marks the test as failed but does not stop it.
    ValueMap fileMap() const {
        bool ok = false;
        ValueMap m = engine::FileUtils::parseValueMap(readFile(savePath()), &ok);
        EXPECT_TRUE(ok) << "the save file does not parse";
        return m;
    }

    // A member, so it is built before SetUp and destroyed after TearDown; both can use the data
    // folder and the engine.
    engine::testing::Harness h;
    std::vector<std::string> events;
};

// --- the file ---------------------------------------------------------------------------------

TEST_F(UserDataTest, FirstRunWritesEveryKeyWithTheDefaults) {
    // Making the instance is enough to write the file; saveData is not called here.
    UserData* u = UserData::getInstance();
    ASSERT_TRUE(fs::exists(savePath()));
    std::string text = readFile(savePath());
    // A search from the end that may start no later than position 0 finds the text only at the
    // very beginning, so nothing may stand before the XML declaration.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << text;
    EXPECT_NE(text.find("<!DOCTYPE plist"), std::string::npos);

    ValueMap m = fileMap();
    // The exact count makes a new key fail here until its default is added to the checks below.
    EXPECT_EQ(m.size(), 9u);
    EXPECT_EQ(m["ap"], Value(5));
    EXPECT_EQ(m["ap_time"], Value(T0));
    EXPECT_EQ(m["ap_max"], Value(5));
    EXPECT_EQ(m["ap_infinite"], Value(false));
    EXPECT_EQ(m["mapStar"], Value(""));
    EXPECT_EQ(m["props"].asValueVector(), engine::ValueVector(Sys::getInstance()->getMaxPropsId(), Value(0)));
    EXPECT_EQ(m["gold"], Value(0));
    EXPECT_EQ(m["unlockMapId"], Value(0));
    EXPECT_EQ(m["openMapId"], Value(0));
    EXPECT_EQ(u->getNextMapId(), 1);
    EXPECT_EQ(u->getFilePath(), savePath());
}

TEST_F(UserDataTest, SavedRecordReadsBackTheSame) {
    UserData* u = UserData::getInstance();
    // The levels must be passed in order, since a result that would leave a gap is refused. Stars
    // 3, 1 and 2 give the text "312", the sum 6 and the next level 4.
    u->setMapStar(1, 3);
    u->setMapStar(2, 1);
    u->setMapStar(3, 2);
    u->addGold(250);
    u->addProps(2, 3);
    u->addProps(6, 1);
    u->setUnlockMapId(16);
    u->setOpenMapId(4);
    WallClock::advance(77);
    // The three first passes have raised the hearts from 5 to 8, so this spend starts at or above
    // the capacity of 5 and sets the reference time to T0 + 77, leaving 6 hearts.
    u->subAP(2); // from a full stock: the clock restarts now
    ASSERT_TRUE(u->saveData());
    ValueMap before = u->toValueMap();

    UserData* back = reload();
    EXPECT_EQ(back->toValueMap(), before);
    EXPECT_EQ(starsOf(*back), "312");
    EXPECT_EQ(back->getStars(), 6);
    EXPECT_EQ(back->getNextMapId(), 4);
    EXPECT_EQ(back->getOldNextMapId(), 4) << "the snapshot is taken after loading";
    EXPECT_EQ(back->getAP(), 5 + 3 - 2) << "a heart per first pass, two spent";
    EXPECT_EQ(back->getApTime(), T0 + 77);
    EXPECT_EQ(propsOf(*back), (std::vector<int>{0, 3, 0, 0, 0, 1}));
}

TEST_F(UserDataTest, HandWrittenFileWithKeysInAnotherOrder) {
    // Unlike a save of the game, this text has no DOCTYPE, has spaces and line breaks between
    // elements, and has three props instead of six. The loader must find keys by name and fill the
    // missing props with 0.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n  <dict>\n"
                       "    <key>openMapId</key>   <integer>9</integer>\n"
                       "    <key>props</key> <array> <integer>4</integer>\n<integer>0</integer>"
                       "<integer>2</integer> </array>\n"
                       "    <key>mapStar</key><string>33123</string>\n"
                       "    <key>gold</key><integer>1200</integer>\n"
                       "    <key>ap_infinite</key><true/>\n"
                       "    <key>unlockMapId</key><integer>31</integer>\n"
                       "    <key>ap_time</key><integer>1699999000</integer>\n"
                       "    <key>ap_max</key><integer>7</integer>\n"
                       "    <key>ap</key><integer>2</integer>\n"
                       "  </dict>\n</plist>\n";
    UserData* u = loadFrom(text);
    EXPECT_EQ(u->getAP(), 2);
    EXPECT_EQ(u->getMaxAP(), 7);
    EXPECT_EQ(u->getApTime(), 1699999000);
    EXPECT_TRUE(u->isApInfinite());
    EXPECT_EQ(starsOf(*u), "33123");
    EXPECT_EQ(u->getOldMapStar(5), 3);
    EXPECT_EQ(propsOf(*u), (std::vector<int>{4, 0, 2, 0, 0, 0}));
    EXPECT_EQ(u->getGold(), 1200);
    EXPECT_EQ(u->getUnlockMapId(), 31);
    EXPECT_EQ(u->getOpenMapId(), 9);
    EXPECT_EQ(readFile(savePath()), text) << "loading a readable file does not rewrite it";
}

// Files that parse follow the key rules; files that do not are kept beside and play restarts from
// a fresh record. Never a crash, never a lost readable file.
TEST_F(UserDataTest, BadSaveFiles) {
    // A valid save that the cut-off case halves, so the only thing wrong with that text is the
    // missing end.
    std::string good = plist(hearts(3, 5, T0 - 100) + "<key>mapStar</key><string>21</string>");
    // With broken set, the expected values are those of a fresh record, whatever the text held.
    // Without it they follow from the key rules, and a key that the text leaves out gives its
    // default.
    struct Case {
        const char* why;
        std::string text;
        bool broken;         // kept as user.xml.broken, fresh record
        int ap, maxAP, gold; // expected when parsed
        std::string stars;
        std::vector<int> props;
        const char* logs = nullptr; // a repair the log must name
    };
    const std::vector<int> none(6, 0);
    // Some values traced: "7abc" gives 7 hearts, while "x5" has no leading digit, so the capacity
    // falls back to 5. The real 99.7 gives 99 gold and a true flag gives 1 heart. In the star text
    // "3947" the 9, 4 and 7 are above 3, so three levels are repaired and "3333" remains; "31x2"
    // keeps its place for the letter and reads "3102". Cases without an ap entry expect 5 hearts
    // because a missing count is read as the capacity.
    const Case cases[] = {
        {"garbage bytes", std::string("\x01\x02garbage\xff{", 12), true, 5, 5, 0, "", none},
        {"an empty file", "", true, 5, 5, 0, "", none},
        {"a save cut off mid-write", good.substr(0, good.size() / 2), true, 5, 5, 0, "", none},
        {"a property list whose top is an array", "<plist version=\"1.0\"><array/></plist>", true, 5, 5, 0,
         "", none},
        {"an element a property list does not have", plist("<key>ap</key><number>3</number>"), true, 5, 5, 0,
         "", none},
        {"a huge file", plist(std::string(UserData::kMaxFileBytes + 10, ' ') + intKey("ap", 3)), true, 5, 5,
         0, "", none},
        {"numbers as text: leading digits count",
         plist("<key>ap</key><string>7abc</string><key>ap_max</key><string>x5</string>"
               "<key>gold</key><string>  12</string>"),
         false, 7, 5, 0, "", none, "\"ap_max\" is missing, below 1 or not a number; read as 5"},
        {"a flag where a number goes", plist("<key>ap</key><true/><key>gold</key><real>99.7</real>"), false,
         1, 5, 99, "", none},
        {"negative counts are repaired",
         plist(intKey("ap", -3) + intKey("ap_max", -1) + intKey("gold", -50) +
               "<key>props</key><array><integer>-2</integer><integer>4</integer></array>"),
         false,
         0,
         5,
         0,
         "",
         {0, 4, 0, 0, 0, 0}},
        {"a star text with letters gives 0 stars for the letter",
         plist("<key>mapStar</key><string>31x2</string>"), false, 5, 5, 0, "3102", none},
        {"stars as a number read digit by digit", plist("<key>mapStar</key><integer>213</integer>"), false, 5,
         5, 0, "213", none},
        {"star digits above 3 are read as 3", plist("<key>mapStar</key><string>3947</string>"), false, 5, 5,
         0, "3333", none, "\"mapStar\" gives 3 level(s) more than 3 stars; read as 3"},
        {"a star text longer than the levels keeps the 90 that exist",
         plist("<key>mapStar</key><string>" + std::string(95, '1') + "</string>"), false, 5, 5, 0,
         std::string(90, '1'), none, "\"mapStar\" holds 95 levels, only 90 exist"},
        {"props that are not an array", plist("<key>props</key><string>1,2,3</string>"), false, 5, 5, 0, "",
         none},
        {"props shorter than the table",
         plist("<key>props</key><array><integer>1</integer><integer>2</integer></array>"),
         false,
         5,
         5,
         0,
         "",
         {1, 2, 0, 0, 0, 0}},
        {"props longer than the table",
         plist("<key>props</key><array>"
               "<integer>1</integer><integer>2</integer><integer>3</integer><integer>4</integer>"
               "<integer>5</integer><integer>6</integer><integer>7</integer><integer>8</integer>"
               "</array>"),
         false,
         5,
         5,
         0,
         "",
         {1, 2, 3, 4, 5, 6}},
        {"an empty dictionary: every key missing, the hearts full", plist(""), false, 5, 5, 0, "", none,
         "\"ap\" is missing; read as the capacity, 5"},
        {"a number too big for an int", plist(intKey("gold", 99999999999LL)), false, 5, 5, 2147483647, "",
         none},
        {"numbers as text of any length saturate at the field's limit",
         plist("<key>gold</key><string>99999999999999999999</string>"
               "<key>ap</key><string>9223372036854775808123</string>"),
         false, 2147483647, 5, 2147483647, "", none},
        // A capacity of 0 never refilled a heart: the player could never start a level again.
        {"a capacity of 0 is repaired, a missing heart count is the capacity", plist(intKey("ap_max", 0)),
         false, 5, 5, 0, "", none, "\"ap_max\" is missing, below 1 or not a number; read as 5"},
        {"a capacity that is not a number", plist(intKey("ap", 2) + "<key>ap_max</key><array/>"), false, 2, 5,
         0, "", none, "\"ap_max\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A file kept by the case before would hide that this one kept nothing, and would fail the
        // cases that expect no such file.
        fs::remove(brokenPath());
        g_log.clear();
        UserData* u = loadFrom(c.text);
        if (c.broken) {
            EXPECT_EQ(readFile(brokenPath()), c.text) << "the unreadable file is kept beside, byte for byte";
            EXPECT_TRUE(logHas("user.xml.broken")) << "the log says where it went";
            EXPECT_EQ(fileMap()["ap"], Value(5)) << "a fresh, readable save replaces it";
            EXPECT_EQ(u->getApTime(), T0);
        } else {
            EXPECT_FALSE(fs::exists(brokenPath()));
            // This holds for repaired values as well: the repair lives in memory and reaches the
            // file with the next save.
            EXPECT_EQ(readFile(savePath()), c.text) << "a readable file is not rewritten by loading";
        }
        EXPECT_EQ(u->getAP(), c.ap);
        EXPECT_EQ(u->getMaxAP(), c.maxAP);
        EXPECT_EQ(u->getGold(), c.gold);
        EXPECT_EQ(starsOf(*u), c.stars);
        EXPECT_EQ(propsOf(*u), c.props);
        if (c.logs) {
            EXPECT_TRUE(logHas(c.logs, "user.xml")) << "the log names the file and the repair";
        }
    }
}

TEST_F(UserDataTest, FlagsAndRefillTimeFollowTheirReadingRules) {
    // A number counts as true unless it is 0. A text counts as true unless it is "0" or "false",
    // so "yes" turns infinite hearts on.
    struct Case {
        const char* why;
        std::string value; // the ap_infinite element
        bool infinite;
    };
    const Case cases[] = {
        {"false element", "<false/>", false},
        {"true element", "<true/>", true},
        {"the number 0", "<integer>0</integer>", false},
        {"another number", "<integer>2</integer>", true},
        {"the text 0", "<string>0</string>", false},
        {"the text false", "<string>false</string>", false},
        {"other text", "<string>yes</string>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(loadFrom(plist("<key>ap_infinite</key>" + c.value))->isApInfinite(), c.infinite);
    }
    // ap_time is taken only when positive; otherwise the construction time stays.
    EXPECT_EQ(loadFrom(plist(intKey("ap_time", 0)))->getApTime(), T0);
    EXPECT_EQ(loadFrom(plist(intKey("ap_time", -40)))->getApTime(), T0);
    EXPECT_EQ(loadFrom(plist(intKey("ap_time", 12345)))->getApTime(), 12345);
}

TEST_F(UserDataTest, TheNewestBrokenFileIsKept) {
    // The first load moves its text aside and leaves a fresh save, which the second load
    // overwrites with new broken text. A plain file under the .broken name is replaced; the
    // numbered names are for when that name cannot be taken.
    loadFrom("first broken");
    loadFrom("second broken");
    EXPECT_EQ(readFile(brokenPath()), "second broken");
}

// The save cannot be written: logged, false, and the record in memory goes on. (CI runs as
// root, where a read-only folder is still writable, so the failures are made with paths.)
TEST_F(UserDataTest, FailedSaveIsLoggedAndPlayGoesOn) {
    struct Case {
        const char* why;
        // A plain function pointer, so the lambdas can capture nothing and get the data folder as
        // an argument.
        void (*prepare)(const std::string& dataDir);
    };
    const Case cases[] = {
        {"the data folder is a file",
         [](const std::string& dir) {
             writeFile(dir + "not-a-folder", "x");
             engine::FileUtils::getInstance()->setWritablePath(dir + "not-a-folder/");
         }},
        {"user.xml is a folder",
         [](const std::string& dir) { fs::create_directories(dir + "user.xml/inner"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The instance goes before the path changes, so the next one is made with the new path.
        // The first case points the engine at a path below a plain file, which has to be undone,
        // and user.xml may be a folder, hence remove_all.
        UserData::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(h.dataDir());
        fs::remove_all(savePath());
        c.prepare(h.dataDir());
        g_log.clear();
        UserData* u = UserData::getInstance();
        EXPECT_EQ(u->getAP(), 5) << "the defaults stand in for the file";
        u->addGold(40);
        EXPECT_FALSE(u->saveData());
        // Both pieces in one line: the message must name the file that could not be written. The
        // path comes from the record, because the first case moved it away from savePath().
        EXPECT_TRUE(logHas(u->getFilePath(), "save failed"));
        EXPECT_EQ(u->getGold(), 40);
        EXPECT_TRUE(u->subGold(15));
        EXPECT_EQ(u->getGold(), 25);
    }
    // The last case made this folder. With inner in it the folder is not empty, so it would take a
    // deliberate recursive removal to get rid of it.
    EXPECT_TRUE(fs::is_directory(savePath() + "/inner")) << "a folder in the way is never removed";
}

// A save interrupted after the temporary file is written and before it replaces the save (the
// moment a crash can hit) leaves the old file; the next save and load work.
TEST_F(UserDataTest, SaveInterruptedBeforeTheRenameLeavesTheOldFile) {
    UserData* u = UserData::getInstance();
    // Each round begins with i - 1 gold in memory and on disk. The failed save leaves i - 1 in the
    // file, the reload drops the unsaved coin, and the second try saves i. Repeating it shows that
    // what one interrupted save leaves behind does not hinder the next.
    for (int i = 1; i <= 20; ++i) {
        u->addGold(1);
        std::string before = readFile(savePath());
        engine::platform::setAtomicWriteCrashBeforeRename(true);
        EXPECT_FALSE(u->saveData());
        engine::platform::setAtomicWriteCrashBeforeRename(false);
        ASSERT_EQ(readFile(savePath()), before) << "save " << i;
        EXPECT_EQ(reload()->getGold(), i - 1) << "the old record loads";
        // reload() has replaced the instance, so the old pointer is no longer valid and has to be
        // fetched again.
        u = UserData::getInstance();
        u->addGold(1);
        ASSERT_TRUE(u->saveData());
        EXPECT_EQ(reload()->getGold(), i);
        u = UserData::getInstance();
    }
    EXPECT_FALSE(fs::exists(brokenPath()));
}

// An unreadable save that cannot go to user.xml.broken (here a folder of that name stands in
// the way; any failed rename does the same) goes to the next free numbered name; when no name
// takes it, it is never written over.
TEST_F(UserDataTest, AnUnreadableSaveThatCannotBeKeptIsNeverWrittenOver) {
    // Sixty characters end inside the DOCTYPE line, before any key, so nothing of the record can
    // be read from it.
    const std::string truncated = plist(hearts(2, 5, T0)).substr(0, 60);
    struct Case {
        const char* why;
        int blockedNames;     // user.xml.broken, .broken.1, ... made folders first
        const char* keptName; // where the bytes go; "" = nowhere, the save stays
    };
    // The names are tried in order. With 4 blocked, user.xml.broken and .1 to .3 are folders and
    // the bytes go to .4. With kMaxBrokenNumber blocked just .9 is left, and one more leaves no
    // name at all.
    const Case cases[] = {
        {"the usual name is free", 0, "user.xml.broken"},
        {"a folder named user.xml.broken", 1, "user.xml.broken.1"},
        {"the first names taken by folders", 4, "user.xml.broken.4"},
        {"every name but the last taken", UserData::kMaxBrokenNumber, "user.xml.broken.9"},
        {"no name can take it", UserData::kMaxBrokenNumber + 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserData::destroyInstance();
        // Folders and kept files of the case before would shift the name that is free, so the data
        // folder is emptied completely.
        for (const auto& e : fs::directory_iterator(h.dataDir()))
            fs::remove_all(e.path());
        // Number 0 stands for the plain name without a suffix. The folder inside keeps each
        // blocker from being empty, so a simple remove cannot clear the way.
        for (int n = 0; n < c.blockedNames; ++n)
            fs::create_directories(brokenPath() + (n ? "." + std::to_string(n) : "") + "/inner");
        g_log.clear();
        UserData* u = loadFrom(truncated);
        EXPECT_EQ(u->getAP(), 5) << "play goes on from a fresh record";
        u->addGold(10);
        if (*c.keptName) {
            EXPECT_EQ(readFile(h.dataDir() + c.keptName), truncated) << "kept byte for byte";
            EXPECT_TRUE(logHas(std::string("kept as ") + h.dataDir() + c.keptName));
            EXPECT_TRUE(u->saveData()) << "the fresh record is saved in its place";
            EXPECT_EQ(fileMap()["gold"], Value(10));
        } else {
            EXPECT_TRUE(logHas("nor kept aside"));
            // The record still works in memory, but saving is switched off for it, as user.xml
            // holds the only copy of the player's bytes.
            EXPECT_TRUE(u->isSaveBlocked());
            EXPECT_FALSE(u->saveData()) << "a save at quit must not replace the player's bytes";
            EXPECT_TRUE(logHas("not saved"));
            // Destroying the instance must not write either, so the file is compared after it is
            // gone.
            UserData::destroyInstance();
            EXPECT_EQ(readFile(savePath()), truncated) << "the original bytes are untouched";
        }
        for (int n = 0; n < c.blockedNames; ++n)
            EXPECT_TRUE(fs::is_directory(brokenPath() + (n ? "." + std::to_string(n) : "") + "/inner"))
                << "a folder in the way is never removed";
    }
}

// Values a hand-edited or corrupted save may hold at the very end of their range: loading,
// ticking, spending, earning and saving stay defined and give sensible results.
TEST_F(UserDataTest, ExtremeValuesInTheSaveStayInRange) {
    struct Case {
        const char* why;
        std::string entries;
        int64_t apTimeAfterLoad;
    };
    // No hearts out of 5, so the refill clock is running in each case and the reference time
    // decides when the first heart comes.
    const std::string fullRest = intKey("ap", 0) + intKey("ap_max", 5);
    // A time out of reach is replaced by the time of loading, since otherwise no heart would fall
    // due for ages. Two hours ahead is kept, and the first heart then comes at T0 + 7200 + 1800.
    const Case cases[] = {
        {"ap_time at the int64 limit", fullRest + intKey("ap_time", INT64_MAX), T0},
        {"an over-long ap_time", fullRest + "<key>ap_time</key><integer>99999999999999999999999</integer>",
         T0},
        {"ap_time as a huge real", fullRest + "<key>ap_time</key><real>1e308</real>", T0},
        {"ap_time a few hours ahead (a clock set back) is kept", fullRest + intKey("ap_time", T0 + 7200),
         T0 + 7200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WallClock::setFixed(T0);
        UserData* u = loadFrom(plist(c.entries));
        EXPECT_EQ(u->getApTime(), c.apTimeAfterLoad);
        // Exactly one refill period after the reference time, so one heart is due and the
        // reference moves on to this very second, which the saved file must show.
        WallClock::setFixed(c.apTimeAfterLoad + 1800);
        u->timer(1.0f);
        EXPECT_EQ(u->getAP(), 1) << "the refill goes on from there";
        ASSERT_TRUE(u->saveData());
        EXPECT_EQ(fileMap()["ap_time"], Value(c.apTimeAfterLoad + 1800)) << "a sane time is saved";
    }

    // A huge capacity, long unpaid: one step pays what is due, no more, no hang.
    WallClock::setFixed(T0);
    // From second 1 to T0 there are 1699999999 seconds, or 944444 whole periods of 1800 with 799
    // seconds over. The tick pays 944444 hearts and moves the reference to 1699999201, so the 799
    // seconds count towards the next heart.
    UserData* u = loadFrom(plist(intKey("ap", 0) + intKey("ap_max", INT32_MAX) + intKey("ap_time", 1)));
    u->timer(1.0f);
    EXPECT_EQ(u->getAP(), (T0 - 1) / 1800);
    EXPECT_EQ(u->getApTime(), 1 + (T0 - 1) / 1800 * 1800);

    // Counts at the int limit saturate when more is added.
    u = loadFrom(plist(intKey("ap", INT32_MAX) + intKey("ap_max", 5) + intKey("gold", 99999999999LL) +
                       "<key>props</key><array><integer>2147483647</integer></array>"));
    u->setMapStar(1, 3); // a first pass gives a heart
    u->addGold(500);
    u->addProps(1, 4);
    EXPECT_EQ(u->getAP(), INT32_MAX);
    EXPECT_EQ(u->getGold(), INT32_MAX);
    EXPECT_EQ(u->getPropsCnt(1), INT32_MAX);
}

// A save reached through a symbolic link (a data folder kept elsewhere) is written to the link's
// target; the link stays a link.
TEST_F(UserDataTest, ASaveThatIsASymbolicLinkKeepsTheLink) {
    const std::string elsewhere = h.dataDir() + "elsewhere/";
    fs::create_directories(elsewhere);
    writeFile(elsewhere + "real.xml", plist(hearts(3, 5, T0)));
    // The target is relative to the folder of the link. A temporary file renamed onto user.xml
    // itself would put a plain file in place of the link, so the save has to follow the link
    // first.
    fs::create_symlink("elsewhere/real.xml", savePath());
    UserData* u = reload();
    EXPECT_EQ(u->getAP(), 3);
    u->addGold(77);
    ASSERT_TRUE(u->saveData());
    EXPECT_TRUE(fs::is_symlink(savePath()));
    EXPECT_EQ(fs::read_symlink(savePath()), "elsewhere/real.xml");
    EXPECT_EQ(reload()->getGold(), 77);
    // Read from the target directly: the reload above would also succeed if the link had been
    // replaced by a file.
    EXPECT_NE(readFile(elsewhere + "real.xml").find("<integer>77</integer>"), std::string::npos);
    EXPECT_FALSE(fs::exists(h.dataDir() + "user.xml.tmp"));
}

#ifdef MERRYDEN_HAVE_FORK
// A writer process saving in a loop is killed at varying moments; the file is always a whole
// save, old or new. The child reports each save start on a pipe, so the kill lands mid-save
// without any timed wait.
TEST_F(UserDataTest, KilledWriterNeverLeavesABrokenFile) {
    // Leaves a whole save on disk before the first kill, with gold and unlockMapId both 0 and so
    // already equal.
    UserData::getInstance()->saveData();
    for (int round = 0; round < 12; ++round) {
        int pipeFd[2];
        ASSERT_EQ(pipe(pipeFd), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child never leaves this block: it loops until it is killed or the pipe fails. _exit
        // ends it without running the exit handlers and buffers copied from the test process.
        if (pid == 0) {
            close(pipeFd[0]);
            UserData* u = UserData::getInstance();
            for (;;) {
                u->addGold(1);
                u->setUnlockMapId(u->getGold()); // two fields that a whole save keeps equal
                char c = 1;
                // The byte goes out before the save, so reading byte n tells the parent that the n
                // - 1 saves before it have finished and that save n is about to start.
                if (write(pipeFd[1], &c, 1) != 1) _exit(0);
                u->saveData();
            }
        }
        // With the parent's writing end closed, a child that dies early makes the read below
        // return 0 and fail the assertion, where it would otherwise wait forever.
        close(pipeFd[1]);
        const int goldBefore = UserData::getInstance()->getGold();
        // Gives 1, 8, 2, 9, 3 and so on; no number repeats within the 12 rounds, as 7 and 13 share
        // no factor.
        int saves = 1 + (round * 7) % 13; // let a different number of saves start each round
        for (int i = 0; i < saves; ++i) {
            char c;
            ASSERT_EQ(read(pipeFd[0], &c, 1), 1);
        }
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing writes to the file while it is read
        // below, and no dead process is left behind.
        waitpid(pid, &status, 0);
        close(pipeFd[0]);

        bool ok = false;
        ValueMap m = engine::FileUtils::parseValueMap(readFile(savePath()), &ok);
        ASSERT_TRUE(ok) << "round " << round << ": the save is broken";
        EXPECT_EQ(m.size(), 9u);
        EXPECT_EQ(m["gold"], m["unlockMapId"]) << "one whole save, not a mix";
        // Each save adds one coin. Of the saves reported, the last may have been cut short, so at
        // least one fewer than that must be in the file.
        EXPECT_GE(m["gold"].asInt(), goldBefore + saves - 1) << "the saves before the kill are on disk";
        reload(); // the next child starts from what is on disk
    }
}
#endif

// --- hearts -----------------------------------------------------------------------------------

// The refill step over (hearts, capacity, reference time, now).
TEST_F(UserDataTest, RefillClock) {
    // Far enough back that the times in the table, up to T + 18000, lie before T0. Every case
    // loads at T0, so its reference time is in the past and is taken as it stands.
    const int64_t T = T0 - 20000;
    struct Case {
        const char* why;
        int ap, maxAP;
        int64_t now;
        // Seconds until the next heart: 0 at the very second it falls due, and -1 when it is
        // overdue, when the hearts are full or when they are infinite.
        int nextBefore; // getNextAddApTime before the tick
        int apAfter;
        int64_t apTimeAfter;
        const char* event; // "" = none
        bool infinite = false;
    };
    // For the phase, take T + 5399 with 2 hearts: 5399 / 1800 gives 2 hearts, and the reference
    // moves to T + 3600, not to now, so the remaining 1799 seconds are not lost. For the cap, ten
    // periods with room for 5 pay 5, and the reference stops at T + 9000.
    const Case cases[] = {
        {"one second before the heart is due", 3, 5, T + 1799, 1, 3, T, ""},
        {"the heart falls due", 3, 5, T + 1800, 0, 4, T + 1800, "DC_AP 1"},
        {"overdue: the due time passed, the tick has not run", 3, 5, T + 1801, -1, 4, T + 1800, "DC_AP 1"},
        {"two hours ten minutes away pays four in one event", 1, 5, T + 4 * 1800 + 600, -1, 5, T + 4 * 1800,
         "DC_AP 4"},
        {"catching up stops at the capacity, clock at the last grant", 0, 5, T + 10 * 1800, -1, 5,
         T + 5 * 1800, "DC_AP 5"},
        {"two hearts due, phase kept", 2, 5, T + 2 * 1800 + 1799, -1, 4, T + 2 * 1800, "DC_AP 2"},
        {"full: nothing", 5, 5, T + 9000, -1, 5, T, ""},
        {"above the capacity: nothing", 7, 5, T + 9000, -1, 7, T, ""},
        {"a save's capacity of 0 is read as 5: the hearts refill", 0, 0, T + 9000, -1, 5, T + 5 * 1800,
         "DC_AP 5"},
        {"infinite hearts", 1, 5, T + 9000, -1, 1, T, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        WallClock::setFixed(T0);
        UserData* u = loadFrom(plist(hearts(c.ap, c.maxAP, T, c.infinite)));
        events.clear();
        // The load at T0 was long past the due time and yet pays nothing; hearts come from timer
        // alone. That is why the clock can be set back to the case's moment here and the first
        // case still finds 3 hearts.
        WallClock::setFixed(c.now);
        EXPECT_EQ(u->getNextAddApTime(), c.nextBefore);
        u->timer(1.0f);
        EXPECT_EQ(u->getAP(), c.apAfter);
        EXPECT_EQ(u->getApTime(), c.apTimeAfter);
        EXPECT_EQ(events, *c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});
        u->timer(1.0f);
        EXPECT_EQ(u->getAP(), c.apAfter) << "a second tick at the same time adds nothing";
    }
}

TEST_F(UserDataTest, SpendingHeartsAndTheClock) {
    UserData* u = UserData::getInstance();
    // Later than the start of the record, so a restarted clock can be told from the one set at T0.
    const int64_t S = T0 + 500;
    WallClock::setFixed(S);
    EXPECT_EQ(u->subAP(1), 1);
    EXPECT_EQ(u->getAP(), 4);
    EXPECT_EQ(u->getApTime(), S) << "a spend from a full stock restarts the clock";
    EXPECT_EQ(u->getNextAddApTime(), 1800);
    WallClock::setFixed(S + 1000);
    EXPECT_EQ(u->subAP(1), 1);
    EXPECT_EQ(u->getApTime(), S) << "a spend below the capacity leaves the running clock";
    // Due since the first spend at S, not since the second one at S + 1000. The timer is not
    // called, so no heart is paid and the count stays at 3.
    WallClock::setFixed(S + 1800);
    EXPECT_EQ(u->getNextAddApTime(), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"DC_AP -1", "DC_AP -1"}));

    events.clear();
    // All or nothing: with 3 hearts a spend of 4 takes none, returns 0 and sends no event.
    EXPECT_EQ(u->subAP(4), 0) << "more than owned";
    EXPECT_EQ(u->getAP(), 3);
    EXPECT_TRUE(events.empty());

    u = loadFrom(plist(hearts(0, 5, T0)));
    events.clear();
    EXPECT_EQ(u->subAP(1), 0);
    EXPECT_TRUE(events.empty());

    u = loadFrom(plist(hearts(2, 5, T0, true)));
    events.clear();
    // The spend reports success, yet neither it nor the gift below changes the 2 hearts, so no
    // event is sent and no refill is due.
    EXPECT_EQ(u->subAP(1), 1) << "infinite hearts always pay";
    u->addAP(3);
    EXPECT_EQ(u->getAP(), 2);
    EXPECT_EQ(u->getNextAddApTime(), -1);
    EXPECT_TRUE(events.empty());
}

TEST_F(UserDataTest, LevelResults) {
    UserData* u = UserData::getInstance();
    u->setMapStar(1, 2);
    EXPECT_EQ(u->getAP(), 6) << "a first pass gives a heart, even above the capacity";
    u->setMapStar(1, 3);
    EXPECT_EQ(u->getMapStar(1), 3) << "a better result is stored";
    // A worse result must not replace the 3 stars, and an equal one changes nothing.
    u->setMapStar(1, 1);
    u->setMapStar(1, 3);
    EXPECT_EQ(u->getMapStar(1), 3);
    EXPECT_EQ(u->getAP(), 6) << "replays give no heart";
    u->setMapStar(2, 0);
    EXPECT_EQ(u->getNextMapId(), 2) << "a failed level leaves no entry";
    // Calls that would leave a gap or write outside the list are refused.
    u->setMapStar(3, 3); // the level after the next one: never played
    u->setMapStar(5, 3);
    u->setMapStar(0, 3);
    u->setMapStar(-2, 3);
    u->setMapStar(2, 12); // two digits would corrupt the star text
    u->setMapStar(2, 4);  // no level gives four stars
    EXPECT_EQ(starsOf(*u), "3");
    EXPECT_EQ(u->getMapStar(0), 0);
    EXPECT_EQ(u->getMapStar(2), 0);
    EXPECT_EQ(events, (std::vector<std::string>{"DC_AP 1"}));

    // The snapshot holds level 1 alone, so its next level stays 2 with 0 stars there, while the
    // live record goes on to 3 + 1 = 4 stars.
    u->setOldMapStar();
    u->setMapStar(2, 1);
    EXPECT_EQ(u->getOldNextMapId(), 2) << "the snapshot moves only when asked";
    EXPECT_EQ(u->getOldMapStar(2), 0);
    EXPECT_EQ(u->getStars(), 4);
}

TEST_F(UserDataTest, GoldPropsAndMarks) {
    UserData* u = UserData::getInstance();
    u->addGold(300);
    EXPECT_EQ(u->subGold(120), 1);
    EXPECT_EQ(u->subGold(500), 0);
    u->addProps(3, 5);
    // Ids run from 1 to 6, so 0 and 7 lie just outside on either side and are ignored without an
    // event.
    u->addProps(0, 5);
    u->addProps(7, 5);
    EXPECT_EQ(u->subProps(3, 2), 1);
    // Only 3 are left after spending 2 of 5, so asking for 9 is refused as a whole, and so is an
    // id that does not exist.
    EXPECT_EQ(u->subProps(3, 9), 0);
    EXPECT_EQ(u->subProps(9, 1), 0);
    EXPECT_EQ(u->getPropsCnt(3), 3);
    EXPECT_EQ(u->getPropsCnt(0), 0);
    EXPECT_EQ(u->getPropsCnt(7), 0);
    EXPECT_EQ(u->getGold(), 180);
    // Events carry the signed change; prop events the count, spending props sends none.
    EXPECT_EQ(events, (std::vector<std::string>{"DC_Gold 300", "DC_Gold -120", "DC_Props 5"}));

    u->setOpenMapId(8);
    u->setOpenMapId(3);
    EXPECT_EQ(u->getOpenMapId(), 8) << "the mark only rises";
    u->setUnlockMapId(31);
    u->setUnlockMapId(16);
    EXPECT_EQ(u->getUnlockMapId(), 16) << "a plain write";
}

} // namespace
