/*
 * Holds one level as it is edited and turns it back into source text and level bytes. Edits check
 * their input, call willChange() to record the state before, write the words, then call changed()
 * to rerun the level check. The text last opened or saved and its words stay beside the edited
 * ones as a baseline, so that a save rewrites the source lines whose values differ and keeps the
 * author's layout and comments elsewhere. A source is handed out for saving only after it has
 * compiled back to exactly the words in memory.
 */
#include "editor/LevelDoc.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "data/SysMapGrid.h"
#include "engine/FileUtils.h"

namespace {

// A level is 19 header words followed by 81 cell words, so cell i is word 19 + i: cell 0 is word
// 19 and cell 80 is word 99.
constexpr int kHeaderWords = 19;
constexpr int kCells = 81;
/// Undo steps kept; the oldest go first. A step is a copy of the level (under half a kilobyte).
constexpr size_t kUndoLimit = 1000;

// The header words each source line stands for.
struct KeyRange {
    const char* key;
    // Both ends are inclusive indexes into the header words.
    int first, last;
};
// "header" overlaps the other ranges, so a change to word 5 counts as a change of both a "limit"
// and a "header" line. Word 6 belongs to "header" alone. The order here is also the order in which
// mergedSource() inserts missing lines.
constexpr KeyRange kKeyRanges[] = {{"goal", 0, 3},    {"limit", 4, 5},    {"colours", 7, 12},
                                   {"stars", 13, 15}, {"powers", 16, 18}, {"header", 0, 18}};

// Null means the key stands for no header words; mergedSource() then copies such a line as it is.
const KeyRange* keyRange(const std::string& key) {
    for (const KeyRange& k : kKeyRanges)
        if (key == k.key) return &k;
    return nullptr;
}

// One line of a source: its text, the part before any comment split into tokens, and the comment.
struct Line {
    std::string text;
    std::vector<std::string> tokens;
    std::string comment; ///< from '#' on, or ""
    std::string indent;
};

Line splitLine(const std::string& text) {
    Line l;
    l.text = text;
    size_t hash = text.find('#');
    std::string body = hash == std::string::npos ? text : text.substr(0, hash);
    if (hash != std::string::npos) l.comment = text.substr(hash);
    // The indent is measured on the whole text, so a line holding just a comment has one too; a
    // blank line gets an empty indent.
    l.indent = text.substr(
        0, text.find_first_not_of(" \t") == std::string::npos ? 0 : text.find_first_not_of(" \t"));
    std::istringstream in(body);
    for (std::string t; in >> t;)
        l.tokens.push_back(t);
    return l;
}

std::vector<Line> splitLines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    for (std::string s; std::getline(in, s);) {
        // Windows line ends are cut here, so texts rebuilt from these lines end in a plain
        // newline.
        if (!s.empty() && s.back() == '\r') s.pop_back();
        lines.push_back(splitLine(s));
    }
    return lines;
}

// A layer name is a single token of at least two characters ending in a colon, such as "cells:"; a
// lone ":" does not count.
bool isLayerName(const Line& l) {
    return l.tokens.size() == 1 && l.tokens[0].size() > 1 && l.tokens[0].back() == ':';
}

// A source cut into the parts that the merge matches up: lines by key, portal lines, layers.
struct Parts {
    std::map<std::string, std::string> keyLines; ///< "goal" -> "goal score 2500"
    std::vector<std::string> portals;
    std::map<std::string, std::vector<Line>> layers; ///< "cells:" -> its 9 rows
    std::vector<std::string> layerOrder;
};

Parts cutParts(const std::vector<Line>& lines) {
    Parts p;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (l.tokens.empty()) continue;
        if (isLayerName(l)) {
            std::vector<Line> rows;
            size_t j = i + 1;
            // Blank and comment lines between rows are skipped without counting towards the nine.
            // A text that ends early gives a shorter layer.
            for (; j < lines.size() && rows.size() < 9; ++j)
                if (!lines[j].tokens.empty()) rows.push_back(lines[j]);
            p.layers[l.tokens[0]] = rows;
            p.layerOrder.push_back(l.tokens[0]);
            // Steps back one because the loop's ++i follows; the next line looked at is the one
            // after the last row taken.
            i = j - 1;
        } else if (l.tokens[0] == "portal") {
            p.portals.push_back(l.text);
        } else {
            // If a key occurs twice, the later line wins; portal lines above are collected in full
            // instead.
            p.keyLines[l.tokens[0]] = l.text;
        }
    }
    return p;
}

