// Pictures for the board: sprites from image files and frame series from sheets, both looked up
// once per process and remembered, and nothing at all while drawing is off. A missing image or
// frame list yields null or an empty list, and the effect that needs it is skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/Types.h"

namespace engine {
class ActionInterval;
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace BoardArt {

using Frames = std::vector<engine::SpriteFrame*>;

// --- the names of the board's pictures ----------------------------------------------------------
// The drawing code asks for files only through these, and namedFiles() lists them all, so the
// asset test and the drawing cannot disagree about a name.

inline constexpr const char* kGridImage = "res/grid.png";
inline constexpr const char* kRoadImage = "res/road.png";
inline constexpr const char* kRoadEntryImage = "res/road_entry.png";
inline constexpr const char* kRoadExitImage = "res/road_exit.png";
inline constexpr const char* kExitSignImage = "res/exit_sign.png";
inline constexpr const char* kCobwebImage = "res/cobweb.png";
inline constexpr const char* kPitchImage = "res/pitch.png";
inline constexpr const char* kVolcanoImage = "res/volcano.png";
inline constexpr const char* kBorderLineLong = "res/map_border_line_l.png";
inline constexpr const char* kBorderLineShort = "res/map_border_line_s.png";
inline constexpr const char* kBorderCornerOut = "res/map_border_corner_out.png";
inline constexpr const char* kBorderCornerIn = "res/map_border_corner_in.png";
inline constexpr const char* kDigitsImage = "res/num.png";
inline constexpr const char* kColorBombImage = "res/item_color.png";
inline constexpr const char* kDieTimeBackImage = "res/buff_dietime_bg.png";
inline constexpr const char* kEffectLineImage = "res/effect_line.png";
inline constexpr const char* kEffectRangeImage1 = "res/effect_range_1.png";
inline constexpr const char* kEffectRangeImage2 = "res/effect_range_2.png";
inline constexpr const char* kWheelImages[2] = {"res/pair_effect_wheel_1.png", "res/pair_effect_wheel_2.png"};
inline constexpr const char* kArrowImage = "res/arrow.png";
inline constexpr const char* kLockImage = "res/item_lock.png";       ///< over a locked piece
inline constexpr const char* kItemShellImage = "res/item_shell.png"; ///< over a piece with its own shell

inline constexpr int kShellLayers = 3; ///< shell_1 .. shell_3
inline constexpr int kBlockLayers = 7; ///< block_1 .. block_7
inline constexpr int kLastKind = 10;   ///< item_1 .. item_10

std::string itemImage(int kind);     ///< "res/item_<kind>.png"
std::string shellImage(int layers);  ///< "res/shell_<n>.png"
std::string blockImage(int layers);  ///< "res/block_<n>.png"
std::string buffImage(int power);    ///< "res/buff_<power>.png" (powers 7, 8)
std::string dieTimeImage(int count); ///< "res/buff_dietime_<0-9>.png"

/// A frame list: "res/<name>.plist" with frames <prefix>1.png, <prefix>2.png, ...
struct Series {
    std::string name;
    std::string prefix;
};

inline const Series kSpiderSeries{"spider", "spider"};
inline const Series kPortalInSeries{"trans_down", "trans_down_"};
inline const Series kPortalOutSeries{"trans_up", "trans_up_"};
inline const Series kClearSeries{"clear", "clear_"};
inline const Series kSelectSeries{"grid_border", "grid_border_"};
inline const Series kArrowHitSeries{"arrow_hit", "arrow_hit_"};

/// One-shot effects played at a cell: the list "res/<name>.plist", frames <name>_1.png, ...
Series oneShot(const std::string& name);
std::string shellClearEffect(int layers); ///< "shell_clear_<n>"
std::string blockClearEffect(int layers); ///< "block_clear_<n>"
inline constexpr const char* kPitchClearEffect = "pitch_clear";
inline constexpr const char* kCobwebClearEffect = "cobweb_clear";
inline constexpr const char* kSpiderClearEffect = "spider_clear";
inline constexpr const char* kTrapClearEffect = "trap_clear";

Series itemEffect(int kind);  ///< "itemEffect_<kind>" / "itemEffect_<kind>_"
Series buffEffect(int power); ///< "buffeffect_<power>" / "buffeffect_<power>_"

/// Every file the board can ask for. A list marked optional may be missing (the drawing then
/// shows another picture or nothing extra), but when it is there it must load.
struct NamedFiles {
    struct List {
        Series series;
        bool optional = false;
    };
    std::vector<std::string> images;
    std::vector<List> frameLists;
};
NamedFiles namedFiles();

/// frames(series.name, series.prefix).
const Frames& frames(const Series& series);

/// The image as a sprite (auto-released), or null when drawing is off or the file is missing.
engine::Sprite* sprite(const std::string& path);
/// The image turned clockwise by `quarterTurns` × 90° as a picture of its own (made once per
/// process), so that it is drawn unrotated; `anchor` is the anchor the rotated image would have,
/// and the sprite's anchor puts the same point at its position. Null as for sprite().
engine::Sprite* turnedSprite(const std::string& path, int quarterTurns, const engine::Vec2& anchor);
/// The sub-rectangle `rect` (pixels, y down) of an image, or null.
engine::Sprite* sprite(const std::string& path, const engine::Rect& rect);
/// The frames prefix1.png, prefix2.png, ... of "res/<name>.plist"; empty when drawing is off or
/// the sheet is missing.
const Frames& frames(const std::string& name, const std::string& prefix);
/// A sprite showing the series; null for an empty series.
engine::Sprite* animated(const Frames& frames);
/// One pass over the frames at `delay` seconds per frame; null for an empty series.
engine::ActionInterval* animate(const Frames& frames, float delay);
/// A sprite playing the series once at `delay` per frame at `position` in `parent`, removed at
/// the end. Nothing for an empty series.
void playOnce(engine::Node* parent, const Frames& frames, float delay, const engine::Vec2& position);
/// A sprite looping the series at `delay` per frame, or null.
engine::Sprite* looping(const Frames& frames, float delay);

} // namespace BoardArt
