/*
 * Builds sprites, frame series and effects for the board from file names, and remembers what it
 * has looked up. A path goes through sprite() or turnedSprite(), a series through frames() and on
 * to animated(), animate(), playOnce() or looping(). Existence answers, turned textures and frame
 * series stay in static maps that are not emptied here, so a file found missing once stays missing
 * for the process. While MapBoard's drawing switch is off, the lookups yield null or an empty list
 * and the effects do nothing.
 */
#include "board/BoardArt.h"

#include <cstring>
#include <map>
#include <utility>

#include "app/Res.h"
#include "board/MapBoard.h"
#include "board/MapItemBuff.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace BoardArt {

namespace {

bool imageExists(const std::string& path) {
    static std::map<std::string, bool> known;
    auto it = known.find(path);
    if (it != known.end()) return it->second;
    bool exists = engine::FileUtils::getInstance()->isFileExist(path);
    known.emplace(path, exists);
    return exists;
}

} // namespace

std::string itemImage(int kind) {
    return "res/item_" + std::to_string(kind) + ".png";
}
std::string shellImage(int layers) {
    return "res/shell_" + std::to_string(layers) + ".png";
}
std::string blockImage(int layers) {
    return "res/block_" + std::to_string(layers) + ".png";
}
std::string buffImage(int power) {
    return "res/buff_" + std::to_string(power) + ".png";
}
std::string dieTimeImage(int count) {
    return "res/buff_dietime_" + std::to_string(count) + ".png";
}
Series oneShot(const std::string& name) {
    return {name, name + "_"};
}
std::string shellClearEffect(int layers) {
    return "shell_clear_" + std::to_string(layers);
}
std::string blockClearEffect(int layers) {
    return "block_clear_" + std::to_string(layers);
}
Series itemEffect(int kind) {
    const std::string name = "itemEffect_" + std::to_string(kind);
    return {name, name + "_"};
}
Series buffEffect(int power) {
    const std::string name = "buffeffect_" + std::to_string(power);
    return {name, name + "_"};
}

// The list follows the constants and the name functions by hand: a new picture that is not added
// here goes unnoticed by whoever checks the list.
NamedFiles namedFiles() {
    NamedFiles n;
    n.images = {kGridImage,       kRoadImage,         kRoadEntryImage,    kRoadExitImage,  kExitSignImage,
                kCobwebImage,     kPitchImage,        kVolcanoImage,      kBorderLineLong, kBorderLineShort,
                kBorderCornerOut, kBorderCornerIn,    kDigitsImage,       kColorBombImage, kDieTimeBackImage,
                kEffectLineImage, kEffectRangeImage1, kEffectRangeImage2, kWheelImages[0], kWheelImages[1],
                kArrowImage,      kLockImage,         kItemShellImage};
    for (int k = 1; k <= kLastKind; ++k)
        n.images.push_back(itemImage(k));
    for (int i = 1; i <= kShellLayers; ++i)
        n.images.push_back(shellImage(i));
    for (int i = 1; i <= kBlockLayers; ++i)
        n.images.push_back(blockImage(i));
    for (int power : {int(BuffAddLimit5), int(BuffAddLimit10)})
        n.images.push_back(buffImage(power));
    for (int c = 0; c <= 9; ++c)
        n.images.push_back(dieTimeImage(c));

    for (const Series* s : {&kSpiderSeries, &kPortalInSeries, &kPortalOutSeries, &kClearSeries,
                            &kSelectSeries, &kArrowHitSeries})
        n.frameLists.push_back({*s, false});
    for (int i = 1; i <= kShellLayers; ++i)
        n.frameLists.push_back({oneShot(shellClearEffect(i)), false});
    for (int i = 1; i <= kBlockLayers; ++i)
        n.frameLists.push_back({oneShot(blockClearEffect(i)), false});
    for (const char* e : {kPitchClearEffect, kCobwebClearEffect, kSpiderClearEffect, kTrapClearEffect})
        n.frameLists.push_back({oneShot(e), false});
    // A piece without its animation shows its image; a power without its overlay shows none.
    for (int k = 1; k <= kLastKind; ++k)
        n.frameLists.push_back({itemEffect(k), true});
    for (int power : {int(BuffLineRow), int(BuffLineColumn), int(BuffBigRange), int(BuffRange),
                      int(BuffCrossLine), int(BuffRandomBuff), int(BuffRandomColor)})
        n.frameLists.push_back({buffEffect(power), true});
    return n;
}

const Frames& frames(const Series& series) {
    return frames(series.name, series.prefix);
}

engine::Sprite* sprite(const std::string& path) {
    if (!MapBoard::isDrawingEnabled() || !imageExists(path)) return nullptr;
    return engine::Sprite::create(path);
}

