// The level editor's screen: the 9 x 9 board drawn with the board's own pictures, a palette of
// everything a cell can hold, steppers for the level's settings, undo, redo, save and play, and
// the level check's findings in words with their cells framed in red. Edits go to a LevelDoc;
// the screen redraws from it after every change.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/DesignSize.h"
#include "editor/LevelDoc.h"
#include "engine/Events.h"
#include "engine/Scene.h"

namespace engine {
class DrawNode;
class Label;
class Scene;
class Touch;
} // namespace engine

/// Where the editor reads and writes its level.
struct EditorPaths {
    int mapId = 1;          ///< the level's number: the names below, and the level played
    std::string sourcePath; ///< levels/level_NN.txt
    std::string levelPath;  ///< assets/data/map_N.dat

    /// The paths of level `mapId` (0: the first number without a source) beside `assetsDir`
    /// (ending in '/'): sources in its sibling "levels/" folder, else in `fallbackDir`.
    static EditorPaths forLevel(const std::string& assetsDir, const std::string& fallbackDir, int mapId);
};

class EditorView : public engine::Layer {
  public:
    /// Board cell and the board's top-left corner, in the editor's own points (its design screen,
    /// fitted whole into the visible area: smaller on a 3:4 screen).
    static constexpr float kCell = 70;
    static constexpr float kBoardLeft = 5;
    static constexpr float kBoardTop = 920;
    /// The tag of the editor's scene (`state` reports it as "editor").
    static constexpr int kSceneTag = 3;

    /// A running scene holding the editor on `paths.sourcePath` (a new level when it does not
    /// exist; a source that does not compile opens as a new level and says why).
    static engine::Scene* scene(const EditorPaths& paths);
    static EditorView* create(const EditorPaths& paths);
    bool init() override;
    void onEnter() override;

    LevelDoc& doc() { return doc_; }
    /// Cell under a point of the editor's own, or -1.
    static int cellAt(const engine::Vec2& p);
    /// The centre of a cell, in the editor's own points.
    static engine::Vec2 cellCentre(int cell);
    /// One palette entry: what it paints and how it is shown.
    struct Tool {
        std::string label;
        EditorTool tool;
        std::vector<int> values; ///< tapping the chosen tool again steps through these
    };
    static const std::vector<Tool>& palette();
    void chooseTool(int index);
    int toolIndex() const { return tool_; }
    int toolValue() const;
    /// Paints with the chosen tool (the portal tool: first tap the entry, then the exit).
    void tapCell(int cell);
    /// Writes the source and the level file; the status line says what happened.
    void save();
    /// One step back or forth (the buttons, Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z).
    void undo();
    void redo();
    /// The settings shown above the board: the level's, the goal's targets, the colours' weights
    /// or the random powers of new pieces.
    enum class SettingsPage { Level, Targets, Colours, Powers };
    static constexpr int kSettingsPages = 4;
    void showSettings(SettingsPage page);
    SettingsPage settingsPage() const { return settingsPage_; }
    /// One stepper of the shown page: its text and what a tap does (-1 left half, +1 right).
    struct Stepper {
        std::string label;
        std::function<void(int step)> step; ///< null: a text without arrows
    };
    /// The shown page's steppers, row by row, three to a row (an empty label leaves a gap).
    std::vector<Stepper> steppers();
    /// Plays the level as it stands in the level scene, then comes back here.
    void playNow();
    /// The background bot's figures for the level as it stands; `search` asks for the search bot.
    /// The desktop installs one; without it the editor shows none.
    using BotFigures = std::function<std::string(const LevelWords& words, bool hasErrors, bool search)>;
    /// `searchOffered`: a tap on the figures switches to the search bot (not where it cannot play).
    static void setBotFigures(BotFigures figures, bool searchOffered = true);
    /// Where Save puts the files instead of writing them in place (the browser downloads them):
    /// the file's name (level_NN.txt, map_N.dat) and its bytes; false when it could not be done.
    using FileDownload = std::function<bool(const std::string& name, const std::string& bytes)>;
    static void setDownload(FileDownload download);
    /// The status line's text (last action or refusal).
    const std::string& status() const { return status_; }
    /// The findings as the editor shows them: "row 4, column 3: portal to a hole".
    static std::string describe(const LevelIssue& issue);

    /// Fits the editor's design screen whole into the visible part of the screen (a landscape
    /// window shows less height, a tall phone less width), centred; nothing when it is as fitted.
    void fitToScreen();

  private:
    bool onKey(engine::KeyCode key, unsigned modifiers);
    void redraw();
    void drawBoard();
    void drawPalette();
    void drawSettings();
    void drawProblems();
    bool onTouchBegan(engine::Touch* t);
    void onTouchMoved(engine::Touch* t);
    void onTouchEnded(engine::Touch* t);
    void setStatus(const std::string& s);

    EditorPaths paths_;
    LevelDoc doc_;
    SettingsPage settingsPage_ = SettingsPage::Level;
    int tool_ = 2;
    std::vector<int> toolValueIndex_;
    int portalFrom_ = -1;
    int lastPainted_ = -1;
    bool painting_ = false;
    bool erasing_ = false;      ///< a right-button stroke: clears whatever the tool
    bool brokenSource_ = false; ///< the file on disk did not compile: kept aside at the first save
    std::string status_;
    engine::Node* boardLayer_ = nullptr;
    engine::Node* paletteLayer_ = nullptr;
    engine::Node* settingsLayer_ = nullptr;
    engine::Label* statusLabel_ = nullptr;
    engine::Label* problemsLabel_ = nullptr;
    engine::Label* botLabel_ = nullptr;
    engine::Node* background_ = nullptr;
    engine::Rect fittedTo_;
    bool searchBot_ = false;
};
