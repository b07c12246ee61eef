/*
 * Lets scripts and replays drive and inspect the running game. The commands turn cell numbers into
 * taps and drags at world points, and return an empty string on success or a message saying what
 * was wrong. One JSON snapshot serves both the state command and the parts a replay compares.
 * Board access goes through one helper that answers only while the level scene is running, and the
 * player files are read and written by one shared list of names.
 */
#include "app/ScriptCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/Global.h"
#include "app/SoundMgr.h"
#include "app/SoundSettings.h"
#include "board/BoardState.h"
#include "board/MapBoard.h"
#include "editor/EditorView.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/ScriptCommands.h"
#include "engine/Value.h"
#include "level/BoardView.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

namespace ScriptCommands {

namespace {

// Converts a value tree by recursion. The JSON type keeps insertion order, so keys come out in the
// order the value map iterates. Types without a case of their own become null.
nlohmann::ordered_json valueJson(const engine::Value& v) {
    using Type = engine::Value::Type;
    switch (v.getType()) {
    case Type::INTEGER:
        return v.asInt();
    case Type::REAL:
        return v.asDouble();
    case Type::BOOLEAN:
        return v.asBool();
    case Type::STRING:
        return v.asString();
    case Type::VECTOR: {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const engine::Value& item : v.asValueVector())
            list.push_back(valueJson(item));
        return list;
    }
    case Type::MAP: {
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (const auto& [key, item] : v.asValueMap())
            map[key] = valueJson(item);
        return map;
    }
    default:
        return nullptr;
    }
}

// Windows in drawing order: children behind (negative z), the node, children in front.
void collectWindows(engine::Node* node, std::vector<BaseUI*>& out) {
    // Sorting works on a copy, so the node's own child list keeps its order. The sort is stable:
    // siblings with equal z stay in list order.
    std::vector<engine::Node*> children = node->getChildren();
    std::stable_sort(children.begin(), children.end(), [](engine::Node* a, engine::Node* b) {
        return a->getLocalZOrder() < b->getLocalZOrder();
    });
    // One iterator runs through both loops. For children with z -1, 0 and 2, the first loop takes
    // -1, then the node itself is considered, then the second loop goes on with 0 and 2.
    auto it = children.begin();
    for (; it != children.end() && (*it)->getLocalZOrder() < 0; ++it)
        collectWindows(*it, out);
    // Null for a node that is no window; its children are still searched, so windows nested under
    // plain nodes are found.
    auto* window = dynamic_cast<BaseUI*>(node);
    // The two main screens are BaseUIs too; they are the scene, not windows on it.
    if (window && !window->getLayoutName().empty() && window->getLayoutName() != "MapView" &&
        window->getLayoutName() != "BoardView")
        out.push_back(window);
    for (; it != children.end(); ++it)
        collectWindows(*it, out);
}

// The board of the level scene that is running (not one built for the next frame).
MapBoard* runningBoard() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!running || running->getTag() != WOT_BOARD) return nullptr;
    return Global::boardView ? Global::boardView->getBoard() : nullptr;
}

bool cellNumber(const std::string& word, int& cell) {
    char* end = nullptr;
    const long n = std::strtol(word.c_str(), &end, 10);
    // "80" passes; "81", "-1", "7x" and the empty word fail and leave the cell untouched. The
    // range is tested on the long, so the narrowing below cannot change the number.
    if (!end || *end != '\0' || end == word.c_str() || n < 0 || n > 80) return false;
    cell = int(n);
    return true;
}

engine::Vec2 cellCentre(MapBoard* board, int cell) {
    // positionOf gives a point in the grid layer's own space. The conversion adds the layer's
    // place and scale on screen, so a moved or scaled board is still hit.
    return board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell));
}

std::string tapCell(const std::vector<std::string>& args, engine::ScriptDriver& driver) {
    int cell = 0;
    // Arguments are checked before the board, so a badly written command gets its own message even
    // outside a level.
    if (args.size() != 1 || !cellNumber(args[0], cell)) return "takes one cell number 0-80";
    MapBoard* board = runningBoard();
    if (!board) return "no level is running";
    driver.tap(cellCentre(board, cell));
    return "";
}

std::string dragCell(const std::vector<std::string>& args, engine::ScriptDriver& driver) {
    int cell = 0;
    if (args.size() != 2 || !cellNumber(args[0], cell))
        return "takes a cell number 0-80 and up, down, left or right";
    engine::Vec2 step;
    if (args[1] == "up")
        step = {0, MapGrid::kSize};
    else if (args[1] == "down")
        step = {0, -MapGrid::kSize};
    else if (args[1] == "left")
        step = {-MapGrid::kSize, 0};
    else if (args[1] == "right")
        step = {MapGrid::kSize, 0};
    else
        return "unknown direction \"" + args[1] + "\" (up, down, left or right)";
    MapBoard* board = runningBoard();
    if (!board) return "no level is running";
    const engine::Vec2 from = cellCentre(board, cell);
    // The step is added before the conversion, in the layer's units, so the drag spans one cell at
    // whatever scale the layer has.
    const engine::Vec2 to = board->getGridLayer()->convertToWorldSpace(MapGrid::positionOf(cell) + step);
    driver.drag(from, to, 0.1);
    return "";
}

