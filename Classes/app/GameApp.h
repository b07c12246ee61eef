// The application object: launch (view, design resolution, loading scene, the two lifelong
// timers), background / foreground, and the save when it is destroyed.
#pragma once

#include <optional>

#include "engine/Application.h"

class GameApp : public engine::Application {
  public:
    /// Window of a freshly created view, pixels.
    static constexpr float kFrameWidth = 540;
    static constexpr float kFrameHeight = 960;
    static constexpr double kFrameInterval = 1.0 / 60;
    /// Player refill step and host-message drain, seconds.
    static constexpr float kUserTimerInterval = 1.0f;
    static constexpr float kChannelInterval = 0.1f;

    /// Seeds the game's generators: both with `seed` when one is given (the command line's
    /// --seed), else the 48-bit one with the time (the other seeds itself on first use).
    explicit GameApp(std::optional<unsigned long> seed = std::nullopt);
    /// Saves the player record.
    ~GameApp() override;

    bool applicationDidFinishLaunching() override;
    /// Stops the frame loop and saves the player record.
    void applicationDidEnterBackground() override;
    /// Restarts the frame loop.
    void applicationWillEnterForeground() override;

  private:
    bool ownsQuitDialog = false; // the quit question is ours, not a host's
};
