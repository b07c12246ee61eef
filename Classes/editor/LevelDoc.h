// The level being edited: its 100 words, its title and difficulty, the source text it came from,
// undo and redo, the level tool's findings after every change, and saving as source plus compiled
// level file. No drawing here: the editor scene shows a LevelDoc and sends it edits.
#pragma once

#include <string>
#include <vector>

#include "data/LevelCheck.h"
#include "data/LevelSource.h"

/// What a paint stroke puts into a cell. `value` is the tool's number (a colour slot, a layer
/// count, a road direction, a power); the palette lists the tools with their values.
enum class EditorTool {
    Rubber,     ///< clears what lies on the cell; on a bare cell, makes it a hole
    Hole,       ///< no cell
    Cell,       ///< a bare cell
    FillEntry,  ///< toggles: new pieces enter here
    Exit,       ///< toggles: drop-out pieces leave here
    Volcano,    ///< a volcano (starts empty)
    Road,       ///< a road cell, value = direction 1-8
    RoadEntry,  ///< a road entry, value = direction 1-8
    RoadExit,   ///< the road's end, the walkers' home
    Piece,      ///< value: 0 random colour, 1-6 colour slot, 7 d1, 8 d2, 9 trap, 10 walker, 15 empty
    Power,      ///< value: a power number (0 none)
    Shells,     ///< value: 0-3 layers
    Blocks,     ///< value: 0-7 layers
    Cobweb,     ///< toggles
    Spider,     ///< toggles
    Pitch,      ///< toggles
    Locked,     ///< toggles: the starting piece is locked
    PieceShell, ///< toggles: the starting piece has its own shell
};

/// Outcome of LevelDoc::save.
struct LevelSaveResult {
    bool saved = false;
    std::string message; ///< what was written, or why nothing was
};

class LevelDoc {
  public:
    /// A new level: every cell a bare cell, fill entries along the top row, a score goal.
    LevelDoc();

    /// Opens a level source. False, with "line N: ..." messages, when the text does not compile;
    /// the document is then unchanged.
    bool openSource(const std::string& text, std::vector<std::string>& errors);

    const LevelWords& words() const { return words_; }
    const std::string& title() const { return title_; }
    const std::string& difficulty() const { return difficulty_; }
    /// Grows by one with every change, undo and redo: the background bot restarts when it moves.
    int revision() const { return revision_; }

    /// Paints one cell. Between beginStroke and endStroke all paints are one undo step (a drag).
    /// False when the cell is outside 0-80 or nothing changed.
    bool paint(int cell, EditorTool tool, int value = 0);
    void beginStroke();
    void endStroke();
    /// A portal from `from` to `to` (127: removes the portal of `from`). False when nothing changed.
    bool setPortal(int from, int to);
    /// One header word 0-18 (goal, its counts, limit, colour weights, stars, random powers).
    bool setHeaderWord(int index, int value);
    /// Sets the goal kind 1-5 with fresh counts for it (score 2500, ten pieces of colour 1, one
    /// d1 released every 6 swaps, one walker), so no word of the old goal is read as the new
    /// one's. One undo step; false for another kind or when it is the goal already.
    bool setGoal(int goal);
    /// Target `slot` of the goal: 0-2 on a collect goal (items 1-6 or 9), 0-1 on a drop-out goal
    /// (items 7 and 8). Item 0 or count 0 empties the slot. False for other goals, slots or items,
    /// counts outside 0-9999, or when nothing changed.
    bool setTarget(int slot, int item, int count);
    /// The target in `slot` (as setTarget numbers it): its item and count, 0 and 0 when empty.
    void target(int slot, int& item, int& count) const;
    /// How many target slots the goal has: 3 for collect, 2 for drop-out, else 0.
    int targetSlots() const;
    /// The weight (0-999) of colour slot 1-6 among new pieces; 0 keeps the colour out.
    bool setColourWeight(int slot, int weight);
    /// Random power `slot` 0-2 of new pieces: a power (0 none, else a known power) and its chance
    /// in thousandths (0-999). Power 0 empties the slot.
    bool setRandomPower(int slot, int power, int thousandths);
    void randomPower(int slot, int& power, int& thousandths) const;
    bool setTitle(const std::string& title);
    /// One of tutorial easy medium hard pinch breather, or "" for none.
    bool setDifficulty(const std::string& difficulty);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();

    /// The level tool's findings for the current words (refreshed after every change).
    const std::vector<LevelIssue>& issues() const { return issues_; }
    bool hasErrors() const { return LevelCheck::hasErrors(issues_); }

    /// Source text of the current level: the text it was opened from with only the lines that
    /// changed rewritten (comments, order and spacing kept), or a fresh text when that cannot be
    /// done. Always compiles to words().
    std::string source() const;

    /// Writes source() to `sourcePath` and the compiled words to `levelPath`, each replaced
    /// atomically. Nothing is written when the level fails the check or the text does not
    /// compile back to the same words.
    LevelSaveResult save(const std::string& sourcePath, const std::string& levelPath);
    /// What save() would write, for a save that goes elsewhere (the browser downloads them): the
    /// source text and the compiled level file, after the same checks. When they fail, `saved`
    /// is false, the message says why and nothing is made.
    LevelSaveResult saveFiles(std::string& text, std::vector<uint8_t>& level) const;
    /// The files of saveFiles() have been stored: `text` is the text on file from now on.
    void savedAs(const std::string& text);

  private:
    struct State {
        LevelWords words{};
        std::string title;
        std::string difficulty;
        bool operator==(const State&) const = default;
    };
    State state() const;
    void restore(const State& s);
    /// Records the state before a change (once per stroke) and refreshes the findings after it.
    void willChange();
    void changed();
    std::string mergedSource() const;

    LevelWords words_{};
    std::string title_;
    std::string difficulty_;
    std::string original_;       ///< the source text it was opened from ("" for a new level)
    LevelWords originalWords_{}; ///< what original_ compiles to
    std::vector<State> undo_, redo_;
    std::vector<LevelIssue> issues_;
    int revision_ = 0;
    int strokeDepth_ = 0;
    bool strokeRecorded_ = false;
};
