// The application object: the game derives from it and the platform calls its hooks.
#pragma once

namespace engine {

class Application {
  public:
    Application();
    virtual ~Application();
    static Application* getInstance();
    /// Once, before the first frame. Returns false to quit.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
};

} // namespace engine
