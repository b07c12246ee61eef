/*
 * Draws a 9 by 9 level board with a tool palette, settings and a problem list, and turns touches
 * and keys into edits of that level. The document doc_ holds the level: a touch is sorted by
 * position in onTouchBegan(), changes doc_ through a tool or a stepper, and redraw() then rebuilds
 * the picture from doc_.words() and doc_.issues(). Drawing and hit testing work out their
 * positions separately from the same layout constants, so both must change together. A drag over
 * the board is bracketed by beginStroke() and endStroke(). The level leaves the view through
 * save(), or through playNow(), which puts it in the game's level list.
 */
#include "editor/EditorView.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/Global.h"
#include "board/BoardArt.h"
#include "data/DesignSize.h"
#include "data/SysMap.h"
#include "data/SysMapGrid.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/EventDispatcher.h"
#include "engine/Events.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "player/UserData.h"

namespace {

using engine::Color4F;
using engine::Vec2;

// Cell i of the board is word 19 + i of the document's words, the same split as
// SysMap::kHeaderWords; the steppers address the words below 19 by number.
constexpr int kHeaderWords = 19;
// Palette: two rows under the board.
constexpr int kPaletteColumns = 12;
// Top edge of the first palette row; the second row starts 62 lower, at 223, and ends at 161.
constexpr float kPaletteTop = 285;
constexpr float kPaletteCell = kDesignWidth / kPaletteColumns;
constexpr float kPaletteRow = 62;
// Buttons along the top and the settings steppers below them.
constexpr float kButtonY = 1100;
constexpr float kButtonHeight = 48;
constexpr float kStepperTop = 1060;
constexpr float kStepperHeight = 40;
constexpr float kStepperWidth = kDesignWidth / 3;
// Errors and warnings share this limit; drawProblems() sums up the rest in one line.
constexpr int kProblemLines = 5;
constexpr float kTextSize = 20;
constexpr float kSmallText = 15;

const Color4F kHighlight(0.95f, 0.15f, 0.1f, 1);
const Color4F kWarning(0.95f, 0.7f, 0.1f, 1);
const Color4F kChosen(1, 0.85f, 0.2f, 1);
const Color4F kButton(0.22f, 0.32f, 0.5f, 1);
const Color4F kCellBack(0.16f, 0.2f, 0.3f, 1);

const char* const kButtons[] = {"Undo", "Redo", "Save", "Play", ""};
constexpr int kButtonCount = 5;
const char* const kPageNames[] = {"level", "targets", "colours", "powers"};
// What a collect goal can ask for (colour slots and traps), and a drop-out goal.
const int kCollectItems[] = {0, 1, 2, 3, 4, 5, 6, 9};
// The 0 stands first in these lists because cycle() falls back to the first entry when the present
// value is not listed.
const int kDropOutItems[] = {0, 7, 8};
// Random powers in the order the stepper offers them: those a level draws at random first.
const int kRandomPowers[] = {0, 7, 8, 9, 10, 11, 12, 15, 1, 2, 3, 4, 5, 6};
/// Colour weights and chances at most (the level format's powers take thousandths below 1000).
constexpr int kMaxWeight = 999;
// A chance is clamped to kMaxWeight after each step, so 995 goes up to 999 and from there down to
// 994.
constexpr int kChanceStep = 5;

const char* const kDifficulties[] = {"tutorial", "easy", "medium", "hard", "pinch", "breather"};
const char* const kGoals[] = {"", "score", "shells", "collect", "drop-out", "walkers"};
// Indexed by the power's number, 0 to 12, so the order is fixed by the level format; powerLabel()
// handles 15 apart from the table.
const char* const kPowerNames[] = {"none",        "row",     "column",        "big range", "range",
                                   "colour bomb", "cross",   "+5 moves",      "+10 moves", "countdown 5",
                                   "countdown 9", "mystery", "colour changer"};

// Powers 13 and 14 have no name and are shown as bare numbers, which keeps an odd value in an
// opened level visible.
std::string powerLabel(int p) {
    if (p >= 0 && p <= 12) return kPowerNames[p];
    return p == 15 ? "turns into a trap" : std::to_string(p);
}

std::string propLabel(int prop) {
    static const char* const kNames[] = {"",     "line pieces", "range bomb", "colour bomb",
                                         "swap", "clear",       "shuffle"};
    return prop >= 1 && prop <= 6 ? kNames[prop] : std::to_string(prop);
}

std::string itemLabel(int item) {
    if (item == 0) return "none";
    if (item >= 1 && item <= 6) return "colour " + std::to_string(item);
    return LevelSource::itemName(item);
}

// The next value of `list` after `now`, one step `step` along (wrapping round).
template <size_t N> int cycle(const int (&list)[N], int now, int step) {
    // Only the sign of `step` counts. Going back adds N - 1 instead of subtracting, which keeps
    // the unsigned sum from wrapping: in {0, 7, 8}, one step back from 0 is (0 + 3 + 2) % 3 = 2,
    // giving 8.
    size_t i = 0;
    while (i < N && list[i] != now)
        ++i;
    if (i == N) return list[0];
    return list[(i + N + size_t(step > 0 ? 1 : N - 1)) % N];
}

// A count steps by one up to ten, then by five.
int countStep(int now, int step) {
    // The bound differs by direction so that going up and coming down pass the same numbers: 10
    // goes up to 15, 15 comes down to 10, and 10 comes down to 9. The result stays within 0 to
    // 9999.
    const int by = (step > 0 ? now >= 10 : now > 10) ? 5 : 1;
    return std::clamp(now + step * by, 0, 9999);
}

// Adds a label at z 5 of `parent` and returns it, or null when no label could be made, so a caller
// that keeps the pointer has to test it, as setStatus() does.
engine::Label* text(engine::Node* parent, const std::string& s, float size, const Vec2& at,
                    const Vec2& anchor = Vec2(0.5f, 0.5f)) {
    engine::Label* l = engine::Label::createWithTTF(s, "", size);
    if (!l) return nullptr;
    l->setAnchorPoint(anchor);
    l->setPosition(at);
    parent->addChild(l, 5);
    return l;
}

// A picture of the board scaled to `size` points at `at`; nothing when the file is missing.
void picture(engine::Node* parent, const std::string& path, const Vec2& at, float size, int z) {
    engine::Sprite* s = BoardArt::sprite(path);
    if (!s) return;
    const engine::Size cs = s->getContentSize();
    // Scaling by the longer side keeps the proportions and fits the picture in a square of `size`;
    // an empty content size is left unscaled, as it would divide by zero.
    if (cs.width > 0 && cs.height > 0) s->setScale(size / std::max(cs.width, cs.height));
    s->setPosition(at);
    parent->addChild(s, z);
}

// One step along a road direction 1-8 (up-left clockwise), in design points (y up).
Vec2 directionStep(int dir) {
    // Indexed by direction, with entry 0 for no direction: 2 is up, 4 right, 6 down and 8 left.
    // Diagonal steps are not shortened to length one, so their arrows reach towards the cell's
    // corners.
    static const Vec2 steps[9] = {Vec2(0, 0),  Vec2(-1, 1), Vec2(0, 1),   Vec2(1, 1), Vec2(1, 0),
                                  Vec2(1, -1), Vec2(0, -1), Vec2(-1, -1), Vec2(-1, 0)};
    return dir >= 1 && dir <= 8 ? steps[dir] : Vec2(0, 0);
}

} // namespace

