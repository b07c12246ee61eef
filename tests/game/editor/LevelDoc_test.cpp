// The editor's level document: edits, undo and redo, and saving as source plus level file.
#include "editor/LevelDoc.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "data/SysMapGrid.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string shippedSource(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d.txt", level);
    return readText(fs::path(MERRYDEN_SOURCE_ASSETS) / ".." / "levels" / name);
}

LevelDoc openLevel(int level) {
    LevelDoc doc;
    std::vector<std::string> errors;
    EXPECT_TRUE(doc.openSource(shippedSource(level), errors)) << level;
    return doc;
}

int cellWord(const LevelDoc& d, int cell) {
    return d.words()[static_cast<size_t>(19 + cell)];
}

SysMapGrid cellOf(const LevelDoc& d, int cell) {
    SysMapGrid g;
    g.decode(static_cast<unsigned>(cellWord(d, cell)));
    return g;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);)
        out.push_back(s);
    return out;
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("merryden-editor-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

} // namespace

TEST(LevelDoc, AnUntouchedLevelSavesAsItsOwnText) {
    // Comments, titles, spacing and the order of lines all survive an open and a save.
    for (int level : {1, 16, 27, 45, 90}) {
        SCOPED_TRACE(level);
        LevelDoc doc = openLevel(level);
        EXPECT_EQ(doc.source(), shippedSource(level));
    }
}

