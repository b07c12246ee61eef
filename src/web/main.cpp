// merryden in the browser: the same game and SDL platform as the desktop, driven by the page's
// animation frames instead of a loop. The assets are preloaded into the in-memory file system at
// /assets/ (the page shows the download's progress); the player's folder /save/ is the
// browser's IndexedDB (mounted and read back by pre.js before main runs), written through the
// engine's atomic writes and synced to IndexedDB after each one. Sound goes through Web Audio.
//
// A few functions are exported for the page and its browser test: the game's state as JSON, and
// where a design point or a widget is on the page.
#include <emscripten.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/Comfort.h"
#include "app/GameApp.h"
#include "app/Global.h"
#include "app/Loading.h"
#include "app/ScriptCommands.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/ui/Widget.h"
#include "sdl/ScriptPlayer.h"
#include "sdl/SdlPlatform.h"
#include "web/WebAudio.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

namespace {

constexpr const char* kAssetsDir = "/assets/";
constexpr const char* kSaveDir = "/save/";

// clang-format off
EM_JS(void, md_persist, (const char* path), {
    if (Module.mdPersist) Module.mdPersist(UTF8ToString(path));
});
EM_JS(int, md_page_width, (), { return Math.max(1, window.innerWidth | 0); });
EM_JS(int, md_page_height, (), { return Math.max(1, window.innerHeight | 0); });
// A page that is hidden (another tab, a closed tab) gets no more animation frames: the game is
// told at once, so that it saves while it still can.
EM_JS(void, md_watch_visibility, (), {
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') Module._md_page_hidden(); else Module._md_page_shown();
    });
    window.addEventListener('pagehide', function() { Module._md_page_hidden(); });
});
// The page's wish for reduced motion: the game's default until the player chooses.
EM_JS(int, md_prefers_reduced_motion, (), {
    return (window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches) ? 1 : 0;
});
EM_JS(void, md_first_frame, (), {
    Module.mdFirstFrameMs = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

struct WebGame {
    std::unique_ptr<engine::sdl::Platform> platform;
    std::unique_ptr<GameApp> app;
    unsigned long frames = 0;
};
WebGame* g_game = nullptr;

void frame() {
    if (!g_game->platform->runOneFrame()) {
        // The game asked to end (there is nothing to quit to in a page): keep the last picture.
        emscripten_cancel_main_loop();
        g_game->app.reset(); // saves the record
        return;
    }
    if (++g_game->frames == 1) md_first_frame();
}

float pixelRatio() {
    return g_game ? g_game->platform->pixelRatio() : 1.0f;
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE float md_design_to_page(float x, float y, int axis);

EMSCRIPTEN_KEEPALIVE void md_page_hidden() {
    if (!g_game || g_game->platform->isInBackground()) return;
    g_game->platform->pushSystemEvent(engine::sdl::SystemEvent::WILL_ENTER_BACKGROUND);
    g_game->platform->processEvents(); // saves the record now, between two frames
}

EMSCRIPTEN_KEEPALIVE void md_page_shown() {
    if (g_game) g_game->platform->pushSystemEvent(engine::sdl::SystemEvent::DID_ENTER_FOREGROUND);
}

/// Starts level `id` as the start window's Start button does (the browser test measures the
/// level scene through it).
EMSCRIPTEN_KEEPALIVE void md_open_level(int id) {
    Global::setCurrMapId(id);
    Global::changeScene(WOT_BOARD);
}

/// Opens a window the way its button does ("start", "settings", "help", "about", "store"), or
/// closes the open one ("close"), so the browser test can look at each on a phone.
EMSCRIPTEN_KEEPALIVE void md_open_window(const char* which) {
    const std::string w = which ? which : "";
    if (w == "start")
        PublicPopWin::showStartGameWin();
    else if (w == "settings")
        PublicPopWin::showSettingWin(WOT_MAIN);
    else if (w == "help")
        PublicPopWin::showHelpWin();
    else if (w == "about")
        PublicPopWin::showAbout();
    else if (w == "store")
        PublicPopWin::showStoreWin();
    else if (w == "close")
        PublicPopWin::closePopWin();
    else
        engine::log("md_open_window: no window called \"%s\"", w.c_str());
}

/// The running scene, its windows, the player record and the sound switches as JSON, with the
/// frame count, whether the title's Play button shows, and the state of the page's audio.
EMSCRIPTEN_KEEPALIVE const char* md_state() {
    static std::string text;
    nlohmann::ordered_json j = ScriptCommands::stateJson();
    j["frames"] = g_game ? g_game->frames : 0;
    bool title = false;
    if (engine::Scene* s = engine::Director::getInstance()->getRunningScene())
        for (engine::Node* child : s->getChildren())
            if (auto* loading = dynamic_cast<Loading*>(child))
                if (engine::Node* play = loading->getEnterButton()) {
                    title = true;
                    // The Play button's centre on the page, CSS pixels.
                    const engine::Vec2 c = play->convertToWorldSpace(
                        engine::Vec2(play->getContentSize().width / 2, play->getContentSize().height / 2));
                    j["play"] = {md_design_to_page(c.x, c.y, 0), md_design_to_page(c.x, c.y, 1)};
                }
    j["title"] = title;
    j["audioRunning"] = engine::web::WebAudio::isRunning();
    j["audioHeard"] = engine::web::WebAudio::heardCount();
    if (engine::GLView* v = engine::Director::getInstance()->getOpenGLView()) {
        const engine::Rect& a = v->getGameArea();
        j["gameArea"] = {a.origin.x, a.origin.y, a.size.width, a.size.height};
    }
    // Where the open windows' frames (with what sticks out of them) and the visible area are on
    // the page, in CSS pixels: [left, top, right, bottom].
    engine::Director* d = engine::Director::getInstance();
    if (d->getOpenGLView()) {
        auto pageRect = [](engine::Vec2 a, engine::Vec2 b) {
            const float r = pixelRatio();
            engine::GLView* v = engine::Director::getInstance()->getOpenGLView();
            const engine::Vec2 p = v->designToFrame(a), q = v->designToFrame(b);
            return nlohmann::ordered_json::array({std::min(p.x, q.x) / r, std::min(p.y, q.y) / r,
                                                  std::max(p.x, q.x) / r, std::max(p.y, q.y) / r});
        };
        const engine::Vec2 o = d->getVisibleOrigin();
        const engine::Size vs = d->getVisibleSize();
        j["visible"] = pageRect(o, o + engine::Vec2(vs.width, vs.height));
        nlohmann::ordered_json panels = nlohmann::ordered_json::array();
        std::function<void(engine::Node*)> visit = [&](engine::Node* node) {
            for (engine::Node* child : node->getChildren()) {
                auto* ui = dynamic_cast<BaseUI*>(child);
                engine::ui::Widget* panel = ui ? ui->getPanel() : nullptr;
                if (panel && ui->getLayoutName().rfind("Pop", 0) == 0) {
                    const engine::Rect e = ui->getPanelExtent();
                    const engine::Vec2 a = panel->convertToWorldSpace(e.origin);
                    const engine::Vec2 b =
                        panel->convertToWorldSpace(e.origin + engine::Vec2(e.size.width, e.size.height));
                    panels.push_back({{"layout", ui->getLayoutName()}, {"page", pageRect(a, b)}});
                }
                visit(child);
            }
        };
        if (engine::Scene* s = d->getRunningScene()) visit(s);
        j["panels"] = panels;
    }
    text = j.dump();
    return text.c_str();
}

/// Where design point (x, y) is on the page, in CSS pixels from the canvas's top-left: the x
/// coordinate when `axis` is 0, else y.
EMSCRIPTEN_KEEPALIVE float md_design_to_page(float x, float y, int axis) {
    engine::GLView* v = engine::Director::getInstance()->getOpenGLView();
    if (!v) return -1;
    const engine::Vec2 p = v->designToFrame(engine::Vec2(x, y));
    return (axis == 0 ? p.x : p.y) / pixelRatio();
}

/// The centre of the first visible widget of that name in the running scene, in design points
/// (axis 0: x, else y); -1 when there is none.
EMSCRIPTEN_KEEPALIVE float md_widget_centre(const char* name, int axis) {
    engine::ui::Widget* w = engine::sdl::ScriptPlayer::findVisibleWidget(
        engine::Director::getInstance()->getRunningScene(), name ? name : "");
    if (!w) return -1;
    const engine::Vec2 c = engine::sdl::ScriptPlayer::worldCentre(w);
    return axis == 0 ? c.x : c.y;
}

} // extern "C"

int main() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({kAssetsDir});
    files->setWritablePath(kSaveDir);
    // Everything under /save/ lives in memory until it is synced to IndexedDB.
    files->setChangeListener([](const std::string& path) {
        if (path.rfind(kSaveDir, 0) == 0) md_persist(path.c_str());
    });

    Comfort::setSystemReducedMotion(md_prefers_reduced_motion() != 0);

    engine::sdl::PlatformConfig config;
    config.windowWidth = md_page_width();
    config.windowHeight = md_page_height();
    config.hostPaced = true;
    config.makeAudio = [](bool mute) { return std::make_unique<engine::web::WebAudio>(mute); };

    g_game = new WebGame();
    g_game->platform = std::make_unique<engine::sdl::Platform>(config);
    if (!g_game->platform->init()) {
        engine::log("merryden: SDL cannot start in this browser");
        return 1;
    }
    g_game->app = std::make_unique<GameApp>();
    if (!g_game->platform->launch(*g_game->app)) {
        engine::log("merryden: the application did not start");
        return 1;
    }
    md_watch_visibility();
    // Frames come with the browser's animation frames; main returns and the page runs on.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
