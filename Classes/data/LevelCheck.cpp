// The rules a level must follow to load cleanly and to be playable.
#include "data/LevelCheck.h"

#include <set>

#include "board/GameStatus.h"
#include "data/ItemID.h"
#include "data/SysMapGrid.h"

namespace {

// Nine rows of nine. A cell index is row * 9 + column, so 40 is row 4, column 4, both counted from
// 0.
constexpr int kCells = 81;

// Decodes the 81 cells once, then lets the check methods append what they find to `issues`. They
// do not change the words or cells, so their order decides just the order of the list. `w` is a
// reference: the words must outlive the checker.
struct Checker {
    const LevelWords& w;
    SysMapGrid grid[kCells];
    std::vector<LevelIssue> issues;

    // Words 19 to 99 hold the cells, so the list needs at least 100 entries before a checker is
    // built.
    explicit Checker(const LevelWords& words) : w(words) {
        for (int i = 0; i < kCells; ++i)
            grid[i].decode(static_cast<uint32_t>(w[static_cast<size_t>(19 + i)]));
    }

    void error(int cell, const std::string& text) { issues.push_back({true, cell, text}); }
    void warn(int cell, const std::string& text) { issues.push_back({false, cell, text}); }

    // The range test comes first, so the -1 that neighbour() gives off the board can be passed
    // straight in, here and through passable().
    bool exists(int i) const { return i >= 0 && i < kCells && grid[i].isExist; }
    // A cell a falling piece may enter (holes, volcanoes and road ends never let one in).
    bool passable(int i) const {
        return exists(i) &&
               (grid[i].gridType == SysMapGrid::kGridNormal || grid[i].gridType == SysMapGrid::kGridRoad);
    }
    // `linkValue` is a direction on road-linked cells and a target cell on portals. Road cells and
    // road exits are ruled out first so that a direction is not taken for a portal. The index
    // itself is not tested here and must be 0-80.
    bool hasPortal(int i) const {
        const SysMapGrid& g = grid[i];
        return g.isExist && !g.isRoadLinked() && g.gridType != SysMapGrid::kGridRoadExit &&
               g.linkValue != SysMapGrid::kNoLink;
    }
    // Works on row and column so that a step cannot wrap round an edge. From cell 40, direction 6
    // gives 49. From cell 9, direction 8 gives -1, where index - 1 would give 8, the end of the
    // row above.
    static int neighbour(int i, int dir) {
        int r = i / 9, c = i % 9;
        static const int dr[9] = {0, -1, -1, -1, 0, 1, 1, 1, 0};
        static const int dc[9] = {0, -1, 0, 1, 1, 1, 0, -1, -1};
        if (dir < 1 || dir > 8) return -1;
        r += dr[dir];
        c += dc[dir];
        return (r < 0 || r > 8 || c < 0 || c > 8) ? -1 : r * 9 + c;
    }
    // The piece a cell starts with, after the set-up's rule for road ends.
    int startItem(int i) const {
        // Other pieces on a road end count as empty, so placed() does not credit a colour set
        // there towards a goal.
        const SysMapGrid& g = grid[i];
        if (g.gridType == SysMapGrid::kGridRoadEntry || g.gridType == SysMapGrid::kGridRoadExit)
            return g.itemId == 10 ? 10 : SysMapGrid::kItemEmpty;
        return g.itemId;
    }