engine::Sprite* turnedSprite(const std::string& path, int quarterTurns, const engine::Vec2& anchor) {
    using engine::Vec2;
    // Brings any number of turns into 0 to 3: -1 % 4 is -1 in C++, plus 4 gives 3, and 5 gives 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    engine::Sprite* plain = sprite(path);
    if (!plain || turns == 0) {
        if (plain) plain->setAnchorPoint(anchor);
        return plain;
    }
    static std::map<std::string, engine::RefPtr<engine::Texture2D>> turned;
    engine::Texture2D* source = plain->getTexture();
    // The angle and the texture's own key together name the result, so one image turned by 90 and
    // by 180 gets two entries.
    const std::string key = "turned" + std::to_string(turns * 90) + ":" + source->getKey();
    // A reference into the map: assigning to it below stores the texture, and an entry left null
    // by a failure is tried again on the next call.
    engine::RefPtr<engine::Texture2D>& made = turned[key];
    if (!made) {
        const int w = source->getPixelsWide(), h = source->getPixelsHigh();
        const std::vector<uint8_t>& from = source->getPixels();
        // The copy works on four bytes per pixel and would leave the buffer with less data, so the
        // plain sprite is returned unturned.
        if (from.size() != size_t(w) * size_t(h) * 4) return plain;
        // Quarter turns exchange width and height. For turn 1 of an image 2 wide and 3 high, the
        // top left pixel (0, 0) goes to nx = 3 - 1 - 0 = 2, ny = 0, the top right of the 3 by 2
        // result.
        const int nw = turns == 2 ? w : h, nh = turns == 2 ? h : w;
        std::vector<uint8_t> to(from.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Rows run from the top; clockwise turns.
                const int nx = turns == 1 ? h - 1 - y : turns == 2 ? w - 1 - x : y;
                const int ny = turns == 1 ? x : turns == 2 ? h - 1 - y : w - 1 - x;
                std::memcpy(&to[(size_t(ny) * size_t(nw) + size_t(nx)) * 4],
                            &from[(size_t(y) * size_t(w) + size_t(x)) * 4], 4);
            }
        made = engine::Texture2D::createWithPixels(nw, nh, std::move(to), key);
        if (!made) return plain;
    }
    engine::Sprite* s = engine::Sprite::createWithTexture(made.get());
    if (!s) return plain;
    // The point at `anchor` of the image, after the turn (y up).
    const Vec2 a = turns == 1   ? Vec2(anchor.y, 1 - anchor.x)
                   : turns == 2 ? Vec2(1 - anchor.x, 1 - anchor.y)
                                : Vec2(1 - anchor.y, anchor.x);
    // With turn 1 the bottom centre (0.5, 0) becomes (0, 0.5), the left centre, so the same point
    // of the picture stays at the sprite's position.
    s->setAnchorPoint(a);
    return s;
}

engine::Sprite* sprite(const std::string& path, const engine::Rect& rect) {
    if (!MapBoard::isDrawingEnabled() || !imageExists(path)) return nullptr;
    return engine::Sprite::create(path, rect);
}

const Frames& frames(const std::string& name, const std::string& prefix) {
    static const Frames none;
    // Returns before anything is stored, so switching drawing on later still loads the series.
    if (!MapBoard::isDrawingEnabled()) return none;
    // The series are kept (and their frames retained) for the life of the process, so a reset of
    // the engine's frame cache cannot leave them dangling.
    struct Series {
        Frames frames;
        // The frame pointers above own nothing; these references keep them valid.
        std::vector<engine::RefPtr<engine::SpriteFrame>> keep;
    };
    static std::map<std::pair<std::string, std::string>, Series> known;
    auto key = std::make_pair(name, prefix);
    auto it = known.find(key);
    if (it == known.end()) {
        const std::string plist = "res/" + name + ".plist";
        Series series;
        // A missing sheet leaves an empty list, which is stored too, so it is not loaded again.
        series.frames = Res::createFramesWithPList(plist.c_str(), prefix.c_str());
        for (engine::SpriteFrame* f : series.frames)
            series.keep.emplace_back(f);
        it = known.emplace(key, std::move(series)).first;
    }
    // References into a std::map survive later insertions, so callers may hold the result.
    return it->second.frames;
}

engine::Sprite* animated(const Frames& series) {
    return Res::createSpriteWithFrames(series);
}

engine::ActionInterval* animate(const Frames& series, float delay) {
    return Res::createAnimateWithFrames(series, nullptr, delay);
}

void playOnce(engine::Node* parent, const Frames& series, float delay, const engine::Vec2& position) {
    if (series.empty() || !parent) return;
    engine::Sprite* s = animated(series);
    engine::ActionInterval* play = animate(series, delay);
    if (!s || !play) return;
    s->setPosition(position);
    parent->addChild(s);
    // The parent owns the sprite from addChild on, and RemoveSelf takes it out after the last
    // frame, so nobody has to keep track of it.
    s->runAction(engine::Sequence::create({play, engine::RemoveSelf::create()}));
}

engine::Sprite* looping(const Frames& series, float delay) {
    engine::Sprite* s = animated(series);
    engine::ActionInterval* play = animate(series, delay);
    if (!s || !play) return nullptr;
    s->runAction(engine::RepeatForever::create(play));
    // The sprite has no parent yet; placing and adding it is left to the caller.
    return s;
}

} // namespace BoardArt