// Portal targets of the cells that are not road (whose link is a direction instead).
std::vector<int> portalLinks(const LevelWords& w) {
    std::vector<int> links(kCells);
    for (int i = 0; i < kCells; ++i) {
        SysMapGrid g;
        g.decode(static_cast<unsigned>(w[static_cast<size_t>(kHeaderWords + i)]));
        // Roads all give -1, so turning a road's direction does not count as a portal change and
        // leaves the source's portal lines alone.
        links[static_cast<size_t>(i)] = g.isRoadLinked() ? -1 : g.linkValue;
    }
    return links;
}

std::string withComment(const std::string& text, const Line& old) {
    return old.comment.empty() ? text : text + "   " + old.comment;
}

// The words of a title line after "title", without its comment.
std::string titleOf(const Line& l) {
    // Needs a line whose first token begins with "title", or the search finds nothing to skip.
    // "title  Two Rivers  # draft" gives "Two Rivers": inner spaces stay, outer ones and the
    // comment go.
    const size_t start = l.text.find("title") + 5;
    const std::string body =
        l.text.substr(start, l.comment.empty() ? std::string::npos : l.text.find('#') - start);
    const size_t a = body.find_first_not_of(" \t"), b = body.find_last_not_of(" \t");
    return a == std::string::npos ? "" : body.substr(a, b - a + 1);
}

// True only if the text compiles and gives the same words. Title and difficulty are not part of
// the words, so a difference there goes unnoticed here.
bool compilesTo(const std::string& text, const LevelWords& words) {
    LevelWords got{};
    std::vector<std::string> errors;
    return LevelSource::compile(text, got, errors) && got == words;
}

} // namespace

LevelDoc::LevelDoc() {
    // A score level on a full board that any player can start on.
    words_[0] = 1;
    // The goal's score equals the first star's score in word 13.
    words_[1] = 2500;
    words_[4] = 1;
    words_[5] = 20;
    for (int i = 7; i < 12; ++i)
        words_[static_cast<size_t>(i)] = 10;
    words_[13] = 2500;
    words_[14] = 10000;
    words_[15] = 20000;
    for (int i = 0; i < kCells; ++i) {
        SysMapGrid g;
        g.isExist = true;
        g.linkValue = SysMapGrid::kNoLink;
        // The first nine cells are the fill entries.
        g.fillEntry = i < 9;
        words_[static_cast<size_t>(kHeaderWords + i)] = static_cast<int32_t>(g.encode());
    }
    title_ = "New Level";
    difficulty_ = "easy";
    // The issues always belong to the current words, so they are computed here as well, without
    // recording an undo step.
    issues_ = LevelCheck::check(words_);
}

bool LevelDoc::openSource(const std::string& text, std::vector<std::string>& errors) {
    LevelWords w{};
    // Compiles into a local copy, so a text that fails leaves the open level, its undo steps and
    // its baseline as they were.
    if (!LevelSource::compile(text, w, errors)) return false;
    words_ = w;
    // The baseline pair: original_ is the text and originalWords_ what it compiles to.
    // mergedSource() compares against both, so they must change together.
    originalWords_ = w;
    original_ = text;
    title_.clear();
    difficulty_.clear();
    for (const Line& l : splitLines(text)) {
        if (l.tokens.size() >= 2 && l.tokens[0] == "title") {
            title_ = titleOf(l);
        } else if (l.tokens.size() == 2 && l.tokens[0] == "difficulty") {
            difficulty_ = l.tokens[1];
        }
    }
    // Older steps belong to the level that was open before and would bring its words back under
    // this one's baseline.
    undo_.clear();
    redo_.clear();
    issues_ = LevelCheck::check(words_);
    ++revision_;
    return true;
}

LevelDoc::State LevelDoc::state() const {
    return State{words_, title_, difficulty_};
}

void LevelDoc::restore(const State& s) {
    words_ = s.words;
    title_ = s.title;
    difficulty_ = s.difficulty;
}

// Call this before touching the words, title or difficulty, and only once the change is certain:
// it stores the state as it stands and drops the redo steps. Within a stroke the first change
// alone is recorded, so one undo takes back the whole stroke.
void LevelDoc::willChange() {
    if (strokeDepth_ > 0 && strokeRecorded_) return;
    undo_.push_back(state());
    if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
    redo_.clear();
    if (strokeDepth_ > 0) strokeRecorded_ = true;
}