    // Finds the cells new pieces can reach by flooding from the fill entries: straight down,
    // diagonally down, or through a portal. A cell is marked before it joins the list, so it is
    // handled at most once and portals that form a ring cannot keep the loop going. Just the kind
    // of cell counts; blocks and other covers do not stop the flood.
    std::vector<bool> fed() const {
        std::vector<bool> f(kCells, false);
        std::vector<int> todo;
        auto reach = [&](int i) {
            if (i >= 0 && passable(i) && !f[static_cast<size_t>(i)]) {
                f[static_cast<size_t>(i)] = true;
                todo.push_back(i);
            }
        };
        for (int i = 0; i < kCells; ++i)
            if (grid[i].fillEntry) reach(i);
        while (!todo.empty()) {
            int i = todo.back();
            todo.pop_back();
            // A link above 80 names no cell and is dropped here; checkCells() reports it.
            if (hasPortal(i)) {
                // A portal cell passes its pieces on and never lets them fall.
                if (grid[i].linkValue <= 80) reach(grid[i].linkValue);
                continue;
            }
            reach(neighbour(i, 6));
            reach(neighbour(i, 7));
            reach(neighbour(i, 5));
        }
        return f;
    }

    // Checks the words that do not depend on the cells: goal and limit first, then the colour
    // weights in words 7-12, the star scores in 13-15 and the random powers in 16-18.
    void checkHeader() {
        const int targetType = w[0], limitType = w[4], limitValue = w[5];
        if (targetType < 1 || targetType > 5)
            error(-1, "goal " + std::to_string(targetType) + " is not one of 1-5");
        if (limitType != MapLimitMove && limitType != MapLimitTime)
            error(-1, "limit kind " + std::to_string(limitType) + " is neither moves (1) nor seconds (2)");
        if (limitValue < 1)
            error(-1, "the limit starts at " + std::to_string(limitValue) + ": the level is lost at once");
        else if (limitType == MapLimitTime && limitValue < 20)
            warn(-1, "only " + std::to_string(limitValue) + " seconds");
        if (w[6] != 0) warn(-1, "reserved word 6 holds " + std::to_string(w[6]) + "; it is never read");

        int colours = 0;
        for (int i = 0; i < 6; ++i) {
            if (w[static_cast<size_t>(7 + i)] < 0)
                error(-1, "colour slot " + std::to_string(i + 1) + " has a negative weight");
            else if (w[static_cast<size_t>(7 + i)] > 0)
                ++colours;
        }
        if (colours < 3)
            error(-1, "only " + std::to_string(colours) +
                          " colours can be drawn: the board cannot be filled without lines or moves");
        for (int i = 0; i < 6; ++i) {
            // A colour that outweighs the rest several times over makes nearly every refill a
            // line: the board keeps clearing by itself (the board cuts such a chain off).
            long long weight = w[static_cast<size_t>(7 + i)], others = 0;
            // Negative weights were reported above and stay out of the sum. With weights 70, 10
            // and 10 the others make 20, and 70 is more than 3 * 20, so the warning comes, with
            // its ratio cut to 3. The 64-bit type keeps the sum and the product from overflowing.
            for (int j = 0; j < 6; ++j)
                if (j != i && w[static_cast<size_t>(7 + j)] > 0) others += w[static_cast<size_t>(7 + j)];
            if (weight > 0 && others > 0 && weight > 3 * others)
                warn(-1, "colour slot " + std::to_string(i + 1) + " outweighs the other colours " +
                             std::to_string(weight / others) + " to 1: refills keep making lines");
        }

        const int s1 = w[13], s2 = w[14], s3 = w[15];
        if (s1 < 1 || s2 <= s1 || s3 <= s2)
            error(-1, "star scores " + std::to_string(s1) + ", " + std::to_string(s2) + ", " +
                          std::to_string(s3) + " must rise from at least 1");

        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            const int32_t v = w[static_cast<size_t>(16 + i)];
            // Power and weight are packed in decimal: 7150 is power 7 with a weight of 150
            // thousandths. A negative word is skipped below so that it cannot lower the sum.
            const int power = v / 1000, weight = v % 1000;
            const std::string what = "random power word " + std::to_string(i + 1);
            if (v < 0) {
                error(-1, what + " is negative");
                continue;
            }
            sum += weight;
            if (!SysMapGrid::isKnownBuff(power))
                error(-1, what + ": power " + std::to_string(power) + " means nothing");
            else if (power >= 1 && power <= 6 && weight > 0)
                warn(-1, what + ": " + LevelSource::powerName(power) +
                             " pieces are made by matches; drawing them at random makes the level easy");
            else if (power != 0 && weight == 0)
                warn(-1, what + ": " + LevelSource::powerName(power) + " with weight 0 never comes");
        }
        if (sum > 1000) warn(-1, "random power weights add up to " + std::to_string(sum) + " thousandths");
    }

