// Property-list sheets: frames read into the sprite-frame cache against a small texture, then
// every frame drawn from.
#include "../FuzzSupport.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    // Built on the first input and shared by the later ones; the retain keeps it alive through the
    // pool clear that ends each run.
    static engine::Texture2D* texture = [] {
        engine::Texture2D* t =
            engine::Texture2D::createWithPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 200));
        t->retain();
        return t;
    }();
    const std::string path = fuzz::writeInput("sheet.plist", data, size);
    auto* cache = engine::SpriteFrameCache::getInstance();
    cache->addSpriteFramesWithFile(path, texture);
    // Only frames with these fixed names reach the sprite code.
    for (const char* name : {"a1.png", "a2.png", "frame.png"})
        if (engine::SpriteFrame* f = cache->getSpriteFrameByName(name))
            engine::Sprite::createWithSpriteFrame(f);
    // The cache outlives the call, so it is emptied to keep one input's frames from the next.
    cache->removeSpriteFrames();
    engine::AutoreleasePool::getInstance().clear();
    return 0;
}
