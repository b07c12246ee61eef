// A rectangle of a texture, and the shared cache of named frames filled from sheets
// (docs/sheet-format.md).
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"
#include "engine/Value.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
  public:
    /// rect in texture pixels, y down from the top. Retains the texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    /// Null when the image cannot be loaded.
    static SpriteFrame* create(const std::string& imageFile, const Rect& rect);
    ~SpriteFrame() override;
    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    Size getOriginalSize() const { return rect_.size; }

  private:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;
    Rect rect_;
};

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();
    /// Reads the sheet and its texture (the sheet's "texture" key, relative to the sheet).
    /// Returns false (and logs the path and reason) when nothing could be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// With a texture that is already loaded.
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Null when there is no such frame (no log: callers probe series this way).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getFrameCount() const { return frames_.size(); }

  private:
    bool addFrames(const std::string& plist, const std::string& fullPath, const ValueMap& root,
                   Texture2D* texture);
    std::map<std::string, RefPtr<SpriteFrame>> frames_; ///< the cache's one reference each
    std::set<std::string> loadedFiles_;
};

} // namespace engine