    // Counts the fixed pieces of one kind at the start. Going through startItem() leaves out what
    // the set-up drops from road ends, and volcanoes are left out because they hold no piece.
    int placed(int item) const {
        int n = 0;
        for (int i = 0; i < kCells; ++i)
            if (grid[i].isExist && startItem(i) == item && grid[i].gridType != SysMapGrid::kGridVolcano) ++n;
        return n;
    }

    // True when some random power word can produce `power`: 15050 gives power 15 a weight of 50,
    // while 15000 does not count.
    bool randomPowerOf(int power) const {
        for (int i = 0; i < 3; ++i) {
            const int32_t v = w[static_cast<size_t>(16 + i)];
            if (v > 0 && v / 1000 == power && v % 1000 > 0) return true;
        }
        return false;
    }

    // Words 1-3 change meaning with the goal: a score, three collect targets, a release interval
    // followed by two drop-out targets, or a number of walkers. The totals are counted first
    // because both the switch and the closing warnings use them. `fedCell` is the result of fed()
    // and tells which exits falling pieces can reach.
    void checkGoal(const std::vector<bool>& fedCell) {
        const int targetType = w[0];
        int shells = 0, exits = 0, fedExits = 0, entries = 0;
        for (int i = 0; i < kCells; ++i) {
            if (!grid[i].isExist) continue;
            shells += grid[i].shellCnt;
            if (grid[i].itemExit) {
                ++exits;
                if (fedCell[static_cast<size_t>(i)]) ++fedExits;
            }
            if (grid[i].gridType == SysMapGrid::kGridRoadEntry) ++entries;
        }
        switch (targetType) {
        case MapTargetScore:
            if (w[1] < 1)
                error(-1, "score goal of " + std::to_string(w[1]));
            else if (w[1] < w[13])
                warn(-1, "the score goal " + std::to_string(w[1]) + " lies below the one-star score " +
                             std::to_string(w[13]) + ": a won level may earn no star");
            break;
        case MapTargetShell:
            if (shells == 0) error(-1, "shell goal without any shell on the board");
            break;
        case MapTargetClear: {
            int targets = 0;
            for (int t = 0; t < 3; ++t) {
                const int32_t v = w[static_cast<size_t>(1 + t)];
                if (v == 0) continue;
                // Kind and count are packed in decimal: 30020 asks for 20 pieces of kind 3. A word
                // of 0 is an unused target and was passed over above.
                const int item = v / 10000, count = v % 10000;
                const std::string what = "target " + std::to_string(t + 1);
                if (v < 0 || count <= 0) {
                    error(-1, what + " asks for " + std::to_string(count) + " pieces");
                    continue;
                }
                ++targets;
                if (item >= 1 && item <= 6) {
                    // The weight of slot `item` is in word 6 + item, so slot 1 has word 7. At
                    // weight 0 the colour is not drawn at random, and the pieces placed at the
                    // start have to cover the count.
                    if (w[static_cast<size_t>(6 + item)] == 0 && placed(item) < count)
                        error(-1, what + ": colour slot " + std::to_string(item) + " has weight 0 and only " +
                                      std::to_string(placed(item)) + " are placed, " + std::to_string(count) +
                                      " needed");
                } else if (item == 9) {
                    int traps = placed(9);
                    for (int i = 0; i < kCells; ++i)
                        if (grid[i].isExist && grid[i].itemBuff == 15) ++traps;
                    // A random power word that makes traps has no fixed yield, so its presence
                    // alone is enough to accept the count.
                    if (traps < count && !randomPowerOf(15))
                        error(-1, what + ": " + std::to_string(count) + " traps needed, only " +
                                      std::to_string(traps) + " can appear");
                } else {
                    error(-1, what + ": " + LevelSource::itemName(item) + " pieces can never be cleared");
                }
            }
            if (targets == 0) error(-1, "collect goal without any target");
            break;
        }
        case MapTargetDropOut: {
            if (w[1] < 1)
                error(-1, "drop-out release interval " + std::to_string(w[1]) + " must be at least 1");
            int targets = 0;
            for (int t = 0; t < 2; ++t) {
                const int32_t v = w[static_cast<size_t>(2 + t)];
                if (v == 0) continue;
                const int item = v / 10000, count = v % 10000;
                if (item != 7 && item != 8)
                    error(-1, "drop-out target " + std::to_string(t + 1) + " names " +
                                  LevelSource::itemName(item) + ", not a drop-out piece");
                else if (count <= 0)
                    error(-1,
                          "drop-out target " + std::to_string(t + 1) + " asks for " + std::to_string(count));
                else
                    ++targets;
            }
            if (targets == 0) error(-1, "drop-out goal without any target");
            for (int i = 0; i < kCells; ++i) {
                const int below = neighbour(i, 6);
                if (passable(i) && !grid[i].itemExit && !hasPortal(i) && (below < 0 || !passable(below)))
                    warn(i, "a drop-out piece that lands here has no way down and no exit");
            }
            if (exits == 0)
                error(-1, "drop-out goal without an exit cell");
            else if (fedExits == 0)
                error(-1, "no exit cell can be reached by falling pieces");
            break;
        }
        case MapTargetWalker:
            if (w[1] < 1) error(-1, "walker goal for " + std::to_string(w[1]) + " walkers");
            if (entries == 0)
                error(-1, "walker goal without a road entry");
            else if (entries > 1)
                warn(-1, "walkers only use the first road entry; the others stay empty");
            break;
        default:
            break;
        }
        // These settings do nothing under the other goals, so they are warnings and do not make
        // hasErrors() true.
        if (targetType != MapTargetDropOut && exits > 0)
            warn(-1, "exit cells only matter for the drop-out goal");
        if (targetType != MapTargetDropOut &&
            (placed(int(ItemID::DropOut1)) || placed(int(ItemID::DropOut2))))
            warn(-1, "drop-out pieces can only leave in the drop-out goal; here they stay for good");
        if (targetType != MapTargetWalker && entries > 0) warn(-1, "roads only matter for the walker goal");
    }