// The closing half of an edit. The revision also goes up on undo and redo, so it counts changes
// and does not identify a state.
void LevelDoc::changed() {
    issues_ = LevelCheck::check(words_);
    ++revision_;
}

void LevelDoc::beginStroke() {
    // Strokes nest: only the outermost one starts a new undo step. That lets setGoal() open its
    // own stroke inside a caller's without splitting it.
    if (strokeDepth_++ == 0) strokeRecorded_ = false;
}

void LevelDoc::endStroke() {
    // An end without a matching begin is ignored, which keeps the depth from going below zero.
    if (strokeDepth_ > 0) --strokeDepth_;
}

// Works on a decoded copy of the cell and writes it back only at the end, so an early return of
// false leaves the level untouched. True means that the cell's word really changed.
bool LevelDoc::paint(int cell, EditorTool tool, int value) {
    if (cell < 0 || cell >= kCells) return false;
    int32_t& word = words_[static_cast<size_t>(kHeaderWords + cell)];
    SysMapGrid g;
    g.decode(static_cast<unsigned>(word));
    // Bare means a plain cell with nothing on it; being a fill entry or an exit does not count
    // against it. The rubber uses this to work in two taps: the first strips the cell, the second
    // turns it into a hole.
    const bool bare = g.isExist && g.gridType == SysMapGrid::kGridNormal && g.shellCnt == 0 &&
                      g.linkValue == SysMapGrid::kNoLink && g.itemId == 0 && g.itemBuff == 0 &&
                      g.blockCnt == 0 && !g.cobweb && !g.spider && !g.pitch && !g.itemBlock && !g.itemShell;
    // Kinds of cell that take no piece start empty; the others get a random colour back.
    auto setKind = [&g](int kind) {
        const bool wasRoad = g.isRoadLinked();
        g.isExist = true;
        g.gridType = kind;
        if (kind == SysMapGrid::kGridVolcano || kind == SysMapGrid::kGridRoadExit) {
            g.itemId = SysMapGrid::kItemEmpty;
            g.itemBuff = 0;
        } else if (g.itemId == SysMapGrid::kItemEmpty) {
            g.itemId = SysMapGrid::kItemRandom;
        }
        // The link value is a direction on a road but a target cell elsewhere. Without this reset,
        // a road of direction 3 turned into another kind would read as a portal to cell 3.
        if (wasRoad && !g.isRoadLinked()) g.linkValue = SysMapGrid::kNoLink;
    };
    auto roadTo = [&](int kind) {
        // Directions run from 1 to 8. The check comes before setKind(), and a refusal ends the
        // whole paint() call.
        if (value < 1 || value > 8) return false;
        setKind(kind);
        g.linkValue = value;
        return true;
    };
    switch (tool) {
    case EditorTool::Rubber:
        if (bare || !g.isExist) {
            g.decode(0);
        } else {
            // Fill entry and exit are the board's shape: they stay until the cell itself goes.
            const bool fill = g.fillEntry, exit = g.itemExit;
            g.decode(0);
            g.isExist = true;
            g.linkValue = SysMapGrid::kNoLink;
            g.fillEntry = fill;
            g.itemExit = exit;
        }
        break;
    case EditorTool::Hole:
        g.decode(0);
        break;
    case EditorTool::Cell:
        // Refusing a normal cell keeps a stroke of this tool from wiping the pieces and covers it
        // passes over. Other kinds are reset completely, fill entry and exit included.
        if (g.isExist && g.gridType == SysMapGrid::kGridNormal) return false;
        g.decode(0);
        g.isExist = true;
        g.linkValue = SysMapGrid::kNoLink;
        break;
    case EditorTool::FillEntry:
        // On a hole, this tool first makes a normal cell. Its link must be set to none, since the
        // link of a cell that is not a road is taken as a target.
        if (!g.isExist) setKind(SysMapGrid::kGridNormal), g.linkValue = SysMapGrid::kNoLink;
        g.fillEntry = !g.fillEntry;
        break;
    case EditorTool::Exit:
        if (!g.isExist) setKind(SysMapGrid::kGridNormal), g.linkValue = SysMapGrid::kNoLink;
        g.itemExit = !g.itemExit;
        break;
    case EditorTool::Volcano:
        // Only a hole has its link cleared here; an existing cell keeps its portal, while
        // setKind() deals with a former road direction.
        if (!g.isExist) g.linkValue = SysMapGrid::kNoLink;
        setKind(SysMapGrid::kGridVolcano);
        break;
    case EditorTool::Road:
        if (!roadTo(SysMapGrid::kGridRoad)) return false;
        break;
    case EditorTool::RoadEntry:
        if (!roadTo(SysMapGrid::kGridRoadEntry)) return false;
        break;
    case EditorTool::RoadExit:
        if (!g.isExist) g.linkValue = SysMapGrid::kNoLink;
        setKind(SysMapGrid::kGridRoadExit);
        break;
    case EditorTool::Piece:
        // A piece goes only on an existing cell, and 0 to 10 or the empty marker are the accepted
        // values.
        if (!g.isExist || !((value >= 0 && value <= 10) || value == SysMapGrid::kItemEmpty)) return false;
        g.itemId = value;
        break;
    case EditorTool::Power:
        if (!g.isExist || !SysMapGrid::isKnownBuff(value)) return false;
        g.itemBuff = value;
        break;
    case EditorTool::Shells:
        if (!g.isExist || value < 0 || value > 3) return false;
        g.shellCnt = value;
        break;
    case EditorTool::Blocks:
        if (!g.isExist || value < 0 || value > 7) return false;
        g.blockCnt = value;
        break;
    case EditorTool::Cobweb:
    case EditorTool::Spider:
    case EditorTool::Pitch:
    case EditorTool::Locked:
    case EditorTool::PieceShell: {
        if (!g.isExist) return false;
        // The reference picks the one field that belongs to the tool, so the same toggle serves
        // the five of them; painting twice restores the cell.
        bool& flag = tool == EditorTool::Cobweb   ? g.cobweb
                     : tool == EditorTool::Spider ? g.spider
                     : tool == EditorTool::Pitch  ? g.pitch
                     : tool == EditorTool::Locked ? g.itemBlock
                                                  : g.itemShell;
        flag = !flag;
        break;
    }
    }
    const int32_t next = static_cast<int32_t>(g.encode());
    // Comparing the encoded words catches edits without effect, such as setting two shells where
    // there are two, before they can add an undo step or clear redo.
    if (next == word) return false;
    willChange();
    words_[static_cast<size_t>(kHeaderWords + cell)] = next;
    // A cell that became a hole can no longer be a portal's target.
    if (!g.isExist)
        for (int i = 0; i < kCells; ++i) {
            SysMapGrid o;
            o.decode(static_cast<unsigned>(words_[static_cast<size_t>(kHeaderWords + i)]));
            // Roads are skipped because their link is a direction: a road of direction 4 must
            // survive when cell 4 becomes a hole. These extra writes come after willChange(), so
            // the same undo step restores the links too.
            if (o.isExist && !o.isRoadLinked() && o.linkValue == cell) {
                o.linkValue = SysMapGrid::kNoLink;
                words_[static_cast<size_t>(kHeaderWords + i)] = static_cast<int32_t>(o.encode());
            }
        }
    changed();
    return true;
}