// The position in this list is the tool's index, used by tool_, toolValueIndex_, kPortalTool and
// the palette's hit test. The first of a tool's values is the one it starts with; a closing 0 in
// the power, shell and block lists lets the same tool take the thing away again. The 24 tools fill
// the two rows of twelve that onTouchBegan() accepts.
const std::vector<EditorView::Tool>& EditorView::palette() {
    static const std::vector<Tool> tools = {
        {"rubber", EditorTool::Rubber, {}},
        {"hole", EditorTool::Hole, {}},
        {"cell", EditorTool::Cell, {}},
        {"fill", EditorTool::FillEntry, {}},
        {"exit", EditorTool::Exit, {}},
        {"volcano", EditorTool::Volcano, {}},
        {"road", EditorTool::Road, {4, 5, 6, 7, 8, 1, 2, 3}},
        {"entry", EditorTool::RoadEntry, {4, 5, 6, 7, 8, 1, 2, 3}},
        {"home", EditorTool::RoadExit, {}},
        {"portal", EditorTool::Cell, {}}, // handled by tapCell: entry, then exit
        {"random", EditorTool::Piece, {0}},
        {"colour", EditorTool::Piece, {1, 2, 3, 4, 5, 6}},
        {"drop-out", EditorTool::Piece, {7, 8}},
        {"trap", EditorTool::Piece, {9}},
        {"walker", EditorTool::Piece, {10}},
        {"empty", EditorTool::Piece, {15}},
        {"power", EditorTool::Power, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 0}},
        {"shells", EditorTool::Shells, {1, 2, 3, 0}},
        {"blocks", EditorTool::Blocks, {1, 2, 3, 4, 5, 6, 7, 0}},
        {"cobweb", EditorTool::Cobweb, {}},
        {"spider", EditorTool::Spider, {}},
        {"pitch", EditorTool::Pitch, {}},
        {"lock", EditorTool::Locked, {}},
        {"own shell", EditorTool::PieceShell, {}},
    };
    return tools;
}

namespace {
// Index of the "portal" entry in palette(). It is a plain number, so a tool inserted before that
// entry means this has to move too.
constexpr int kPortalTool = 9;
/// Seconds between two looks at the bot's figures, and the height of their line.
constexpr float kBotInterval = 0.25f;
constexpr float kBotLineTop = 50;
// The function is kept outside the view, so it can be set before an editor exists and is shared by
// later ones. A static inside a function is built at the first call, whatever the order in which
// other files start up.
EditorView::BotFigures& botFigures() {
    static EditorView::BotFigures f;
    return f;
}
bool searchOffered = true;
EditorView::FileDownload& download() {
    static EditorView::FileDownload d;
    return d;
}
} // namespace

// The figures timer asks for this function at every tick, so a change also reaches an editor that
// is already open. `offered` decides whether a tap on the line may switch bots and whether the
// line says so.
void EditorView::setBotFigures(BotFigures figures, bool offered) {
    botFigures() = std::move(figures);
    searchOffered = offered;
}

// Setting a function here switches save() from writing the two files to handing their contents
// over; an empty one switches it back.
void EditorView::setDownload(FileDownload d) {
    download() = std::move(d);
}

// Works out where a level's source and its compiled file lie. `assetsDir` must end with a
// separator, since the level path is joined to it as plain text: "game/assets/" gives
// "game/assets/data/map_7.dat".
EditorPaths EditorPaths::forLevel(const std::string& assetsDir, const std::string& fallbackDir, int mapId) {
    namespace fs = std::filesystem;
    // The calls that take an error code report trouble through it instead of throwing, so a folder
    // that cannot be looked at counts as absent.
    std::error_code ec;
    // With the closing separator the first parent_path() strips just that, and the second strips
    // the folder: "game/assets/" becomes "game/assets", then "game", so the sources are looked for
    // in "game/levels".
    fs::path levels = fs::path(assetsDir).parent_path().parent_path() / "levels";
    if (!fs::is_directory(levels, ec)) levels = fs::path(fallbackDir);
    auto sourceOf = [&levels](int n) {
        char name[32];
        // Source names are padded to two digits and compiled ones are not: level 7 is level_07.txt
        // but map_7.dat, and level 120 is level_120.txt.
        std::snprintf(name, sizeof name, "level_%02d.txt", n);
        return (levels / name).string();
    };
    EditorPaths p;
    p.mapId = mapId;
    // Without a number the first one that has no source is taken: with level_01.txt and
    // level_02.txt present it is 3, and a gap is filled before the end of the row. The search
    // stops at 999, whether or not that file exists.
    if (p.mapId <= 0) {
        p.mapId = 1;
        while (p.mapId < 999 && fs::exists(sourceOf(p.mapId), ec))
            ++p.mapId;
    }
    p.sourcePath = sourceOf(p.mapId);
    p.levelPath = assetsDir + "data/map_" + std::to_string(p.mapId) + ".dat";
    return p;
}

engine::Scene* EditorView::scene(const EditorPaths& paths) {
    engine::Scene* scene = engine::Scene::create();
    EditorView* view = create(paths);
    if (!scene || !view) return nullptr;
    scene->setTag(kSceneTag);
    // The view has to be a direct child of the scene, because playNow() casts its parent to a
    // Scene to find the way back.
    scene->addChild(view);
    return scene;
}

// Inverse of cellAt(). Cells count from the top left, row by row, while y grows upwards, so rows
// are subtracted from kBoardTop: cell 40 is row 4, column 4, and its centre lies 4.5 cells right
// of and below that corner.
Vec2 EditorView::cellCentre(int cell) {
    return Vec2(kBoardLeft + (cell % 9 + 0.5f) * kCell, kBoardTop - (cell / 9 + 0.5f) * kCell);
}

EditorView* EditorView::create(const EditorPaths& paths) {
    auto* v = new EditorView();
    // The paths go in before init(), which opens the source file. A view whose init() fails has
    // not been handed to the autorelease pool yet, so it is deleted here.
    v->paths_ = paths;
    if (!v->init()) {
        delete v;
        return nullptr;
    }
    v->autorelease();
    return v;
}

