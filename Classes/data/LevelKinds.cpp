/*
 * Works out what a level asks a player to learn and puts its goal into words. The kinds come from
 * the goal, the limit, the powers a level can draw and its decoded cells, gathered in a list
 * without duplicates and then put in the order of all(). The same scan run over a range of level
 * ids gives the kinds held so far, and subtracting those from one level's own kinds gives the new
 * ones. The goal sentence is built separately, from the goal fields and, for a shell goal, the
 * cells. Nothing is remembered between calls apart from constant tables.
 */
#include "data/LevelKinds.h"

#include <algorithm>

#include "board/GameStatus.h"
#include "board/MapItemBuff.h"
#include "board/Random.h"
#include "data/ItemID.h"
#include "data/SysMap.h"
#include "engine/Ref.h"

namespace {

bool has(const std::vector<LevelKind>& list, LevelKind k) {
    return std::find(list.begin(), list.end(), k) != list.end();
}

void add(std::vector<LevelKind>& list, LevelKind k) {
    if (!has(list, k)) list.push_back(k);
}

// The kind a piece's power teaches; Shells when it teaches none of its own.
bool powerKind(int buff, LevelKind& kind) {
    switch (buff) {
    case BuffAddLimit5:
    case BuffAddLimit10:
        kind = LevelKind::ExtraMoves;
        return true;
    case BuffDieTime5:
    case BuffDieTime9:
        kind = LevelKind::Countdown;
        return true;
    case BuffRandomBuff:
        kind = LevelKind::Mystery;
        return true;
    case BuffRandomColor:
        kind = LevelKind::ColourChanger;
        return true;
    case BuffToTrap:
        kind = LevelKind::Trap;
        return true;
    default:
        // kind stays unassigned here, so a caller may read it only after a true result.
        return false;
    }
}

// Serves goal items and pieces on the board alike; an id that matches none of the four adds
// nothing.
void addItem(std::vector<LevelKind>& list, int itemId) {
    if (itemId == int(ItemID::DropOut1)) add(list, LevelKind::Acorn);
    if (itemId == int(ItemID::DropOut2)) add(list, LevelKind::HoneyPot);
    if (itemId == int(ItemID::Trap)) add(list, LevelKind::Trap);
    if (itemId == int(ItemID::Walker)) add(list, LevelKind::Walker);
}

std::string joined(const std::vector<std::string>& parts) {
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i) {
        // The last separator is " and ", the earlier ones are commas: three parts give "a, b and
        // c", two give "a and b".
        if (i > 0) s += i + 1 == parts.size() ? " and " : ", ";
        s += parts[i];
    }
    return s;
}

} // namespace