std::string writeState(const std::vector<std::string>& args, engine::ScriptDriver&) {
    if (args.size() != 1) return "takes one file name";
    std::ofstream out(args[0]);
    if (!out) return "cannot write " + args[0];
    out << stateJson().dump(1) << "\n";
    if (!out) return "cannot write " + args[0];
    return "";
}

} // namespace

// Some keys depend on the moment: "cursor" is there only while a board view exists, "board" only
// while a level is running. A reader has to test for them first.
nlohmann::ordered_json stateJson() {
    nlohmann::ordered_json j;
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    // The running scene, not the one a change has built for the next frame: a tapw right after
    // must find what state reports.
    const int tag = running ? running->getTag() : -1;
    // A scene with none of the three known tags counts as "loading"; the empty string means that
    // no scene is running.
    j["scene"] = !running                       ? ""
                 : tag == WOT_BOARD             ? "level"
                 : tag == WOT_MAIN              ? "map"
                 : tag == EditorView::kSceneTag ? "editor"
                                                : "loading";
    std::vector<BaseUI*> windows;
    if (running) collectWindows(running, windows);
    nlohmann::ordered_json names = nlohmann::ordered_json::array();
    // The windows were collected bottom first, so walking backwards puts the top one at index 0.
    // The focus below therefore reads the last element of the unreversed list.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        names.push_back((*it)->getLayoutName());
    j["windows"] = names;
    // What the keys act on: the focused button of the top window, the board's cursor cell.
    j["focus"] = windows.empty() ? nlohmann::ordered_json(nullptr)
                                 : nlohmann::ordered_json(windows.back()->getFocusedButton());
    if (Global::boardView) {
        const int cell = Global::boardView->getCursorCell();
        j["cursor"] = cell < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(cell);
    }
    j["player"] = valueJson(engine::Value(UserData::getInstance()->toValueMap()));
    j["musicOn"] = SoundMgr::getInstance()->isMusicOn;
    j["soundOn"] = SoundMgr::getInstance()->isSoundOn;
    if (MapBoard* board = runningBoard())
        j["board"] = BoardState::toJson(*board, engine::Director::getInstance()->getTotalTime(),
                                        PublicPopWin::getRequests());
    return j;
}

std::vector<std::pair<std::string, std::string>> replayStateParts() {
    const nlohmann::ordered_json j = stateJson();
    // The snapshot is const, and indexing a const JSON object by an absent key is undefined, hence
    // the test first. The "-" gives the board part a fixed text outside a level.
    auto part = [&](const char* key) { return j.contains(key) ? j[key].dump() : std::string("-"); };
    // The sound part joins two booleans: music on with effects off reads "truefalse". Focus and
    // cursor are in no part, so they do not count in a comparison.
    return {{"scene", part("scene")},
            {"windows", part("windows")},
            {"board", part("board")},
            {"player", part("player")},
            {"sound", part("musicOn") + part("soundOn")}};
}

const std::vector<std::string>& replayPlayerFiles() {
    static const std::vector<std::string> files = {UserData::kFileName, SoundSettings::kFileName,
                                                   SeenKinds::kFileName};
    return files;
}

namespace {
std::string inFolder(const std::string& folder, const std::string& name) {
    // "save" and "a.xml" give "save/a.xml", and "save/" gives the same; an empty folder leaves the
    // bare name, relative to the working directory.
    return folder.empty() || folder.back() == '/' ? folder + name : folder + '/' + name;
}
} // namespace

std::map<std::string, std::string> readReplayPlayerFiles(const std::string& folder) {
    std::map<std::string, std::string> bytes;
    for (const std::string& name : replayPlayerFiles()) {
        // Binary mode keeps line ends from being translated, which the byte-for-byte promise needs
        // on Windows.
        std::ifstream in(inFolder(folder, name), std::ios::binary);
        // A missing file gets no entry, unlike an empty one, which is kept as an empty string. The
        // writer relies on this to tell "remove" from "write nothing into it".
        if (!in) continue;
        std::ostringstream text;
        text << in.rdbuf();
        bytes[name] = text.str();
    }
    return bytes;
}

void writeReplayPlayerFiles(const std::string& folder, const std::map<std::string, std::string>& files) {
    // Walks the fixed list and not the map passed in, so an entry under some other name is ignored
    // and cannot create a file.
    for (const std::string& name : replayPlayerFiles()) {
        const std::string path = inFolder(folder, name);
        std::remove(path.c_str());
        auto it = files.find(name);
        if (it != files.end()) std::ofstream(path, std::ios::binary) << it->second;
    }
}

std::vector<engine::Vec2> boardCellCentres(float& cellStep) {
    std::vector<engine::Vec2> out;
    cellStep = 0;
    MapBoard* board = runningBoard();
    if (!board) return out;
    // Cells that do not exist are skipped, so an index into the result is not a cell number.
    for (int i = 0; i < MapBoard::kGridCount; ++i)
        if (const MapGrid* g = board->getGridByPos(i); g && g->isExist) out.push_back(cellCentre(board, i));
    // Measured between cells 0 and 1 after conversion, so it is a distance on screen. Only their
    // positions are used; neither cell has to exist. Without a board the step stays 0.
    cellStep = (cellCentre(board, 1) - cellCentre(board, 0)).length();
    return out;
}

void registerAll() {
    engine::registerScriptCommand("tapcell", tapCell);
    engine::registerScriptCommand("dragcell", dragCell);
    engine::registerScriptCommand("state", writeState);
}

} // namespace ScriptCommands