bool EditorView::init() {
    if (!engine::Layer::init()) return false;
    // One value index per tool, all at the first value. toolValue() and drawPalette() index this
    // without a check, so it must be sized before the first redraw().
    toolValueIndex_.assign(palette().size(), 0);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (files->isFileExist(paths_.sourcePath)) {
        const std::string textIn = files->getStringFromFile(paths_.sourcePath);
        std::vector<std::string> errors;
        if (!doc_.openSource(textIn, errors)) {
            setStatus(paths_.sourcePath + ": " + (errors.empty() ? "cannot be read" : errors.front()) +
                      " - a new level instead; saving will not write over it until it compiles");
            engine::log("EditorView: [%s] %s", paths_.sourcePath.c_str(),
                        errors.empty() ? "" : errors.front().c_str());
            // Remembered for save(), which copies the unreadable file aside before it writes to
            // the same path.
            brokenSource_ = true;
        } else {
            setStatus("opened " + paths_.sourcePath);
        }
    } else {
        setStatus("a new level: " + paths_.sourcePath);
    }

    background_ = engine::LayerColor::create(engine::Color4B(24, 30, 46, 255));
    addChild(background_, -1);
    boardLayer_ = engine::Node::create();
    paletteLayer_ = engine::Node::create();
    settingsLayer_ = engine::Node::create();
    addChild(boardLayer_, 0);
    addChild(paletteLayer_, 1);
    addChild(settingsLayer_, 1);
    // The status was set above, before this label existed: setStatus() stored the text in status_,
    // and the label starts with it.
    statusLabel_ = text(this, status_, kSmallText, Vec2(10, 150), Vec2(0, 0.5f));
    // The width of 620 makes long problem texts wrap and the height of 0 leaves it open; with the
    // anchor at the top left, added lines grow downwards.
    problemsLabel_ = engine::Label::createWithTTF("", "", kSmallText, engine::Size(620, 0));
    if (problemsLabel_) {
        problemsLabel_->setAnchorPoint(Vec2(0, 1));
        problemsLabel_->setPosition(Vec2(10, 135));
        addChild(problemsLabel_, 5);
    }

    botLabel_ = engine::Label::createWithTTF("", "", kSmallText - 1, engine::Size(620, 0));
    if (botLabel_) {
        botLabel_->setAnchorPoint(Vec2(0, 1));
        botLabel_->setPosition(Vec2(10, kBotLineTop));
        botLabel_->setTextColor(engine::Color4B(170, 200, 255, 255));
        addChild(botLabel_, 5);
    }
    // Runs after background_ is made: fitToScreen() does nothing while the visible area stays the
    // same, so a backdrop added later would not get its size from it.
    fitToScreen();

    auto* touch = engine::EventListenerTouchOneByOne::create();
    touch->setSwallowTouches(true);
    touch->setTakesOtherButtons(true); // the right button clears
    touch->onTouchBegan = [this](engine::Touch* t, engine::Event*) { return onTouchBegan(t); };
    touch->onTouchMoved = [this](engine::Touch* t, engine::Event*) { onTouchMoved(t); };
    touch->onTouchEnded = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    // A cancelled touch ends like a lifted one, so a stroke that was begun is closed and painting_
    // does not stay set, which would block the undo keys.
    touch->onTouchCancelled = [this](engine::Touch* t, engine::Event*) { onTouchEnded(t); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, this);
    auto* keys = engine::EventListenerKeyboard::create();
    keys->onKeyPressed = [this](engine::KeyCode key, engine::Event* e) {
        // The event is stopped only when onKey() used the key; other keys go on to whoever listens
        // next.
        if (onKey(key, static_cast<engine::EventKeyboard*>(e)->getModifiers())) e->stopPropagation();
    };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    redraw();
    return true;
}

void EditorView::onEnter() {
    engine::Layer::onEnter();
    // Leaving for a play of the level stops the editor's timers (the scene is cleaned up as it
    // goes): they start again each time it comes back.
    // The screen may change shape at any time (a window resized, a tab turned): fitted each frame.
    schedule([this](float) { fitToScreen(); }, 0, "fit");
    // Fetches the line afresh every quarter second, so it follows edits without a call from the
    // editing code. The hint names the bot a tap would switch to, not the one in use.
    schedule(
        [this](float) {
            if (botFigures() && botLabel_)
                botLabel_->setString(botFigures()(doc_.words(), doc_.hasErrors(), searchBot_) +
                                     (!searchOffered ? ""
                                      : searchBot_   ? "  (tap: greedy bot)"
                                                     : "  (tap: search bot)"));
        },
        kBotInterval, "bot");
}

// Scales and centres the whole view so that the design area fits the visible part of the screen.
// It runs every frame, so an unchanged or empty area returns at once.
void EditorView::fitToScreen() {
    engine::Director* d = engine::Director::getInstance();
    const engine::Rect visible(d->getVisibleOrigin(), d->getVisibleSize());
    if (visible.size.width <= 0 || visible.size.height <= 0 || visible == fittedTo_) return;
    fittedTo_ = visible;
    // The tighter direction decides, and the view is not enlarged beyond 1: a window with half the
    // design width and the full design height gives 0.5.
    const float s = std::min({1.0f, visible.size.width / kDesignWidth, visible.size.height / kDesignHeight});
    // With the anchor at the lower left corner and the position measured to the anchor,
    // setPosition() below places that corner, and scaling does not move it.
    setAnchorPoint(Vec2(0, 0));
    setIgnoreAnchorPointForPosition(false);
    setScale(s);
    const Vec2 at(visible.origin.x + (visible.size.width - kDesignWidth * s) / 2,
                  visible.origin.y + (visible.size.height - kDesignHeight * s) / 2);
    setPosition(at);
    // The backdrop covers the whole visible part, beside the fitted screen too.
    if (background_) {
        // The backdrop is a child of the scaled view, so its place and size are given in the
        // view's own units: the screen offset is taken off first, then both are divided by s.
        background_->setPosition((visible.origin - at) / s);
        background_->setContentSize(engine::Size(visible.size.width / s, visible.size.height / s));
    }
}

bool EditorView::onKey(engine::KeyCode key, unsigned modifiers) {
    // Ctrl (Command on a Mac) with Z undoes; with Y, or with Shift and Z, redoes.
    const bool command = modifiers & (engine::KEYMOD_CTRL | engine::KEYMOD_GUI);
    // Undo and redo are refused while a stroke is being painted, as they would change the document
    // between beginStroke() and endStroke(). False lets the key pass on to other listeners.
    if (!command || painting_) return false;
    const bool shift = modifiers & engine::KEYMOD_SHIFT;
    if (key == engine::KeyCode::KEY_Z && !shift) {
        undo();
    } else if (key == engine::KeyCode::KEY_Y || (key == engine::KeyCode::KEY_Z && shift)) {
        redo();
    } else {
        return false;
    }
    return true;
}