// Passing kNoLink as the target removes the portal. The start must be an existing cell that is no
// road, as a road's link value holds its direction; for the target, only the range is checked
// here.
bool LevelDoc::setPortal(int from, int to) {
    if (from < 0 || from >= kCells || (to != SysMapGrid::kNoLink && (to < 0 || to >= kCells))) return false;
    int32_t& word = words_[static_cast<size_t>(kHeaderWords + from)];
    SysMapGrid g;
    g.decode(static_cast<unsigned>(word));
    if (!g.isExist || g.isRoadLinked() || g.linkValue == to) return false;
    g.linkValue = to;
    willChange();
    word = static_cast<int32_t>(g.encode());
    changed();
    return true;
}

// The setters for goal, targets, colour weights and random powers all write through here. It
// checks the index but not the value, so callers check the range first. Writing the value already
// there returns false and records nothing.
bool LevelDoc::setHeaderWord(int index, int value) {
    if (index < 0 || index >= kHeaderWords || words_[static_cast<size_t>(index)] == value) return false;
    willChange();
    words_[static_cast<size_t>(index)] = value;
    changed();
    return true;
}

int LevelDoc::targetSlots() const {
    // Goal 3 has three target slots, goal 4 has two, and other goals have none, which makes
    // target() and setTarget() do nothing for them.
    return words_[0] == 3 ? 3 : words_[0] == 4 ? 2 : 0;
}