TEST(LevelDoc, EditSaveCompileLoadEqualsTheLevelTool) {
    struct Case {
        const char* why;
        int level;
        std::function<void(LevelDoc&)> edit;
        int changedLines; ///< lines of the source that differ after the save (-1: not counted)
    };
    const Case cases[] = {
        {"one piece in a layer row", 16, [](LevelDoc& d) { d.paint(50, EditorTool::Piece, 3); }, 1},
        {"a limit in the header", 27, [](LevelDoc& d) { d.setHeaderWord(5, 30); }, 1},
        {"a portal removed among nine", 16, [](LevelDoc& d) { d.setPortal(27, 127); }, -1},
        {"a layer the source did not have", 16, [](LevelDoc& d) { d.paint(60, EditorTool::Shells, 2); }, -1},
        {"a new title", 27, [](LevelDoc& d) { d.setTitle("Long Walk"); }, 1},
        {"collect targets", 21, [](LevelDoc& d) { d.setTarget(1, 3, 25), d.setTarget(2, 9, 4); }, 1},
        {"a colour weight", 21, [](LevelDoc& d) { d.setColourWeight(6, 10); }, 1},
        {"a random power changed and one added", 21,
         [](LevelDoc& d) { d.setRandomPower(0, 15, 40), d.setRandomPower(1, 9, 20); }, 1},
        {"random powers where the source had none", 4, [](LevelDoc& d) { d.setRandomPower(0, 7, 10); }, -1},
        {"the goal changed from walkers to collect", 27, [](LevelDoc& d) { d.setGoal(3); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir;
        LevelDoc doc = openLevel(c.level);
        c.edit(doc);
        const fs::path src = dir.path / "level.txt", dat = dir.path / "map.dat";
        LevelSaveResult r = doc.save(src.string(), dat.string());
        ASSERT_TRUE(r.saved) << r.message;
        // What merryden-level compile makes of the saved text is the saved level file.
        LevelWords words{};
        std::vector<std::string> errors;
        ASSERT_TRUE(LevelSource::compile(readText(src), words, errors));
        EXPECT_EQ(words, doc.words());
        const std::string bytes = readText(dat);
        const std::vector<uint8_t> expected = LevelSource::toBytes(words);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
        // Reopened, it is the same level.
        LevelDoc again;
        ASSERT_TRUE(again.openSource(readText(src), errors));
        EXPECT_EQ(again.words(), doc.words());
        EXPECT_EQ(again.title(), doc.title());
        if (c.changedLines >= 0) {
            const std::vector<std::string> before = lines(shippedSource(c.level)),
                                           after = lines(readText(src));
            ASSERT_EQ(before.size(), after.size());
            int diff = 0;
            for (size_t i = 0; i < before.size(); ++i)
                diff += before[i] != after[i];
            EXPECT_EQ(diff, c.changedLines) << readText(src);
        }
    }
}

TEST(LevelDoc, UndoAndRedoWalkBackAndForthOverEveryKindOfEdit) {
    LevelDoc doc = openLevel(27);
    using Edit = std::function<bool(LevelDoc&)>;
    const Edit edits[] = {
        [](LevelDoc& d) { return d.paint(10, EditorTool::Piece, 2); },
        [](LevelDoc& d) { return d.paint(10, EditorTool::Power, 1); },
        [](LevelDoc& d) { return d.paint(11, EditorTool::Blocks, 3); },
        [](LevelDoc& d) { return d.paint(12, EditorTool::Cobweb); },
        [](LevelDoc& d) { return d.paint(13, EditorTool::Volcano); },
        [](LevelDoc& d) { return d.paint(14, EditorTool::Hole); },
        [](LevelDoc& d) { return d.setPortal(20, 70); },
        [](LevelDoc& d) { return d.setHeaderWord(13, 1000); },
        [](LevelDoc& d) { return d.setDifficulty("hard"); },
        // A drag over three cells is one step.
        [](LevelDoc& d) {
            d.beginStroke();
            bool any = false;
            for (int c : {60, 61, 62})
                any = d.paint(c, EditorTool::Shells, 1) || any;
            d.endStroke();
            return any;
        },
        [](LevelDoc& d) { return d.paint(10, EditorTool::Rubber); },
        // The settings: a goal with its targets, the colours' weights, the random powers.
        [](LevelDoc& d) { return d.setGoal(3); },
        [](LevelDoc& d) { return d.setTarget(1, 9, 12); },
        [](LevelDoc& d) { return d.setColourWeight(6, 4); },
        [](LevelDoc& d) { return d.setRandomPower(2, 10, 35); },
    };
    std::vector<LevelWords> states{doc.words()};
    std::vector<std::string> difficulties{doc.difficulty()};
    for (const Edit& e : edits) {
        ASSERT_TRUE(e(doc));
        ASSERT_NE(doc.words() == states.back() && doc.difficulty() == difficulties.back(), true);
        states.push_back(doc.words());
        difficulties.push_back(doc.difficulty());
    }
    for (size_t i = states.size() - 1; i > 0; --i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(doc.undo());
        EXPECT_EQ(doc.words(), states[i - 1]);
        EXPECT_EQ(doc.difficulty(), difficulties[i - 1]);
    }
    EXPECT_FALSE(doc.undo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(doc.redo());
        EXPECT_EQ(doc.words(), states[i]);
    }
    EXPECT_FALSE(doc.redo());
    // A new edit after an undo drops what could be redone.
    doc.undo();
    doc.paint(0, EditorTool::Piece, 4);
    EXPECT_FALSE(doc.canRedo());
    // Painting what is already there is no step.
    EXPECT_FALSE(doc.paint(0, EditorTool::Piece, 4));
}

TEST(LevelDoc, PaintingKeepsTheCellSound) {
    LevelDoc doc;
    // A volcano starts empty; a normal cell painted over it gets its random piece back.
    doc.paint(40, EditorTool::Volcano);
    EXPECT_EQ(cellOf(doc, 40).itemId, SysMapGrid::kItemEmpty);
    doc.paint(40, EditorTool::Cell);
    EXPECT_EQ(cellOf(doc, 40).itemId, 0);
    // A hole takes the portals that led into it with it.
    doc.setPortal(30, 40);
    doc.paint(40, EditorTool::Hole);
    EXPECT_EQ(cellOf(doc, 30).linkValue, SysMapGrid::kNoLink);
    // The rubber clears a cell's contents first, then the cell.
    doc.paint(50, EditorTool::Blocks, 2);
    doc.paint(50, EditorTool::Rubber);
    EXPECT_TRUE(cellOf(doc, 50).isExist);
    EXPECT_EQ(cellOf(doc, 50).blockCnt, 0);
    doc.paint(50, EditorTool::Rubber);
    EXPECT_FALSE(cellOf(doc, 50).isExist);
    // Out of the board, or values no level can hold, change nothing.
    EXPECT_FALSE(doc.paint(81, EditorTool::Cell));
    EXPECT_FALSE(doc.paint(0, EditorTool::Shells, 4));
    EXPECT_FALSE(doc.paint(0, EditorTool::Road, 9));
}

TEST(LevelDoc, SettingsRefuseWhatNoLevelCanHold) {
    LevelDoc doc; // a score goal: no targets
    using Edit = std::function<bool(LevelDoc&)>;
    const struct {
        const char* why;
        Edit edit;
    } cases[] = {
        {"a target on a score goal", [](LevelDoc& d) { return d.setTarget(0, 1, 10); }},
        {"a fourth collect target", [](LevelDoc& d) { return d.setGoal(3), d.setTarget(3, 1, 10); }},
        {"a walker to collect", [](LevelDoc& d) { return d.setGoal(3), d.setTarget(1, 10, 3); }},
        {"a colour for a drop-out target", [](LevelDoc& d) { return d.setGoal(4), d.setTarget(0, 2, 3); }},
        {"a third drop-out target", [](LevelDoc& d) { return d.setGoal(4), d.setTarget(2, 7, 3); }},
        {"ten thousand pieces", [](LevelDoc& d) { return d.setGoal(3), d.setTarget(0, 1, 10000); }},
        {"a seventh colour", [](LevelDoc& d) { return d.setColourWeight(7, 10); }},
        {"a negative weight", [](LevelDoc& d) { return d.setColourWeight(1, -1); }},
        {"a power that means nothing", [](LevelDoc& d) { return d.setRandomPower(0, 13, 10); }},
        {"a chance of a thousand in a thousand", [](LevelDoc& d) { return d.setRandomPower(0, 7, 1000); }},
        {"a fourth random power", [](LevelDoc& d) { return d.setRandomPower(3, 7, 10); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        LevelDoc d = doc;
        EXPECT_FALSE(c.edit(d));
    }
    // A goal's fresh counts are its own, never the old goal's (a score read as a target); on a
    // plain board the score and collect goals pass the check (the others need shells, exits or a
    // road first).
    for (int goal : {3, 1, 5, 3, 4, 3}) {
        doc.setGoal(goal);
        int item = 0, count = 0;
        doc.target(0, item, count);
        if (goal == 3) {
            EXPECT_EQ(item, 1);
            EXPECT_EQ(count, 10);
        }
        if ((goal == 1 || goal == 3) && doc.hasErrors())
            ADD_FAILURE() << goal << ": " << LevelCheck::format(doc.issues().front());
    }
    doc.setGoal(3);
    doc.setTarget(0, 1, 0);
    int item = -1, count = -1;
    doc.target(0, item, count);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(count, 0);
}

TEST(LevelDoc, ABrokenEditShowsItsProblemAndWritesNothing) {
    TempDir dir;
    const fs::path src = dir.path / "level_27.txt", dat = dir.path / "map_27.dat";
    LevelDoc doc = openLevel(27);
    ASSERT_TRUE(doc.save(src.string(), dat.string()).saved);
    const std::string goodSource = readText(src), goodLevel = readText(dat);
    // The road's exit becomes a hole: the road now leads into nothing.
    ASSERT_TRUE(doc.paint(44, EditorTool::Hole));
    ASSERT_TRUE(doc.hasErrors());
    bool named = false;
    for (const LevelIssue& i : doc.issues())
        named = named || (i.error && i.cell == 43);
    EXPECT_TRUE(named) << "the road cell before the hole is named";
    LevelSaveResult r = doc.save(src.string(), dat.string());
    EXPECT_FALSE(r.saved);
    EXPECT_NE(r.message.find("not saved"), std::string::npos) << r.message;
    EXPECT_EQ(readText(src), goodSource);
    EXPECT_EQ(readText(dat), goodLevel);
    // Nor are the files made for a save elsewhere (the browser's downloads).
    std::string text = "untouched";
    std::vector<uint8_t> level;
    EXPECT_FALSE(doc.saveFiles(text, level).saved);
    EXPECT_EQ(text, "untouched");
    EXPECT_TRUE(level.empty());
    // Undone, it saves again, and the files made for elsewhere are those written.
    doc.undo();
    EXPECT_TRUE(doc.saveFiles(text, level).saved);
    EXPECT_TRUE(doc.save(src.string(), dat.string()).saved);
    EXPECT_EQ(text, readText(src));
    EXPECT_EQ(std::string(level.begin(), level.end()), readText(dat));
}

TEST(LevelDoc, ANewLevelIsPlayableAndSaves) {
    TempDir dir;
    LevelDoc doc;
    EXPECT_FALSE(doc.hasErrors());
    for (const LevelIssue& i : doc.issues())
        ADD_FAILURE() << LevelCheck::format(i);
    ASSERT_TRUE(doc.save((dir.path / "l.txt").string(), (dir.path / "m.dat").string()).saved);
    LevelDoc again;
    std::vector<std::string> errors;
    ASSERT_TRUE(again.openSource(readText(dir.path / "l.txt"), errors));
    EXPECT_EQ(again.words(), doc.words());
    EXPECT_EQ(again.title(), "New Level");
}