void EditorView::undo() {
    // A half-made portal is dropped, since its entry was picked on the board as it stood before
    // the undo.
    portalFrom_ = -1;
    setStatus(doc_.undo() ? "undone" : "nothing to undo");
    redraw();
}

void EditorView::redo() {
    portalFrom_ = -1;
    setStatus(doc_.redo() ? "redone" : "nothing to redo");
    redraw();
}

// Cell index under a point in the view's units, or -1 outside the board. The range is tested
// before the division because int() cuts towards zero, so a point just left of the board would
// count as column 0. A point 3.2 cells in and 2.7 cells down is 2 * 9 + 3 = 21.
int EditorView::cellAt(const Vec2& p) {
    const float x = p.x - kBoardLeft, y = kBoardTop - p.y;
    if (x < 0 || y < 0 || x >= 9 * kCell || y >= 9 * kCell) return -1;
    return int(y / kCell) * 9 + int(x / kCell);
}

// The chosen tool's present value; 0 for a tool without a list, such as the rubber.
int EditorView::toolValue() const {
    const Tool& t = palette()[static_cast<size_t>(tool_)];
    return t.values.empty() ? 0 : t.values[static_cast<size_t>(toolValueIndex_[static_cast<size_t>(tool_)])];
}

// Selects a tool, or steps its value when it is selected already. An index outside the palette is
// ignored, which the hit test relies on. Each tool keeps its own value while another is in use.
void EditorView::chooseTool(int index) {
    if (index < 0 || index >= int(palette().size())) return;
    const Tool& t = palette()[static_cast<size_t>(index)];
    // The chosen tool tapped again steps through its values (colours, layers, directions).
    if (index == tool_ && !t.values.empty())
        toolValueIndex_[static_cast<size_t>(index)] =
            (toolValueIndex_[static_cast<size_t>(index)] + 1) % int(t.values.size());
    // Set after the comparison above, so the first tap on a tool only selects it: "colour" starts
    // at 1, the next tap gives 2, and after 6 it returns to 1.
    tool_ = index;
    portalFrom_ = -1;
    std::string s = "tool: " + t.label;
    if (t.tool == EditorTool::Power)
        s += " " + powerLabel(toolValue());
    else if (t.tool == EditorTool::Road || t.tool == EditorTool::RoadEntry)
        s += " " + std::to_string(toolValue());
    else if (!t.values.empty() && t.values.size() > 1)
        s += " " + std::to_string(toolValue());
    if (index == kPortalTool) s += ": tap the cell pieces leave, then the cell they come out of";
    setStatus(s);
    redraw();
}

// Applies the chosen tool to one cell, for a tap and for each new cell of a drag. The portal tool
// needs two taps, and portalFrom_ holds the first between them, -1 when none is waiting.
void EditorView::tapCell(int cell) {
    if (cell < 0 || cell > 80) return;
    if (tool_ == kPortalTool) {
        if (portalFrom_ < 0) {
            portalFrom_ = cell;
            setStatus("portal from " + LevelSource::cellName(cell) +
                      ": now tap its exit (the same cell removes it)");
        } else {
            const int from = portalFrom_;
            // Cleared before the result is known, so a refused portal starts over with a new entry
            // cell.
            portalFrom_ = -1;
            const bool done = doc_.setPortal(from, cell == from ? SysMapGrid::kNoLink : cell);
            setStatus(done ? (cell == from ? "portal removed"
                                           : "portal " + LevelSource::cellName(from) + " to " +
                                                 LevelSource::cellName(cell))
                           : "no portal there: it needs a cell that is not road");
        }
        redraw();
        return;
    }
    const Tool& t = palette()[static_cast<size_t>(tool_)];
    // redraw() rebuilds all the nodes, so it is left out when paint() returns false.
    if (doc_.paint(cell, t.tool, toolValue())) redraw();
}

// Either hands the two files to the download function or writes them to paths_; the status line
// tells the result in both cases.
void EditorView::save() {
    if (download()) {
        // The files go to the player's downloads; nothing on file here changes.
        std::string text;
        std::vector<uint8_t> level;
        LevelSaveResult r = doc_.saveFiles(text, level);
        if (!r.saved) return setStatus(r.message);
        // Only the file names are passed on, as the folders of paths_ mean nothing to a download.
        const std::string sourceName = std::filesystem::path(paths_.sourcePath).filename().string(),
                          levelName = std::filesystem::path(paths_.levelPath).filename().string();
        // The compiled level is offered only after the source was taken, and savedAs() is reached
        // only when both were, so a refusal does not mark the document as saved.
        if (!download()(sourceName, text) || !download()(levelName, std::string(level.begin(), level.end())))
            return setStatus("not saved: the browser did not take the files");
        doc_.savedAs(text);
        return setStatus("downloaded " + sourceName + " and " + levelName);
    }
    if (brokenSource_) {
        // The file on disk did not compile: it is kept aside before the first save over it.
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string kept = paths_.sourcePath + ".broken";
        // The copy has to succeed before doc_.save() may replace the original; otherwise the text
        // that did not compile would be lost.
        if (!files->writeStringToFile(files->getStringFromFile(paths_.sourcePath), kept)) {
            setStatus("not saved: cannot keep the old source aside as " + kept);
            return;
        }
    }
    LevelSaveResult r = doc_.save(paths_.sourcePath, paths_.levelPath);
    // Cleared only by a successful save, so later saves from this view leave the .broken copy
    // alone.
    if (r.saved) brokenSource_ = false;
    setStatus(r.message);
}

// Starts the game on the level as edited, without saving it. The words go through the same
// decoding as a level file, so the play sees what the file would give.
void EditorView::playNow() {
    if (doc_.hasErrors()) {
        setStatus("cannot play: the level does not pass the check");
        return;
    }
    std::string error;
    SysMap* record =
        SysMap::createFromData(paths_.mapId, LevelSource::toBytes(doc_.words()), "editor", &error);
    if (!record) {
        setStatus("cannot play: " + error);
        return;
    }
    // The level scene reads the level from the cache: the edited level takes its number's place.
    record->retain();
    for (SysMap*& m : Global::sysMapDefineList)
        if (m->mapId == paths_.mapId) {
            // The list gives up its reference to the old record and takes over the one retained
            // above. The null then tells the line after the loop that the record has found its
            // place; a level new to the list is appended there.
            m->release();
            m = record;
            record = nullptr;
        }
    if (record) Global::sysMapDefineList.push_back(record);
    // The editor plays on a record kept in memory: a heart for the play, and the way back from the
    // level (to the map, after a win or a loss or a quit) comes here.
    UserData* user = UserData::getInstance();
    // A heart is added only when the player has none left.
    if (user->getAP() < 1) user->addAP(1);
    // The counted pointer, copied into the factory below, keeps the editor's scene alive while the
    // board is shown. The same scene comes back, with its document and undo history, instead of a
    // newly built one.
    engine::RefPtr<engine::Scene> self(getParent() ? static_cast<engine::Scene*>(getParent()) : nullptr);
    Global::setSceneFactory(WOT_MAIN, [self](int) { return self.get(); });
    Global::changeScene(WOT_BOARD, paths_.mapId);
}