namespace {
// The header word of a goal's target slot: collect targets are words 1-3, drop-out ones 2-3.
int targetWordIndex(int goal, int slot) {
    // Goals other than 3 fall into the second case, so callers check the slot against
    // targetSlots() first. Slot 0 is word 1 for goal 3 and word 2 for goal 4.
    return goal == 3 ? 1 + slot : 2 + slot;
}
} // namespace

bool LevelDoc::setGoal(int goal) {
    if (goal < 1 || goal > 5 || goal == words_[0]) return false;
    // Starting values of words 1 to 3, indexed by goal; row 0 is a filler. Targets are packed as
    // item * 10000 + count, so goal 3 starts with 10010 (item 1, ten of them) and goal 4 with
    // 70001 in word 2 (item 7, one).
    static const int32_t kFresh[6][3] = {
        {0, 0, 0}, {2500, 0, 0}, {0, 0, 0}, {1 * 10000 + 10, 0, 0}, {6, 7 * 10000 + 1, 0}, {1, 0, 0},
    };
    // The stroke joins up to four word changes into a single undo step. Words 1 to 3 are all
    // overwritten, because their old values would mean something else under the new goal.
    beginStroke();
    setHeaderWord(0, goal);
    for (int i = 0; i < 3; ++i)
        setHeaderWord(1 + i, kFresh[goal][i]);
    endStroke();
    return true;
}

void LevelDoc::target(int slot, int& item, int& count) const {
    item = count = 0;
    if (slot < 0 || slot >= targetSlots()) return;
    const int32_t v = words_[static_cast<size_t>(targetWordIndex(words_[0], slot))];
    if (v < 10000) return; // no item: an empty slot
    item = v / 10000;
    count = v % 10000;
}

bool LevelDoc::setTarget(int slot, int item, int count) {
    // The count must stay below 10000 or it would spill into the item's digits. Item 3 with count
    // 25 is stored as 30025.
    if (slot < 0 || slot >= targetSlots() || count < 0 || count > 9999) return false;
    const bool collect = words_[0] == 3;
    // Collect goals take items 1 to 6 and 9, drop-out goals 7 and 8. Item 0 is accepted in both
    // and empties the slot, as does a count of 0.
    const bool known = collect ? (item >= 0 && item <= 6) || item == 9 : item == 0 || item == 7 || item == 8;
    if (!known) return false;
    return setHeaderWord(targetWordIndex(words_[0], slot),
                         item == 0 || count == 0 ? 0 : item * 10000 + count);
}

bool LevelDoc::setColourWeight(int slot, int weight) {
    if (slot < 1 || slot > 6 || weight < 0 || weight > 999) return false;
    // Slot 1 is word 7 and slot 6 is word 12.
    return setHeaderWord(6 + slot, weight);
}

void LevelDoc::randomPower(int slot, int& power, int& thousandths) const {
    power = thousandths = 0;
    if (slot < 0 || slot > 2) return;
    const int32_t v = words_[static_cast<size_t>(16 + slot)];
    if (v <= 0) return;
    // The word packs power * 1000 + thousandths: 2050 reads as power 2 with 50 thousandths. Zero
    // or less reads as an empty slot.
    power = v / 1000;
    thousandths = v % 1000;
}

bool LevelDoc::setRandomPower(int slot, int power, int thousandths) {
    if (slot < 0 || slot > 2 || thousandths < 0 || thousandths > 999 || !SysMapGrid::isKnownBuff(power))
        return false;
    // Power 0 clears the slot whatever the thousandths. A power with 0 thousandths keeps its word,
    // unlike a target with count 0.
    return setHeaderWord(16 + slot, power == 0 ? 0 : power * 1000 + thousandths);
}

bool LevelDoc::setTitle(const std::string& title) {
    // A '#' would start a comment in the title line and a line break would split it, so neither
    // could be read back. An empty title is allowed and leaves the line out of the source.
    if (title == title_ || title.find_first_of("#\n\r") != std::string::npos) return false;
    willChange();
    title_ = title;
    changed();
    return true;
}