    // Follows the links from the entry to a road exit, or reports the first thing in the way. A
    // step back onto a cell in `seen` ends the walk, so it cannot run for more than 81 cells. A
    // road cell whose link is not 1-8 gets -1 from neighbour() and is reported like one that leads
    // off the board. A road back into its entry is reported as leading into a cell that is not a
    // road, because the entry has a kind of its own.
    void checkRoad(int entry) {
        std::set<int> seen;
        int i = entry;
        while (true) {
            seen.insert(i);
            const int dir = grid[i].linkValue;
            const int next = neighbour(i, dir);
            if (next < 0 || !grid[next].isExist) {
                error(i, "the road leads off the board or into a hole");
                return;
            }
            const int kind = grid[next].gridType;
            if (kind == SysMapGrid::kGridRoadExit) return;
            if (kind != SysMapGrid::kGridRoad) {
                error(i, "the road leads into " + LevelSource::cellName(next) + ", which is not a road cell");
                return;
            }
            if (seen.count(next)) {
                error(entry, "the road from this entry runs in a loop without an exit");
                return;
            }
            i = next;
        }
    }

    // The colour slot a placed piece matches with at the start, or 0.
    int placedColour(int i) const {
        // Locked or covered pieces and the colour bomb (5) give 0, which breaks a line in
        // checkPlacedLines().
        const SysMapGrid& g = grid[i];
        if (!g.isExist || (g.gridType != SysMapGrid::kGridNormal && g.gridType != SysMapGrid::kGridRoad))
            return 0;
        if (g.itemId < 1 || g.itemId > 6 || g.itemBlock || g.blockCnt || g.spider || g.pitch ||
            g.itemBuff == 5)
            return 0;
        return g.itemId;
    }