// Rows and columns are counted from 0: cell 38 reads "row 4, column 2". An issue with a negative
// cell concerns the level as a whole and gets no place.
std::string EditorView::describe(const LevelIssue& issue) {
    std::string s = issue.error ? "" : "(warning) ";
    if (issue.cell >= 0)
        s += "row " + std::to_string(issue.cell / 9) + ", column " + std::to_string(issue.cell % 9) + ": ";
    // The check's own sentence names the cell as r4c3; the prefix above says it in words.
    return s + issue.text;
}

// May be called before the label exists, as init() does; the text is kept in status_ either way.
void EditorView::setStatus(const std::string& s) {
    status_ = s;
    if (statusLabel_) statusLabel_->setString(s);
}

// The layers keep no state of their own: whatever changes the document, the tool, the settings
// page or a waiting portal has to end in this call to be seen.
void EditorView::redraw() {
    drawBoard();
    drawPalette();
    drawSettings();
    drawProblems();
}

// Pictures stack by z: the cell at 1, road or volcano at 2, shells at 3, the piece at 4, its power
// and texts at 5, blocks and pitch at 6, cobweb and spider at 7. The marks node at 8 covers them
// all, so arrows and frames stay visible.
void EditorView::drawBoard() {
    boardLayer_->removeAllChildren();
    engine::DrawNode* back = engine::DrawNode::create();
    engine::DrawNode* marks = engine::DrawNode::create();
    boardLayer_->addChild(back, 0);
    boardLayer_->addChild(marks, 8);
    const LevelWords& w = doc_.words();
    int portalNumber = 0;
    // Per cell: 0 for no portal, n for the entry of portal n, -n for its exit. The whole board is
    // numbered before anything is drawn, because an exit may come before its entry.
    std::vector<int> portalOf(81, 0);
    for (int i = 0; i < 81; ++i) {
        SysMapGrid g;
        // decode() without sanitize(), so the board shows the words as they are, out-of-range
        // values included.
        g.decode(static_cast<unsigned>(w[static_cast<size_t>(kHeaderWords + i)]));
        if (g.isExist && !g.isRoadLinked() && g.linkValue >= 0 && g.linkValue < 81) {
            portalOf[static_cast<size_t>(i)] = ++portalNumber;
            // An exit already numbered keeps its number, while an entry overwrites its own slot
            // above, so a cell that is both is labelled as an entry. If cell 10 leads to 50 as the
            // first portal, 10 gets 1 and 50 gets -1.
            if (portalOf[static_cast<size_t>(g.linkValue)] == 0)
                portalOf[static_cast<size_t>(g.linkValue)] = -portalNumber;
        }
    }
    for (int i = 0; i < 81; ++i) {
        SysMapGrid g;
        g.decode(static_cast<unsigned>(w[static_cast<size_t>(kHeaderWords + i)]));
        const Vec2 c = cellCentre(i);
        const Vec2 lo(c.x - kCell / 2, c.y - kCell / 2), hi(c.x + kCell / 2, c.y + kCell / 2);
        if (!g.isExist) {
            // A hole gets just this frame; other fields its word may still hold are not drawn.
            back->drawRect(lo + Vec2(2, 2), hi - Vec2(2, 2), Color4F(0.3f, 0.33f, 0.4f, 1));
            continue;
        }
        back->drawSolidRect(lo, hi, kCellBack);
        picture(boardLayer_, BoardArt::kGridImage, c, kCell, 1);
        switch (g.gridType) {
        case SysMapGrid::kGridRoad:
            picture(boardLayer_, BoardArt::kRoadImage, c, kCell, 2);
            break;
        case SysMapGrid::kGridRoadEntry:
            picture(boardLayer_, BoardArt::kRoadEntryImage, c, kCell, 2);
            break;
        case SysMapGrid::kGridRoadExit:
            picture(boardLayer_, BoardArt::kRoadExitImage, c, kCell, 2);
            break;
        case SysMapGrid::kGridVolcano:
            picture(boardLayer_, BoardArt::kVolcanoImage, c, kCell, 2);
            break;
        default:
            break;
        }
        if (g.isRoadLinked()) {
            const Vec2 d = directionStep(g.linkValue);
            // Direction 0 gives a step of zero, so a road cell without a direction shows only the
            // dot, in its centre.
            marks->drawSegment(c, c + d * (kCell * 0.4f), 3, Color4F(1, 1, 1, 0.8f));
            marks->drawDot(c + d * (kCell * 0.4f), 6, Color4F(1, 1, 1, 0.8f));
        }
        if (g.shellCnt > 0) picture(boardLayer_, BoardArt::shellImage(g.shellCnt), c, kCell, 3);
        if (g.itemId >= 1 && g.itemId <= BoardArt::kLastKind) {
            // A random start is drawn as a grey dot, left out on a volcano; a cell that starts
            // empty matches neither branch and shows no piece.
            picture(boardLayer_, BoardArt::itemImage(g.itemId), c, kCell * 0.85f, 4);
        } else if (g.itemId == SysMapGrid::kItemRandom && g.gridType != SysMapGrid::kGridVolcano) {
            marks->drawDot(c, 9, Color4F(0.75f, 0.78f, 0.85f, 0.6f));
        }
        // Powers 7 and 8 have pictures; the others show the first six letters of their name, as in
        // "big ra" for "big range".
        if (g.itemBuff == 7 || g.itemBuff == 8)
            picture(boardLayer_, BoardArt::buffImage(g.itemBuff), c, kCell * 0.5f, 5);
        else if (g.itemBuff != 0)
            text(boardLayer_, powerLabel(g.itemBuff).substr(0, 6), kSmallText - 2, c + Vec2(0, -24));
        if (g.itemShell) text(boardLayer_, "shell", kSmallText - 3, c + Vec2(0, 24));
        if (g.itemBlock) text(boardLayer_, "lock", kSmallText - 2, c + Vec2(-20, 24));
        if (g.blockCnt > 0) picture(boardLayer_, BoardArt::blockImage(g.blockCnt), c, kCell, 6);
        if (g.pitch) picture(boardLayer_, BoardArt::kPitchImage, c, kCell, 6);
        if (g.cobweb) picture(boardLayer_, BoardArt::kCobwebImage, c, kCell, 7);
        if (g.spider) {
            const BoardArt::Frames& f = BoardArt::frames(BoardArt::kSpiderSeries);
            if (engine::Sprite* s = BoardArt::animated(f)) {
                s->setPosition(c);
                boardLayer_->addChild(s, 7);
            } else {
                // The word stands in when the animation cannot be made, so the spider still shows
                // on the board.
                text(boardLayer_, "spider", kSmallText - 2, c);
            }
        }
        if (g.fillEntry) {
            // A small triangle at the top edge pointing down, the way new pieces come in.
            const Vec2 tri[3] = {Vec2(c.x - 9, hi.y - 2), Vec2(c.x + 9, hi.y - 2), Vec2(c.x, hi.y - 12)};
            marks->drawSolidPoly(tri, 3, Color4F(0.3f, 0.9f, 0.4f, 1));
        }
        if (g.itemExit) picture(boardLayer_, BoardArt::kExitSignImage, Vec2(c.x, lo.y + 8), kCell * 0.4f, 8);
        const int p = portalOf[static_cast<size_t>(i)];
        // Entries are labelled at the cell's lower edge and exits at the upper edge, with the same
        // number on both ends of a portal.
        if (p > 0) text(boardLayer_, "in " + std::to_string(p), kSmallText - 2, Vec2(c.x, lo.y + 10));
        if (p < 0) text(boardLayer_, "out " + std::to_string(-p), kSmallText - 2, Vec2(c.x, hi.y - 10));
    }
    // The cells the check names, framed: red for errors, amber for warnings.
    for (const LevelIssue& issue : doc_.issues()) {
        // Issues about the whole level name no cell on the board and appear only in the problem
        // list.
        if (issue.cell < 0 || issue.cell > 80) continue;
        const Vec2 c = cellCentre(issue.cell);
        // Drawn 2 points inside the cell, so the frames of neighbouring cells stay apart.
        const Vec2 lo(c.x - kCell / 2 + 2, c.y - kCell / 2 + 2), hi(c.x + kCell / 2 - 2, c.y + kCell / 2 - 2);
        const Color4F& col = issue.error ? kHighlight : kWarning;
        marks->drawSegment(lo, Vec2(hi.x, lo.y), 2, col);
        marks->drawSegment(Vec2(hi.x, lo.y), hi, 2, col);
        marks->drawSegment(hi, Vec2(lo.x, hi.y), 2, col);
        marks->drawSegment(Vec2(lo.x, hi.y), lo, 2, col);
    }
    if (portalFrom_ >= 0) marks->drawDot(cellCentre(portalFrom_), 12, kChosen);
}