bool LevelDoc::setDifficulty(const std::string& difficulty) {
    static const char* const kNames[] = {"", "tutorial", "easy", "medium", "hard", "pinch", "breather"};
    if (difficulty == difficulty_ ||
        std::find(std::begin(kNames), std::end(kNames), difficulty) == std::end(kNames))
        return false;
    willChange();
    difficulty_ = difficulty;
    changed();
    return true;
}

bool LevelDoc::undo() {
    if (undo_.empty()) return false;
    // The current state goes to the redo list before restore() overwrites it.
    redo_.push_back(state());
    restore(undo_.back());
    undo_.pop_back();
    changed();
    return true;
}

bool LevelDoc::redo() {
    if (redo_.empty()) return false;
    // Pushes directly instead of calling willChange(), which would clear the redo list that is
    // being read.
    undo_.push_back(state());
    restore(redo_.back());
    redo_.pop_back();
    changed();
    return true;
}

std::string LevelDoc::mergedSource() const {
    const std::vector<Line> oldLines = splitLines(original_);
    const Parts fresh = cutParts(splitLines(LevelSource::decompile(words_)));
    const bool portalsSame = portalLinks(words_) == portalLinks(originalWords_);
    std::vector<std::string> out;
    bool titleDone = false, difficultyDone = false, portalsDone = false;
    std::map<std::string, bool> keyDone, layerDone;
    size_t headerEnd = 0; ///< where lines missing from the old text go: after its last header line
    size_t firstContent = std::string::npos;

    for (size_t i = 0; i < oldLines.size(); ++i) {
        const Line& l = oldLines[i];
        if (l.tokens.empty()) {
            out.push_back(l.text);
            continue;
        }
        if (firstContent == std::string::npos) firstContent = out.size();
        const std::string& key = l.tokens[0];
        if (isLayerName(l)) {
            // A layer: rows whose tokens are unchanged keep their text, the others are rewritten.
            size_t j = i + 1;
            std::vector<size_t> rowLines;
            for (; j < oldLines.size() && rowLines.size() < 9; ++j)
                if (!oldLines[j].tokens.empty()) rowLines.push_back(j);
            auto it = fresh.layers.find(key);
            // A layer the fresh text lacks, or an old one with fewer than nine rows, is left out
            // here. If the fresh text has it, it stays unmarked and is appended whole at the end.
            if (it != fresh.layers.end() && rowLines.size() == 9) {
                layerDone[key] = true;
                out.push_back(l.text);
                size_t row = 0;
                for (size_t k = i + 1; k < j; ++k) {
                    const Line& r = oldLines[k];
                    if (r.tokens.empty()) {
                        out.push_back(r.text);
                        continue;
                    }
                    const Line& now = it->second[row++];
                    // A rewritten row takes the old indent and comment around the fresh tokens.
                    out.push_back(r.tokens == now.tokens
                                      ? r.text
                                      : withComment(r.indent + now.text.substr(now.indent.size()), r));
                }
            }
            i = j - 1;
            continue;
        }
        if (key == "title") {
            titleDone = true;
            if (!title_.empty())
                out.push_back(titleOf(l) == title_ ? l.text : withComment("title " + title_, l));
            headerEnd = out.size();
            continue;
        }
        if (key == "difficulty") {
            difficultyDone = true;
            if (!difficulty_.empty())
                out.push_back(l.tokens.size() == 2 && l.tokens[1] == difficulty_
                                  ? l.text
                                  : withComment("difficulty " + difficulty_, l));
            headerEnd = out.size();
            continue;
        }
        if (key == "portal") {
            // Portal lines are kept or replaced as a group: after any link change, the first old
            // line gives way to the whole fresh list and the later ones are dropped.
            if (portalsSame) {
                out.push_back(l.text);
            } else if (!portalsDone) {
                for (const std::string& p : fresh.portals)
                    out.push_back(p);
            }
            portalsDone = true;
            headerEnd = out.size();
            continue;
        }
        if (const KeyRange* range = keyRange(key)) {
            auto it = fresh.keyLines.find(key);
            if (it != fresh.keyLines.end()) {
                bool same = true;
                // Compares just the words this key stands for, so changing the move limit in word
                // 5 leaves the text of a "goal" or "stars" line alone.
                for (int w = range->first; w <= range->last; ++w)
                    same = same && words_[static_cast<size_t>(w)] == originalWords_[static_cast<size_t>(w)];
                out.push_back(same ? l.text : withComment(it->second, l));
                keyDone[key] = true;
            }
            headerEnd = out.size();
            continue;
        }
        out.push_back(l.text);
    }

    // What the old text did not have: header lines after its header, layers at the end.
    std::vector<std::string> insert;
    if (!titleDone && !title_.empty()) insert.push_back("title " + title_);
    if (!difficultyDone && !difficulty_.empty()) insert.push_back("difficulty " + difficulty_);
    for (const KeyRange& k : kKeyRanges) {
        auto it = fresh.keyLines.find(k.key);
        if (it != fresh.keyLines.end() && !keyDone[k.key]) insert.push_back(it->second);
    }
    if (!portalsDone)
        for (const std::string& p : fresh.portals)
            insert.push_back(p);
    // Without any header line in the old text, the new ones go before its first content line,
    // which keeps opening comments on top.
    if (headerEnd == 0 && firstContent != std::string::npos) headerEnd = firstContent;
    out.insert(out.begin() + static_cast<long>(std::min(headerEnd, out.size())), insert.begin(),
               insert.end());
    for (const std::string& name : fresh.layerOrder) {
        if (layerDone[name]) continue;
        if (!out.empty() && !out.back().empty()) out.push_back("");
        out.push_back(name);
        for (const Line& r : fresh.layers.at(name))
            out.push_back(r.text);
    }
    std::string text;
    for (const std::string& s : out)
        text += s + "\n";
    return text;
}

