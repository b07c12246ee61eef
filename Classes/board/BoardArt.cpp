#include "board/BoardArt.h"

#include <map>
#include <utility>

#include "app/Res.h"
#include "board/MapBoard.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/FileUtils.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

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

engine::Sprite* sprite(const std::string& path) {
    if (!MapBoard::isDrawingEnabled() || !imageExists(path)) return nullptr;
    return engine::Sprite::create(path);
}

engine::Sprite* sprite(const std::string& path, const engine::Rect& rect) {
    if (!MapBoard::isDrawingEnabled() || !imageExists(path)) return nullptr;
    return engine::Sprite::create(path, rect);
}

const Frames& frames(const std::string& name, const std::string& prefix) {
    static const Frames none;
    if (!MapBoard::isDrawingEnabled()) return none;
    // The series are kept (and their frames retained) for the life of the process, so a reset of
    // the engine's frame cache cannot leave them dangling.
    struct Series {
        Frames frames;
        std::vector<engine::RefPtr<engine::SpriteFrame>> keep;
    };
    static std::map<std::pair<std::string, std::string>, Series> known;
    auto key = std::make_pair(name, prefix);
    auto it = known.find(key);
    if (it == known.end()) {
        const std::string plist = "res/" + name + ".plist";
        Series series;
        series.frames = Res::createFramesWithPList(plist.c_str(), prefix.c_str());
        for (engine::SpriteFrame* f : series.frames)
            series.keep.emplace_back(f);
        it = known.emplace(key, std::move(series)).first;
    }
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
    s->runAction(engine::Sequence::create({play, engine::RemoveSelf::create()}));
}

engine::Sprite* looping(const Frames& series, float delay) {
    engine::Sprite* s = animated(series);
    engine::ActionInterval* play = animate(series, delay);
    if (!s || !play) return nullptr;
    s->runAction(engine::RepeatForever::create(play));
    return s;
}

} // namespace BoardArt