void EditorView::drawPalette() {
    paletteLayer_->removeAllChildren();
    engine::DrawNode* back = engine::DrawNode::create();
    paletteLayer_->addChild(back, 0);
    const auto& tools = palette();
    for (size_t i = 0; i < tools.size(); ++i) {
        // Places tool i by remainder and quotient: tool 13 is column 1 of the second row.
        // onTouchBegan() turns a point back into the same index.
        const float x = (i % kPaletteColumns) * kPaletteCell,
                    top = kPaletteTop - (i / kPaletteColumns) * kPaletteRow;
        const Vec2 lo(x + 2, top - kPaletteRow + 2), hi(x + kPaletteCell - 2, top - 2);
        back->drawSolidRect(lo, hi, int(i) == tool_ ? kChosen : kButton);
        const Vec2 c((lo.x + hi.x) / 2, (lo.y + hi.y) / 2);
        const Tool& t = tools[i];
        const int value = t.values.empty() ? 0 : t.values[static_cast<size_t>(toolValueIndex_[i])];
        // Piece values 0 (random) and 15 (empty) have no picture, so only their label is drawn.
        if (t.tool == EditorTool::Piece && value >= 1 && value <= 10)
            picture(paletteLayer_, BoardArt::itemImage(value), c + Vec2(0, 8), 34, 2);
        std::string label = t.label;
        if (t.tool == EditorTool::Shells || t.tool == EditorTool::Blocks)
            label.append(" ").append(std::to_string(value));
        if (t.tool == EditorTool::Road || t.tool == EditorTool::RoadEntry) {
            back->drawSegment(c, c + directionStep(value) * 14, 2, Color4F(1, 1, 1, 1));
        }
        // For the power tool the name of the present power replaces the tool's own label, cut to
        // eight letters to suit the narrow cell.
        if (t.tool == EditorTool::Power) label = powerLabel(value).substr(0, 8);
        text(paletteLayer_, label, 12, Vec2(c.x, lo.y + 9));
    }
}

void EditorView::showSettings(SettingsPage page) {
    settingsPage_ = page;
    setStatus(std::string("settings: ") + kPageNames[int(page)]);
    redraw();
}

