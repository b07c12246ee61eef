// A headless engine for tests, tools and benchmarks: a 640 × 1136 crop-to-fill view, a
// temporary writable folder, the assets folder on the search path, recording audio, and virtual
// time that only moves when the caller advances it (in 1/60 s frames).
#pragma once

#include <string>

#include "engine/Audio.h"
#include "engine/Types.h"

namespace engine {
class Node;
namespace ui {
class Widget;
}
} // namespace engine

namespace engine::testing {

struct HarnessOptions {
    Size frameSize{640, 1136}; ///< window pixels
    std::string assetsDir;     ///< "" = the source tree's assets/ (MERRYDEN_SOURCE_ASSETS) if defined
    std::string dataDir;       ///< "" = a fresh temporary folder, removed at the end
    /// The player's folder kept in memory (FileUtils::setWritablePathInMemory): no folder on
    /// disk, nothing written; dataDir is then ignored. For the simulator's throw-away games.
    bool dataInMemory = false;
};

class Harness {
  public:
    static constexpr double FRAME = 1.0 / 60;

    Harness();
    explicit Harness(const HarnessOptions& options);
    /// Resets the director (scene, actions, timers, listeners, caches) and removes the temp folder.
    ~Harness();

    /// Runs whole frames until `seconds` of virtual time have passed (rounded to frames).
    void advance(double seconds);
    /// One frame of 1/60 s (or `dt`).
    void step(double dt = FRAME);

    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    /// Down and up at p, no time between.
    void tap(const Vec2& p);
    /// Down at `from`, moves in `steps` equal parts over `seconds` (frames run between), up at `to`.
    void drag(const Vec2& from, const Vec2& to, double seconds = 0.1, int steps = 6);
    /// Taps the centre of a node (its world bounding box). False when it is not in the scene.
    bool tapNode(Node* node);
    /// Taps the centre of the visible widget of that name in the running scene.
    bool tapWidget(const std::string& name);
    void pressBack();
    void pressMenu();

    ui::Widget* findWidget(const std::string& name) const;
    Node* findNode(const std::string& name) const;
    /// Centre of a node's world bounding box.
    static Vec2 worldCentre(Node* node);

    RecordingAudio& audio() { return audio_; }
    const std::string& dataDir() const { return dataDir_; }

  private:
    RecordingAudio audio_;
    std::string dataDir_;
    bool ownsDataDir_ = false;
};

} // namespace engine::testing
