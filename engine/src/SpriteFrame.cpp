/*
 * Turns sprite sheets, property lists that name rectangles inside one texture, into named frames
 * kept in a process-wide cache. The ways of adding a sheet differ in where the texture comes from:
 * the sheet's own texture key, an image path or a texture in hand. Once sheet and texture are
 * there, addFrames checks each rectangle against the texture's size and stores the good ones by
 * name. A frame holds its own reference on the texture, so the texture stays alive for it even
 * after TextureCache has let go.
 */
#include "engine/SpriteFrame.h"

#include <filesystem>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

// The frame is autoreleased, so a caller that keeps it must retain it. A null texture gives a null
// frame, which is how create reports an image that could not be loaded.
SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return nullptr;
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    // Balanced by the release in the destructor.
    texture->retain();
    f->rect_ = rect;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::create(const std::string& imageFile, const Rect& rect) {
    return createWithTexture(TextureCache::getInstance()->addImage(imageFile), rect);
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* instance = new SpriteFrameCache(); // lives for the process
    return instance;
}

// Reads and parses a sheet; false (logged) when it is missing or not a property list.
static bool readSheet(const std::string& plist, std::string& full, ValueMap& root) {
    full = FileUtils::getInstance()->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: [%s] cannot read the sheet: no such file", plist.c_str());
        return false;
    }
    bool ok = false;
    std::string error;
    root = FileUtils::parseValueMap(FileUtils::getInstance()->getStringFromFile(full), &ok, &error);
    if (!ok) log("SpriteFrameCache: [%s] cannot parse the sheet: %s", full.c_str(), error.c_str());
    return ok;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full;
    ValueMap root;
    if (!readSheet(plist, full, root)) return false;
    auto it = root.find("texture");
    std::string textureName = it == root.end() ? "" : it->second.asString();
    // Also taken when the texture entry is a dictionary or an array, as asString gives "" for
    // those. A sheet /res/ui/menu.plist then looks for menu.png.
    if (textureName.empty()) {
        // Without a texture key, the image beside the sheet with the same name.
        textureName = std::filesystem::path(full).filename().replace_extension(".png").string();
    }
    // The name is relative to the sheet's folder, not to the search paths: "menu.png" in
    // /res/ui/menu.plist becomes /res/ui/menu.png.
    std::string texturePath = (std::filesystem::path(full).parent_path() / textureName).string();
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: [%s] cannot load the sheet's texture %s", full.c_str(), texturePath.c_str());
        return false;
    }
    return addFrames(plist, full, root, texture);
}

// The texture is loaded before the sheet is read, so it stays in TextureCache even if the sheet
// then fails. addImage has already logged its own failure.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile) {
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFile);
    if (!texture) return false;
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) {
        log("SpriteFrameCache: [%s] no texture for the sheet", plist.c_str());
        return false;
    }
    std::string full;
    ValueMap root;
    if (!readSheet(plist, full, root)) return false;
    return addFrames(plist, full, root, texture);
}

bool SpriteFrameCache::addFrames(const std::string& plist, const std::string& full, const ValueMap& root,
                                 Texture2D* texture) {
    auto framesIt = root.find("frames");
    if (framesIt == root.end() || framesIt->second.getType() != Value::Type::MAP) {
        log("SpriteFrameCache: [%s] the sheet has no frames dictionary", full.c_str());
        return false;
    }
    int added = 0;
    const int tw = texture->getPixelsWide(), th = texture->getPixelsHigh();
    for (const auto& [name, v] : framesIt->second.asValueMap()) {
        const ValueMap& f = v.asValueMap();
        // Only real numbers count: a number written as a string is refused, though asInt could
        // convert it. Fractions are cut off, 12.7 becoming 12, and huge values are clamped to the
        // int range.
        auto get = [&](const char* k, int& out) {
            auto i = f.find(k);
            if (i == f.end() ||
                (i->second.getType() != Value::Type::INTEGER && i->second.getType() != Value::Type::REAL))
                return false;
            out = i->second.asInt();
            return true;
        };
        int x, y, w, h;
        if (!get("x", x) || !get("y", y) || !get("w", w) || !get("h", h)) {
            // One bad frame is skipped and the rest of the sheet still loads.
            log("SpriteFrameCache: [%s] frame %s lacks x, y, w or h", full.c_str(), name.c_str());
            continue;
        }
        // In 64 bits: a frame near the int limit must not wrap around into the texture.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || int64_t(x) + w > tw || int64_t(y) + h > th) {
            log("SpriteFrameCache: [%s] frame %s lies outside the %dx%d texture", full.c_str(), name.c_str(),
                tw, th);
            continue;
        }
        addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(float(x), float(y), float(w), float(h))),
                       name);
        ++added;
    }
    // Recorded as the caller spelled it, not as the resolved path, so isSpriteFramesWithFileLoaded
    // has to be asked with the same spelling.
    loadedFiles_.insert(plist);
    // One usable frame is enough for success, and so is a sheet whose dictionary is empty; a sheet
    // whose frames were all skipped gives false.
    return added > 0 || framesIt->second.asValueMap().empty();
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedFiles_.count(plist) > 0;
}

// A name already in use is pointed at the new frame, so of two sheets sharing a name the later one
// wins. A null frame leaves the old entry alone.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// The sheet the frame came from still counts as loaded; only removeSpriteFrames clears that
// record.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    frames_.erase(it);
}

// Both go together, or sheets would be reported as loaded after their frames were gone.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedFiles_.clear();
}

} // namespace engine