// Builds the entries of the present settings page, in reading order, three to a row. Some closures
// hold values copied when the list was made, such as a weight or a count, so a list is good for
// one use: drawing and tapping each build their own. An entry with a null step is plain text, and
// one with an empty label just fills its place in the row. Nine entries fit; the level page uses
// all nine.
std::vector<EditorView::Stepper> EditorView::steppers() {
    const LevelWords& w = doc_.words();
    auto header = [this](int index, int value) { doc_.setHeaderWord(index, value); };
    std::vector<Stepper> out;
    switch (settingsPage_) {
    case SettingsPage::Level: {
        int colours = 0;
        // Words 7 to 12 are the weights of colour slots 1 to 6; a weight of 0 keeps the colour out
        // and is not counted.
        for (int i = 7; i < 13; ++i)
            colours += w[static_cast<size_t>(i)] > 0;
        const std::string goal = w[0] >= 1 && w[0] <= 5 ? kGoals[w[0]] : std::to_string(w[0]);
        // The goals 1 to 5 go round in both directions: from 1 a step back is (1 - 1 - 1 + 5) % 5
        // + 1 = 5, and from 5 a step on is 1.
        out.push_back(
            {"goal " + goal, [this, &w](int step) { doc_.setGoal((w[0] - 1 + step + 5) % 5 + 1); }});
        // The goal's count: a score, the swaps between drop-out releases, the walkers; a collect
        // goal's counts are on the targets page, and breaking every shell has none.
        if (w[0] == 3)
            out.push_back({"targets: next page", [this](int) { settingsPage_ = SettingsPage::Targets; }});
        else if (w[0] == 2)
            out.push_back({"every shell", nullptr});
        else
            out.push_back({(w[0] == 1   ? "score "
                            : w[0] == 4 ? "release "
                                        : "walkers ") +
                               std::to_string(w[1]),
                           [&w, header](int step) {
                               // A score moves by 500 and may fall to 0; the other counts move by
                               // 1 and stop at 1.
                               header(1, std::max(w[0] == 1 ? 0 : 1, w[1] + step * (w[0] == 1 ? 500 : 1)));
                           }});
        out.push_back({std::string(w[4] == 2 ? "seconds " : "moves ") + std::to_string(w[5]),
                       [&w, header](int step) { header(5, std::max(1, w[5] + step)); }});
        out.push_back({std::to_string(colours) + " colours", [this, &w, colours](int step) {
                           // Colours come in and go out from the sixth slot down, at the weight of
                           // the others.
                           const int target = std::clamp(colours + step, 1, 6);
                           // The six writes share one beginStroke() and endStroke(), as a drag
                           // over the board does. Going from 4 colours to 5, slots 1 to 5 keep
                           // their weight, or get 10 if they had none, and slot 6 is set to 0.
                           doc_.beginStroke();
                           for (int i = 0; i < 6; ++i) {
                               const int now = w[static_cast<size_t>(7 + i)];
                               doc_.setHeaderWord(7 + i, i < target ? (now > 0 ? now : 10) : 0);
                           }
                           doc_.endStroke();
                       }});
        for (int star = 0; star < 3; ++star)
            out.push_back(
                {std::to_string(star + 1) + (star ? " stars " : " star ") + std::to_string(w[13 + star]),
                 [&w, header, star](int step) {
                     // Words 13 to 15 are the star scores, each moved alone by 500 and stopped at
                     // 0; their order is not enforced here.
                     header(13 + star, std::max(0, w[static_cast<size_t>(13 + star)] + step * 500));
                 }});
        out.push_back({doc_.difficulty().empty() ? "no band" : doc_.difficulty(), [this](int step) {
                           // A level with no band, or one not in the list, leaves i at 6: a step
                           // on gives entry 7 % 6 = 1, "easy", and a step back gives 11 % 6 = 5,
                           // "breather".
                           int i = 0;
                           while (i < 6 && doc_.difficulty() != kDifficulties[i])
                               ++i;
                           doc_.setDifficulty(kDifficulties[(i + (step > 0 ? 1 : 5)) % 6]);
                       }});
        // There are just two limits, so either half of the entry switches between them and the
        // step goes unused.
        out.push_back({w[4] == 2 ? "limit: seconds" : "limit: moves",
                       [&w, header](int) { header(4, w[4] == 2 ? 1 : 2); }});
        break;
    }
    case SettingsPage::Targets: {
        // The document decides how many targets the goal has. Each one adds three entries, the
        // last of them blank, so every target takes a row of its own.
        const int slots = doc_.targetSlots();
        if (slots == 0) {
            out.push_back(
                {"goal " + std::string(w[0] >= 1 && w[0] <= 5 ? kGoals[w[0]] : "?") + ":", nullptr});
            out.push_back({"no targets to set", nullptr});
            break;
        }
        const bool collect = w[0] == 3;
        for (int slot = 0; slot < slots; ++slot) {
            int item = 0, count = 0;
            doc_.target(slot, item, count);
            out.push_back({"target " + std::to_string(slot + 1) + ": " + itemLabel(item),
                           [this, slot, collect, item, count](int step) {
                               const int next = collect ? cycle(kCollectItems, item, step)
                                                        : cycle(kDropOutItems, item, step);
                               // A target given an item starts at ten pieces (or one drop-out).
                               doc_.setTarget(slot, next, count > 0 ? count : collect ? 10 : 1);
                           }});
            // An empty slot has no count to set.
            if (item)
                out.push_back({"count " + std::to_string(count), [this, slot, item, count](int step) {
                                   // countStep() can return 0, but a target that has an item keeps
                                   // a count of at least 1.
                                   doc_.setTarget(slot, item, std::max(1, countStep(count, step)));
                               }});
            else
                out.push_back({"", nullptr});
            out.push_back({"", nullptr});
        }
        break;
    }
    case SettingsPage::Colours:
        for (int slot = 1; slot <= 6; ++slot) {
            // Slot 1 is word 7. A weight of 0 is shown as "out".
            const int weight = w[static_cast<size_t>(6 + slot)];
            out.push_back(
                {"colour " + std::to_string(slot) + ": " + (weight ? std::to_string(weight) : "out"),
                 [this, slot, weight](int step) {
                     doc_.setColourWeight(slot, std::clamp(weight + step, 0, kMaxWeight));
                 }});
        }
        break;
    case SettingsPage::Powers:
        for (int slot = 0; slot < 3; ++slot) {
            int power = 0, chance = 0;
            doc_.randomPower(slot, power, chance);
            out.push_back({"random " + std::to_string(slot + 1) + ": " + powerLabel(power).substr(0, 12),
                           [this, slot, power, chance](int step) {
                               const int next = cycle(kRandomPowers, power, step);
                               // A power picked while the chance is 0 starts at 20 in 1000;
                               // otherwise the chance is carried over to the new power.
                               doc_.setRandomPower(slot, next, chance > 0 ? chance : 20);
                           }});
            if (power)
                out.push_back({std::to_string(chance) + " in 1000", [this, slot, power, chance](int step) {
                                   // The level word holds both numbers, as word / 1000 and word %
                                   // 1000, so 7020 means power 7 at 20. A chance of 1000 would run
                                   // into the power, hence the limit of 999.
                                   doc_.setRandomPower(
                                       slot, power, std::clamp(chance + step * kChanceStep, 0, kMaxWeight));
                               }});
            else
                out.push_back({"", nullptr});
            out.push_back({"", nullptr});
        }
        break;
    }
    return out;
}

void EditorView::drawSettings() {
    settingsLayer_->removeAllChildren();
    engine::DrawNode* back = engine::DrawNode::create();
    settingsLayer_->addChild(back, 0);
    const float bw = kDesignWidth / kButtonCount;
    for (int i = 0; i < kButtonCount; ++i) {
        // Only the colour changes: a tap on a greyed button still reaches undo() or redo(), which
        // then say that there is nothing to do.
        const bool off = (i == 0 && !doc_.canUndo()) || (i == 1 && !doc_.canRedo());
        const bool pages = i == kButtonCount - 1;
        back->drawSolidRect(Vec2(i * bw + 4, kButtonY - kButtonHeight / 2),
                            Vec2((i + 1) * bw - 4, kButtonY + kButtonHeight / 2),
                            off     ? Color4F(0.25f, 0.27f, 0.3f, 1)
                            : pages ? kButton
                                    : Color4F(0.25f, 0.55f, 0.35f, 1));
        // The last button turns the settings' pages; it names the page shown.
        const std::string label = pages ? std::string(kPageNames[int(settingsPage_)]) + " >" : kButtons[i];
        text(settingsLayer_, label, pages ? kTextSize - 2 : kTextSize, Vec2((i + 0.5f) * bw, kButtonY));
    }
    const std::vector<Stepper> list = steppers();
    // Entry i sits in column i % 3 of row i / 3, the grid the hit test in onTouchBegan() reads
    // back; an entry past the ninth would be neither drawn nor reachable.
    for (size_t i = 0; i < list.size() && i < 9; ++i) {
        if (list[i].label.empty()) continue;
        const float x = (i % 3) * kStepperWidth, top = kStepperTop - float(i / 3) * kStepperHeight;
        // The frame and arrows are drawn only for entries that react to a tap.
        if (list[i].step) {
            back->drawRect(Vec2(x + 3, top - kStepperHeight + 3), Vec2(x + kStepperWidth - 3, top - 3),
                           Color4F(0.5f, 0.55f, 0.7f, 1));
            text(settingsLayer_, "<", kTextSize, Vec2(x + 14, top - kStepperHeight / 2));
            text(settingsLayer_, ">", kTextSize, Vec2(x + kStepperWidth - 14, top - kStepperHeight / 2));
        }
        text(settingsLayer_, list[i].label, kSmallText,
             Vec2(x + kStepperWidth / 2, top - kStepperHeight / 2));
    }
    // The props bar's four props follow from the limit and the goal: shown, not set.
    if (SysMap* record = SysMap::createFromData(paths_.mapId, LevelSource::toBytes(doc_.words()), "editor")) {
        // The record is decoded anew on each redraw just to read its propsId; if none can be made,
        // the line is left out.
        std::string props = "props offered (from the limit and the goal):";
        for (int i = 0; i < 4; ++i)
            props.append(i ? ", " : " ").append(propLabel(record->propsId[i]));
        text(settingsLayer_, props, kSmallText - 2,
             Vec2(kDesignWidth / 2, kStepperTop - 3 * kStepperHeight - 10));
    }
}

