/*
 * Loads images into textures shared by resolved file path, either at once in addImage or in the
 * background through addImageAsync. A background request becomes a job in jobs_, decoded by the
 * worker thread, or by the game thread where the platform has no threads. deliverCompletions then
 * makes the texture, runs the callback and deletes the job, so it must be called regularly for
 * anything to arrive. mutex_ guards jobs_, stop_ and the done flags; textures_ is used without a
 * lock and must stay with the game thread.
 */
#include "engine/TextureCache.h"

#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Texture2D.h"
#include "native/Machine.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = new TextureCache(); // lives for the process
    return instance;
}

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        // Set under the lock, or the worker could test stop_, miss the change and go to sleep
        // after the wake-up had passed.
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // A worker in the middle of an image finishes it before it sees stop_. There is no thread to
    // join if no asynchronous load was ever requested.
    if (worker_.joinable()) worker_.join();
    removeAllTextures();
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) {
        log("Texture: [%s] cannot load the image: no such file", path.c_str());
        return nullptr;
    }
    // The resolved path is the key, so two spellings of one file share a texture.
    auto it = textures_.find(full);
    if (it != textures_.end()) return it->second;
    std::vector<uint8_t> data;
    if (!FileUtils::getInstance()->getDataFromFile(full, data)) {
        log("Texture: [%s] cannot read the image", full.c_str());
        return nullptr;
    }
    Texture2D* t = Texture2D::createWithImageData(data.data(), data.size(), full);
    if (!t) return nullptr;
    // Texture2D drops pixels only from textures that can be read again from their key, which is
    // the full path here.
    t->setFromFile(true);
    textures_[full] = t;
    return t;
}

// The callback never runs from here, not even for a cached image or a missing file; it waits for
// deliverCompletions. Two requests for a file not yet cached make two jobs, and the second finds
// the first one's texture on delivery.
void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    auto* job = new Job();
    job->key = path;
    job->fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    job->callback = callback;
    if (!job->fullPath.empty() && textures_.count(job->fullPath)) {
        job->done = job->ok = true; // already in the cache: delivered next frame
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(job);
        if (platform::hasThreads() && !worker_.joinable()) worker_ = std::thread([this] { workerMain(); });
    }
    wake_.notify_one();
}

void TextureCache::workerMain() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Finished jobs stay in jobs_ until they are delivered, so a queue that is not empty
            // does not mean there is work.
            wake_.wait(lock, [&] {
                if (stop_) return true;
                for (Job* j : jobs_)
                    if (!j->done) return true;
                return false;
            });
            if (stop_) return;
            for (Job* j : jobs_)
                if (!j->done) {
                    job = j;
                    break;
                }
        }
        // Runs without the lock. The job cannot be deleted meanwhile, as deliverCompletions takes
        // only jobs marked done.
        decode(job);
        doneCv_.notify_all();
    }
}

void TextureCache::decode(Job* job) {
    // Decode outside the lock; only one thread touches an unfinished job's pixels.
    bool ok = false;
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    std::string error = "no such file";
    if (!job->fullPath.empty()) {
        std::vector<uint8_t> data;
        // The message is set ahead of each step that can fail: an empty path leaves "no such
        // file", a failed read leaves this one, and Texture2D::decode writes its own reason.
        error = "cannot read the file";
        if (FileUtils::getInstance()->getDataFromFile(job->fullPath, data))
            ok = Texture2D::decode(data.data(), data.size(), w, h, px, &error);
    }
    // The results and done change under one lock, so whoever sees done there may read the pixels
    // afterwards without it.
    std::lock_guard<std::mutex> lock(mutex_);
    job->ok = ok;
    job->width = w;
    job->height = h;
    job->pixels = std::move(px);
    job->error = std::move(error);
    job->done = true;
}

void TextureCache::decodeOnGameThread() {
    // Without threads the game thread decodes: everything asked for in deterministic mode, else
    // one image per frame so that the frames (and a progress bar) keep moving.
    for (;;) {
        Job* job = nullptr;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (Job* j : jobs_)
                if (!j->done) {
                    job = j;
                    break;
                }
        }
        if (!job) return;
        decode(job);
        if (!deterministic_) return;
    }
}

void TextureCache::deliverCompletions() {
    // Must come before the lock below: decodeOnGameThread takes mutex_ itself, and a std::mutex
    // cannot be locked twice by one thread.
    if (!platform::hasThreads()) decodeOnGameThread();
    std::vector<Job*> ready;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (jobs_.empty()) return;
        // Waiting for every job makes the frame of delivery independent of how fast the images
        // decode.
        if (deterministic_) {
            doneCv_.wait(lock, [&] {
                for (Job* j : jobs_)
                    if (!j->done) return false;
                return true;
            });
        }
        // Deliver in request order: stop at the first unfinished job.
        while (!jobs_.empty() && jobs_.front()->done) {
            // Jobs are moved out first and their callbacks run unlocked, so a callback may call
            // addImageAsync without a deadlock; its job is left for a later call.
            ready.push_back(jobs_.front());
            jobs_.pop_front();
        }
    }
    for (Job* job : ready) {
        Texture2D* tex = nullptr;
        // Looked up again because the image may have been cached since the request, by addImage or
        // an earlier job; the pixels decoded here are then dropped.
        auto it = job->fullPath.empty() ? textures_.end() : textures_.find(job->fullPath);
        if (it != textures_.end()) {
            tex = it->second;
        } else if (job->ok) {
            tex = Texture2D::createWithPixels(job->width, job->height, std::move(job->pixels), job->fullPath);
            if (tex) {
                tex->setFromFile(true);
                textures_[job->fullPath] = tex;
            }
        } else {
            log("Texture: [%s] cannot load the image asynchronously: %s", job->key.c_str(),
                job->error.c_str());
        }
        // A failed load is reported too, with a null texture.
        if (job->callback) job->callback(tex);
        delete job;
    }
}

// Counts images already decoded but not yet delivered, as well as those still waiting.
size_t TextureCache::pendingLoads() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

// The path is tried as given first, which spares a caller with the full path the file search.
Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = textures_.find(path);
    if (it != textures_.end()) return it->second;
    it = textures_.find(keyFor(path));
    return it == textures_.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& path) {
    auto it = textures_.find(path);
    if (it == textures_.end()) it = textures_.find(keyFor(path));
    if (it == textures_.end()) return;
    textures_.erase(it);
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it)
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. A sprite frame's retain raises it and so
        // keeps the texture here.
        if (it->second->getReferenceCount() == 1) {
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops the cache's references only: a texture retained elsewhere lives on, but the next addImage
// of its path reads the file again.
void TextureCache::removeAllTextures() {
    textures_.clear();
}

} // namespace engine