    // Random pieces never complete a line at the start, but placed pieces are not checked by the
    // game: three of them in a row clear before the player moves.
    void checkPlacedLines() {
        for (int i = 0; i < kCells; ++i) {
            const int k = placedColour(i);
            if (!k) continue;
            const int r = i / 9, c = i % 9;
            // The limit of 6 keeps i + 2 in the same row, and below it i + 18 on the board. Lines
            // are looked for from their first cell, so four alike from column 0 warn twice, at
            // columns 0 and 1.
            if (c <= 6 && placedColour(i + 1) == k && placedColour(i + 2) == k)
                warn(i, "placed pieces make a line across at the start");
            if (r <= 6 && placedColour(i + 9) == k && placedColour(i + 18) == k)
                warn(i, "placed pieces make a line down at the start");
        }
    }

    // What a cell holds when the player makes the first move, as the move search sees it: the
    // colour slots its piece may have (placed: one; random: every slot with a weight), whether
    // the piece may be swapped, and whether it takes part in lines.
    struct StartPiece {
        unsigned slots = 0; // bit k-1 for colour slot k
        bool movable = false;
    };
    // The slots are a bit set so that makesLine() can intersect them. A placed slot 3 gives 4; a
    // random piece with weights in slots 1, 2 and 4 gives 1 + 2 + 8 = 11.
    StartPiece startPiece(int i) const {
        StartPiece p;
        const SysMapGrid& g = grid[i];
        if (!g.isExist || (g.gridType != SysMapGrid::kGridNormal && g.gridType != SysMapGrid::kGridRoad))
            return p;
        const int item = g.itemId;
        if (item == SysMapGrid::kItemEmpty || (item > 10 && item != SysMapGrid::kItemRandom)) return p;
        if (g.blockCnt || g.spider || g.pitch || g.itemBlock) return p; // held in place
        // A cobweb stops the swap but the slots are still filled in below, so the piece can help
        // complete a line when another one moves.
        p.movable = !g.cobweb && item != 10;                            // a walker never swaps
        if (g.itemBuff == BuffColorBomb) return p;                      // swaps, but makes no line
        if (item >= 1 && item <= 6)
            p.slots = 1u << (item - 1);
        else if (item == SysMapGrid::kItemRandom)
            for (int k = 0; k < 6; ++k)
                if (w[static_cast<size_t>(7 + k)] > 0) p.slots |= 1u << k;
        return p;
    }

