// The renderer demo (merryden --demo): every node type the game draws, side by side with a
// caption, so the SDL renderer can be checked by eye and by screenshot tests. Its images are
// made in code, so it needs no assets; the captions use the default font.
#pragma once

#include "engine/Application.h"
#include "engine/Types.h"

namespace engine {
class Scene;
}

namespace engine::sdl {

class DemoScene {
  public:
    /// The cells, left to right and top to bottom.
    enum Cell {
        SPRITES,
        LAYER_COLOR,
        DRAW_NODE,
        CLIPPING,
        PROGRESS,
        LABEL_ATLAS,
        TTF_LABEL,
        MOTION_STREAK,
        CELL_COUNT
    };
    static constexpr int COLUMNS = 2;
    static constexpr int ROWS = 4;
    /// The digits shown by the label atlas cell.
    static constexpr const char* ATLAS_DIGITS = "0123456789";
    /// Size of one digit of the generated atlas, pixels.
    static constexpr int DIGIT_WIDTH = 24, DIGIT_HEIGHT = 32;

    /// A new auto-released demo scene laid out in the director's visible area.
    static Scene* create();
    /// The rectangle of a cell in design points (within the visible area).
    static Rect cellRect(int cell);
    /// Whether pixel (x, y) of a digit's cell is lit in the generated atlas (y down).
    static bool digitPixel(int digit, int x, int y);
};

/// The application object of the demo: the view and design resolution the game uses, then the
/// demo scene.
class DemoApp : public Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

} // namespace engine::sdl