void EditorView::drawProblems() {
    if (!problemsLabel_) return;
    std::string s;
    int shown = 0, errors = 0;
    for (const LevelIssue& i : doc_.issues())
        errors += i.error;
    // Errors first: they stop a save.
    for (int pass = 0; pass < 2; ++pass)
        for (const LevelIssue& i : doc_.issues()) {
            // The first pass takes errors, the second warnings, under one shared limit: 4 errors
            // and 3 warnings show all the errors, one warning and "... and 2 more".
            if (i.error != (pass == 0) || shown >= kProblemLines) continue;
            s += describe(i) + "\n";
            ++shown;
        }
    const int total = int(doc_.issues().size());
    if (total > shown) s += "... and " + std::to_string(total - shown) + " more\n";
    if (total == 0) s = "The level passes the check.";
    problemsLabel_->setString(s);
    // Red as soon as there is one error; warnings alone keep the calm colour.
    problemsLabel_->setTextColor(errors ? engine::Color4B(255, 120, 110, 255)
                                        : engine::Color4B(200, 220, 200, 255));
}

// Sorts a press by position: board, bot line, palette, top buttons, then steppers. The areas are
// compared in the view's own units, so the scale set by fitToScreen() plays no part.
bool EditorView::onTouchBegan(engine::Touch* t) {
    const Vec2 p = convertToNodeSpace(t->getLocation());
    const int cell = cellAt(p);
    // The right button clears cells, whatever the tool; it does nothing elsewhere.
    if (t->getButton() != engine::TouchButton::PRIMARY) {
        if (t->getButton() != engine::TouchButton::SECONDARY || cell < 0) return false;
        // erasing_ makes the drag go on with the rubber, whatever tool is chosen, and painting_
        // makes onTouchEnded() close the stroke.
        painting_ = erasing_ = true;
        portalFrom_ = -1;
        doc_.beginStroke();
        lastPainted_ = cell;
        if (doc_.paint(cell, EditorTool::Rubber)) redraw();
        return true;
    }
    if (cell >= 0) {
        // The portal tool does not paint, so dragging across cells cannot pick the exit by
        // accident; for other tools the stroke must be open before tapCell() paints the first
        // cell.
        painting_ = tool_ != kPortalTool;
        if (painting_) doc_.beginStroke();
        lastPainted_ = cell;
        tapCell(cell);
        return true;
    }
    if (p.y < kBotLineTop && p.y >= 0 && botFigures() && searchOffered) {
        searchBot_ = !searchBot_;
        return true;
    }
    if (p.y < kPaletteTop && p.y >= kPaletteTop - 2 * kPaletteRow && p.x >= 0 && p.x < kDesignWidth) {
        // A point 70 below the top of the palette is row int(70 / 62) = 1. On the very bottom edge
        // the row comes out as 2, an index of 24 or more, which chooseTool() ignores.
        const int col = int(p.x / kPaletteCell), row = int((kPaletteTop - p.y) / kPaletteRow);
        chooseTool(row * kPaletteColumns + col);
        return true;
    }
    if (std::abs(p.y - kButtonY) <= kButtonHeight / 2 && p.x >= 0 && p.x < kDesignWidth) {
        switch (int(p.x / (kDesignWidth / kButtonCount))) {
        case 0:
            undo();
            break;
        case 1:
            redo();
            break;
        case 2:
            save();
            break;
        case 3:
            playNow();
            // Returns without the redraw below: the view may be on its way out, and a refusal has
            // already been shown by setStatus().
            return true;
        default:
            showSettings(SettingsPage((int(settingsPage_) + 1) % kSettingsPages));
            break;
        }
        redraw();
        return true;
    }
    if (p.y <= kStepperTop && p.y > kStepperTop - 3 * kStepperHeight && p.x >= 0 && p.x < kDesignWidth) {
        const int col = std::clamp(int(p.x / kStepperWidth), 0, 2),
                  row = int((kStepperTop - p.y) / kStepperHeight);
        // The left half of an entry steps back and the right half steps on, matching the two
        // arrows. A point 45 below kStepperTop is row int(45 / 40) = 1, so entries 3 to 5.
        const int step = p.x - col * kStepperWidth < kStepperWidth / 2 ? -1 : 1;
        std::vector<Stepper> list = steppers();
        const size_t i = size_t(row * 3 + col);
        // A place past the end of the list, or one with a null step, does nothing.
        if (i < list.size() && list[i].step) list[i].step(step);
        redraw();
        return true;
    }
    return false;
}

void EditorView::onTouchMoved(engine::Touch* t) {
    if (!painting_) return;
    const int cell = cellAt(convertToNodeSpace(t->getLocation()));
    // Moves within one cell are ignored, so a cell is painted once as the finger crosses it.
    // Leaving the board does not end the stroke; painting goes on when the finger returns.
    if (cell < 0 || cell == lastPainted_) return;
    lastPainted_ = cell;
    if (erasing_) {
        if (doc_.paint(cell, EditorTool::Rubber)) redraw();
        return;
    }
    tapCell(cell);
}

void EditorView::onTouchEnded(engine::Touch*) {
    // Touches on buttons, steppers, the palette or with the portal tool opened no stroke, so there
    // is none to close.
    if (painting_) doc_.endStroke();
    painting_ = erasing_ = false;
    lastPainted_ = -1;
    // Drawn once more after the stroke is closed, so the Undo and Redo buttons show canUndo() and
    // canRedo() as they stand now.
    redraw();
}