    // The game looks for a first board with a move and gives the level up when there is none
    // (always so when no cell is random). A swap may make a line when some colour fits the moved
    // piece and the two cells it would line up with; random pieces may be any colour that can
    // be drawn. Pieces with powers may also make a move as a pair: then no verdict is given.
    void checkFirstMove() {
        StartPiece piece[kCells];
        for (int i = 0; i < kCells; ++i) {
            piece[i] = startPiece(i);
            // One power other than a trap ends the whole check without an issue, as does a random
            // power word with a weight below.
            if (exists(i) && grid[i].itemBuff != BuffNone && grid[i].itemBuff != BuffToTrap) return;
        }
        for (int i = 0; i < 3; ++i) {
            const int32_t v = w[static_cast<size_t>(16 + i)];
            if (v > 0 && v / 1000 != 0 && v % 1000 > 0) return;
        }
        // Positions off the board give a piece without slots, so a line across the edge fails
        // without a range test in makesLine().
        auto at = [&](int r, int c) {
            return r < 0 || r > 8 || c < 0 || c > 8 ? StartPiece{} : piece[r * 9 + c];
        };
        // A line through `to` once the piece from `from` arrives there.
        auto makesLine = [&](int from, int to) {
            const unsigned mover = piece[from].slots;
            const int r = to / 9, c = to % 9, fr = from / 9, fc = from % 9;
            for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
                // The three starts are the three places `to` can have in a line of three: last,
                // middle or first.
                for (int start = -2; start <= 0; ++start) {
                    // `fit` keeps the colours shared so far. A mover with 1 beside a random 11 and
                    // a placed 1 leaves 1, a possible line; a placed 2 instead leaves 0 and ends
                    // the window.
                    unsigned fit = mover;
                    for (int k = start; k < start + 3 && fit; ++k) {
                        if (k == 0) continue;
                        const int rr = r + dr * k, cc = c + dc * k;
                        // `piece` still shows the board before the swap, so the cell the mover
                        // came from would offer the mover's own colour a second time. It counts as
                        // no match.
                        fit &= rr == fr && cc == fc ? 0u : at(rr, cc).slots;
                    }
                    if (fit) return true;
                }
            }
            return false;
        };
        for (int i = 0; i < kCells; ++i) {
            if (!piece[i].movable) continue;
            // Looking right and down meets each neighbouring pair once, and makesLine() is then
            // asked in both directions. Column 8 has no right partner, which keeps cell 8 from
            // pairing with 9.
            for (const int j : {i % 9 != 8 ? i + 1 : -1, i + 9 < kCells ? i + 9 : -1}) {
                if (j < 0 || !piece[j].movable) continue;
                if (makesLine(i, j) || makesLine(j, i)) return;
            }
        }
        error(-1, "no swap can make a line at the start: the board never has a first move and the level "
                  "cannot be played");
    }

    // Goes through the cells one by one, then judges the board as a whole. Holes and unknown kinds
    // are left early, so their other settings raise no further issues.
    void checkCells(const std::vector<bool>& fedCell) {
        int existing = 0, fillEntries = 0;
        // For each cell the portal that leads into it, or -1. A portal is entered once its target
        // has passed the other tests, which is how a second one into the same cell is noticed.
        std::vector<int> portalInto(kCells, -1);
        for (int i = 0; i < kCells; ++i) {
            const SysMapGrid& g = grid[i];
            if (!g.isExist) {
                if (w[static_cast<size_t>(19 + i)] != 0) warn(i, "a hole with settings; they are ignored");
                continue;
            }
            ++existing;
            if (g.gridType > SysMapGrid::kGridVolcano) {
                error(i, "unknown cell kind " + std::to_string(g.gridType));
                continue;
            }
            const bool roadEnd =
                g.gridType == SysMapGrid::kGridRoadEntry || g.gridType == SysMapGrid::kGridRoadExit;
            const bool volcano = g.gridType == SysMapGrid::kGridVolcano;
            if (g.fillEntry) {
                if (roadEnd || volcano)
                    warn(i, "a fill entry on a cell that takes no piece never fills");
                else
                    ++fillEntries;
            }
            if (g.itemId >= 11 && g.itemId <= 14)
                error(i, "item kind " + std::to_string(g.itemId) + " does not exist");
            if (!SysMapGrid::isKnownBuff(g.itemBuff))
                error(i, "power " + std::to_string(g.itemBuff) + " means nothing");
            // Roads are followed from their entries alone; the other road cells just have their
            // direction tested, so a broken road is not reported again from each cell along it.
            if (g.isRoadLinked()) {
                if (g.linkValue < 1 || g.linkValue > 8)
                    error(i, "road direction " + std::to_string(g.linkValue) + " is not 1-8");
                else if (g.gridType == SysMapGrid::kGridRoadEntry)
                    checkRoad(i);
            } else if (hasPortal(i)) {
                const int t = g.linkValue;
                // This range test must stay first: the branches after it use `t` as an index.
                if (t > 80)
                    error(i, "portal to " + std::to_string(t) + ", a cell that does not exist");
                else if (t == i)
                    error(i, "portal into itself");
                else if (!grid[t].isExist)
                    error(i, "portal into " + LevelSource::cellName(t) + ", a hole");
                else if (!passable(t))
                    error(i, "portal into " + LevelSource::cellName(t) + ", which takes no piece");
                else if (portalInto[static_cast<size_t>(t)] >= 0)
                    error(i, "second portal into " + LevelSource::cellName(t) + " (also from " +
                                 LevelSource::cellName(portalInto[static_cast<size_t>(t)]) + ")");
                else
                    portalInto[static_cast<size_t>(t)] = i;
                if (g.itemExit) warn(i, "an exit on a portal cell: pieces take the portal first");
            }

            const int item = startItem(i);
            if (volcano && item != SysMapGrid::kItemEmpty)
                error(i, "a volcano holds no piece, but one is placed");
            if (volcano && (g.shellCnt || g.blockCnt || g.cobweb || g.spider || g.pitch))
                warn(i, "covers on a volcano are never cleared by matches");
            if (roadEnd && g.itemId != SysMapGrid::kItemEmpty && g.itemId != 10 && g.itemId != 0)
                warn(i, "a piece on a road end; the cell starts empty");
            if (item == 10 && g.gridType != SysMapGrid::kGridRoadEntry)
                error(i, "a walker off the road entry never moves");
            if ((item >= 7 || item == SysMapGrid::kItemEmpty) && item != 9 && g.itemBuff != 0 &&
                g.itemBuff != 15)
                warn(i, "a power on a piece that cannot carry one");
            if ((item >= 7 && item <= 10) && (g.itemBlock || g.itemShell))
                warn(i, "lock or own shell on a piece that is not a colour");
            if (g.spider && item == SysMapGrid::kItemEmpty)
                warn(i, "a spider without a piece under it waits until one arrives");
            if (g.pitch && item != SysMapGrid::kItemEmpty) warn(i, "a piece under pitch");
        }
        checkPlacedLines();
        if (existing == 0) error(-1, "the board has no cells");
        // Fill entries on road ends and volcanoes were not counted, so a board with no others
        // fails here too.
        if (fillEntries == 0) error(-1, "no fill entry: new pieces never enter the board");
        int unfed = 0;
        std::string list;
        for (int i = 0; i < kCells; ++i)
            if (passable(i) && !fedCell[static_cast<size_t>(i)]) {
                ++unfed;
                // The first eight cells are named; the count goes on past them, and the warning
                // then ends its list with dots.
                if (unfed <= 8) list += (list.empty() ? "" : " ") + LevelSource::cellName(i);
            }
        if (unfed > 0)
            warn(-1, std::to_string(unfed) + " cells are never refilled once cleared (" + list +
                         (unfed > 8 ? " ..." : "") + ")");
    }
};

} // namespace

std::vector<bool> LevelCheck::fedCells(const LevelWords& words) {
    return Checker(words).fed();
}

// The flood runs once and serves both checkGoal() and checkCells(). The issues come back in the
// order of the calls, not sorted by cell or severity.
std::vector<LevelIssue> LevelCheck::check(const LevelWords& words) {
    Checker c(words);
    std::vector<bool> fed = c.fed();
    c.checkHeader();
    c.checkGoal(fed);
    c.checkCells(fed);
    c.checkFirstMove();
    return c.issues;
}

// Warnings do not count, and an empty list gives false.
bool LevelCheck::hasErrors(const std::vector<LevelIssue>& issues) {
    for (const LevelIssue& i : issues)
        if (i.error) return true;
    return false;
}

// For an error at cell 40 the text is "error: ", the cell's name, "(cell 40): " and the message. A
// cell of -1 stands for the whole level and leaves the middle part out.
std::string LevelCheck::format(const LevelIssue& issue) {
    std::string s = issue.error ? "error: " : "warning: ";
    if (issue.cell >= 0)
        s += LevelSource::cellName(issue.cell) + " (cell " + std::to_string(issue.cell) + "): ";
    return s + issue.text;
}