namespace LevelKinds {

const std::vector<LevelKind>& all() {
    static const std::vector<LevelKind> list = [] {
        std::vector<LevelKind> v;
        // Counts through the enum's integer values, so the enumerators must stay consecutive with
        // Shells first and OwnShell last. A kind placed after OwnShell would be missing here, and
        // also from in() and upTo(), which rebuild their results from this list.
        for (int k = int(LevelKind::Shells); k <= int(LevelKind::OwnShell); ++k)
            v.push_back(LevelKind(k));
        return v;
    }();
    return list;
}

const char* key(LevelKind kind) {
    switch (kind) {
    case LevelKind::Shells:
        return "shells";
    case LevelKind::Collect:
        return "collect";
    case LevelKind::Seconds:
        return "seconds";
    case LevelKind::Blocks:
        return "blocks";
    case LevelKind::Locked:
        return "locked";
    case LevelKind::Cobweb:
        return "cobweb";
    case LevelKind::Acorn:
        return "acorn";
    case LevelKind::HoneyPot:
        return "honeypot";
    case LevelKind::Portal:
        return "portal";
    case LevelKind::Trap:
        return "trap";
    case LevelKind::Pitch:
        return "pitch";
    case LevelKind::Volcano:
        return "volcano";
    case LevelKind::Spider:
        return "spider";
    case LevelKind::Walker:
        return "walker";
    case LevelKind::Countdown:
        return "countdown";
    case LevelKind::ColourChanger:
        return "colourchanger";
    case LevelKind::ExtraMoves:
        return "extramoves";
    case LevelKind::Mystery:
        return "mystery";
    case LevelKind::OwnShell:
        return "ownshell";
    }
    // Reached only by a value outside the enum. The switch has no default, so a compiler can warn
    // when a new kind lacks a key.
    return "";
}

std::vector<LevelKind> in(const SysMap& map) {
    std::vector<LevelKind> found;
    if (map.targetType == MapTargetShell) add(found, LevelKind::Shells);
    if (map.targetType == MapTargetClear) add(found, LevelKind::Collect);
    if (map.targetType == MapTargetWalker) add(found, LevelKind::Walker);
    if (map.limitType == 2) add(found, LevelKind::Seconds);
    if (map.targetType == MapTargetClear || map.targetType == MapTargetDropOut)
        for (int i = 0; i < 3; ++i)
            if (map.needClearCnt[i] > 0) addItem(found, map.needClearItem[i]);
    for (int i = 0; i < 3; ++i) {
        // Set only when powerKind() returns true, hence the order of the && below. A slot with
        // weight 0 counts for nothing, even if it names a power.
        LevelKind k;
        if (map.randBuffWeight[i] > 0 && powerKind(map.randBuff[i], k)) add(found, k);
    }
    for (int i = 0; i < SysMap::kGridCount; ++i) {
        SysMapGrid cell; // decoded in place: a level scan makes no objects
        cell.decode(static_cast<unsigned>(map.gridData[i]));
        // Must come before the tests below, so that they judge the sanitized fields and not the
        // raw bits.
        cell.sanitize(i);
        const SysMapGrid* g = &cell;
        if (!g->isExist) continue;
        if (g->shellCnt > 0) add(found, LevelKind::Shells);
        if (g->blockCnt > 0) add(found, LevelKind::Blocks);
        if (g->cobweb) add(found, LevelKind::Cobweb);
        if (g->spider) add(found, LevelKind::Spider);
        if (g->pitch) add(found, LevelKind::Pitch);
        if (g->gridType == SysMapGrid::kGridVolcano) add(found, LevelKind::Volcano);
        // Roads are tested first because they keep their direction in linkValue; without this
        // order a road would be listed as a portal.
        if (g->isRoadLinked() || g->gridType == SysMapGrid::kGridRoadExit)
            add(found, LevelKind::Walker);
        else if (g->linkValue != SysMapGrid::kNoLink)
            add(found, LevelKind::Portal);
        // The lock, own shell and power flags count only on a cell that holds a piece.
        if (g->itemId != SysMapGrid::kItemEmpty) {
            if (g->itemBlock) add(found, LevelKind::Locked);
            if (g->itemShell) add(found, LevelKind::OwnShell);
            addItem(found, g->itemId);
            LevelKind k;
            if (powerKind(g->itemBuff, k)) add(found, k);
        }
    }
    // In the help window's order, whatever order the cells named them in.
    std::vector<LevelKind> ordered;
    for (LevelKind k : all())
        if (has(found, k)) ordered.push_back(k);
    return ordered;
}

std::vector<LevelKind> upTo(int last) {
    const KeepRand48 keep; // looking at the levels leaves the game's course alone
    std::vector<LevelKind> found;
    // With last at 0 or below the loop does not run and the result is empty.
    for (int id = 1; id <= last; ++id) {
        engine::RefPtr<SysMap> map(SysMap::create(id));
        if (!map) continue;
        for (LevelKind k : in(*map))
            add(found, k);
    }
    std::vector<LevelKind> ordered;
    for (LevelKind k : all())
        if (has(found, k)) ordered.push_back(k);
    return ordered;
}

std::vector<LevelKind> newIn(const SysMap& map) {
    // Creates every lower level again on each call, so the cost grows with the id. For level 1
    // this is upTo(0), which is empty, so all of its kinds are new.
    const std::vector<LevelKind> before = upTo(map.mapId - 1);
    std::vector<LevelKind> fresh;
    for (LevelKind k : in(map))
        if (!has(before, k)) fresh.push_back(k);
    return fresh;
}

std::string pieceName(int itemId, int count) {
    static const char* const names[] = {"piece", "heart", "flower",    "star", "leaf", "drop",
                                        "moon",  "acorn", "honey pot", "trap", "chick"};
    // Ids outside 1 to 10 fall back to the general word "piece", which also keeps the index inside
    // the table.
    const char* name = itemId >= 1 && itemId <= 10 ? names[itemId] : names[0];
    if (count == 1) return name;
    // The one plural that adding an "s" would get wrong. A count of 0 takes the plural too.
    if (itemId == 4) return "leaves";
    return std::string(name) + "s";
}

std::string goalText(const SysMap& map) {
    const auto n = [](int v) { return std::to_string(v); };
    switch (map.targetType) {
    case MapTargetScore:
        return "Score " + n(map.targetValue) + " points";
    case MapTargetShell: {
        int shells = 0;
        for (int i = 0; i < SysMap::kGridCount; ++i) {
            SysMapGrid cell;
            cell.decode(static_cast<unsigned>(map.gridData[i]));
            // Counts cells, not layers: a cell with shellCnt 3 adds one to the total.
            if (cell.isExist && cell.shellCnt > 0) ++shells;
        }
        return shells == 1 ? "Break the shell" : "Break all " + n(shells) + " shells";
    }
    case MapTargetClear:
    case MapTargetDropOut: {
        std::vector<std::string> parts;
        for (int i = 0; i < 3; ++i)
            if (map.needClearCnt[i] > 0)
                parts.push_back(n(map.needClearCnt[i]) + " " +
                                pieceName(map.needClearItem[i], map.needClearCnt[i]));
        // With no counted item there is no sentence, rather than a bare "Collect".
        if (parts.empty()) return "";
        return map.targetType == MapTargetClear ? "Collect " + joined(parts)
                                                : "Bring " + joined(parts) + " down and out";
    }
    case MapTargetWalker:
        return map.targetValue == 1 ? "Lead the chick home" : "Lead " + n(map.targetValue) + " chicks home";
    default:
        return "";
    }
}

} // namespace LevelKinds