std::string LevelDoc::source() const {
    if (!original_.empty()) {
        std::string merged = mergedSource();
        // If the merged text does not give back the current words, it is discarded for a fresh
        // one. Correct values come before the old layout.
        if (compilesTo(merged, words_)) return merged;
    }
    // A fresh text: the old text's opening comments, the descriptive lines, then the level.
    std::string text;
    for (const Line& l : splitLines(original_)) {
        // Stops at the first line with content, so comments further down are not carried into the
        // fresh text.
        if (!l.tokens.empty()) break;
        if (!l.comment.empty()) text += l.text + "\n";
    }
    if (!title_.empty()) text += "title " + title_ + "\n";
    if (!difficulty_.empty()) text += "difficulty " + difficulty_ + "\n";
    return text + LevelSource::decompile(words_);
}

// Fills text and level only on success; after a refusal they are as the caller passed them.
// Findings that are not errors do not block saving. On success the message is left to the caller.
LevelSaveResult LevelDoc::saveFiles(std::string& text, std::vector<uint8_t>& level) const {
    LevelSaveResult result;
    if (hasErrors()) {
        result.message = "not saved: the level does not pass the check (" +
                         std::to_string(std::count_if(issues_.begin(), issues_.end(),
                                                      [](const LevelIssue& i) { return i.error; })) +
                         " errors)";
        return result;
    }
    std::string made = source();
    // Repeated here because source() does not check its fresh text, which is used for a new level
    // or after a failed merge.
    if (!compilesTo(made, words_)) {
        result.message = "not saved: the source text would not compile back to this level";
        return result;
    }
    text = std::move(made);
    level = LevelSource::toBytes(words_);
    result.saved = true;
    return result;
}

// Moves the baseline to the text just written. It must be the source of the current words, so call
// it before any further edit. Undo steps stay, and undoing past a save simply shows up as changes
// in the next merge.
void LevelDoc::savedAs(const std::string& text) {
    original_ = text;
    originalWords_ = words_;
}

LevelSaveResult LevelDoc::save(const std::string& sourcePath, const std::string& levelPath) {
    std::string text;
    std::vector<uint8_t> level;
    LevelSaveResult result = saveFiles(text, level);
    if (!result.saved) return result;
    // saveFiles() has set this to true, but here it must mean that both files are on disk, so it
    // stays false until the second write succeeds.
    result.saved = false;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->writeStringToFile(text, sourcePath)) {
        result.message = "not saved: cannot write " + sourcePath;
        return result;
    }
    // The source is already written at this point, and the message says so. The baseline does not
    // move on failure, so the next save merges from the earlier text again.
    if (!files->writeDataToFile(level, levelPath)) {
        result.message = "saved " + sourcePath + ", but cannot write " + levelPath;
        return result;
    }
    savedAs(text);
    result.saved = true;
    result.message = "saved " + sourcePath + " and " + levelPath;
    return result;
}
