// Textures by full path, made once per image and shared. Async loads decode on a worker thread
// and call back on the game thread; in deterministic mode (the default, for virtual time) every
// load requested in one frame is delivered at the start of the next. Where there are no threads
// (the browser build), the game thread decodes at the start of the frame instead: every image in
// deterministic mode, one per frame in real time.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Ref.h"

namespace engine {

class Texture2D;

class TextureCache {
  public:
    static TextureCache* getInstance();
    ~TextureCache();

    /// Loads (or returns the cached) texture; null and a log line when the file is missing or
    /// cannot be decoded.
    Texture2D* addImage(const std::string& path);
    /// The callback runs on the game thread with the texture, or null when the load failed.
    void addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback);
    Texture2D* getTextureForKey(const std::string& path) const;
    void removeTextureForKey(const std::string& path);
    void removeTexture(Texture2D* texture);
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    /// Deterministic: the game thread waits for the worker before delivering (virtual time).
    /// Real time: completions are delivered when they are ready.
    void setDeterministic(bool on) { deterministic_ = on; }
    /// Called by the director at the start of each frame.
    void deliverCompletions();
    size_t pendingLoads() const;

  private:
    TextureCache();
    struct Job {
        std::string fullPath;
        std::string key;
        std::function<void(Texture2D*)> callback;
        bool done = false;
        bool ok = false;
        int width = 0, height = 0;
        std::vector<unsigned char> pixels;
        std::string error; ///< why the decode failed
    };
    void workerMain();
    /// Reads and decodes one job's image and marks it done.
    void decode(Job* job);
    void decodeOnGameThread();
    std::string keyFor(const std::string& path) const;

    std::map<std::string, RefPtr<Texture2D>> textures_; ///< the cache's one reference each
    mutable std::mutex mutex_;
    std::condition_variable wake_, doneCv_;
    std::deque<Job*> jobs_; // in request order; the worker fills them in
    std::thread worker_;
    bool stop_ = false;
    bool deterministic_ = true;
};

} // namespace engine
