// merryden in the browser: the same game and SDL platform as the desktop, driven by the page's
// animation frames instead of a loop. The assets are preloaded into the in-memory file system at
// /assets/ (the page shows the download's progress); the player's folder /save/ is the
// browser's IndexedDB (mounted and read back by pre.js before main runs), written through the
// engine's atomic writes and synced to IndexedDB after each one. Sound goes through Web Audio.
//
// A few functions are exported for the page and its browser test: the game's state as JSON, and
// where a design point or a widget is on the page.
//
// Replays (docs/replay.md): with ?record=1 the session is recorded from its start into the
// in-memory file (md_replay_text ends the recording and gives its text, the page downloads it);
// with ?replay=URL the page fetches a recording before main runs and the game plays it back in a
// scratch player folder that is never stored, checking every recorded hash, as the desktop does.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Comfort.h"
#include "app/GameApp.h"
#include "app/Global.h"
#include "app/JniUtil.h"
#include "app/Loading.h"
#include "app/ScriptCommands.h"
#include "app/SoundSettings.h"
#include "app/WallClock.h"
#include "editor/EditorView.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "engine/ui/Widget.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "sdl/Replays.h"
#include "sdl/ScriptPlayer.h"
#include "sdl/SdlPlatform.h"
#include "web/WebAudio.h"
#include "web/WebBotRunner.h"
#include "windows/BaseUI.h"
#include "windows/PublicPopWin.h"

#ifndef MERRYDEN_VERSION
#define MERRYDEN_VERSION "unknown"
#endif

namespace {

constexpr const char* kAssetsDir = "/assets/";
constexpr const char* kSaveDir = "/save/";
// Replays live in memory only: the recording being made, the one fetched for playback (pre.js
// writes it there) and the scratch player folder playback runs in.
constexpr const char* kRecordPath = "/replay/session.replay";
constexpr const char* kPlayPath = "/replay/play.replay";
constexpr const char* kReplayDataDir = "/replay-data/";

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
// Whether the page's address asks for this (?record=1).
EM_JS(int, md_page_asks, (const char* name), {
    return new URLSearchParams(location.search).get(UTF8ToString(name)) === '1' ? 1 : 0;
});
// Whether the page's address has ?NAME, with any value.
EM_JS(int, md_page_has, (const char* name), { return new URLSearchParams(location.search).has(UTF8ToString(name)) ? 1 : 0; });
// Whether the page was asked to play a recording (?replay=URL), fetched or not.
EM_JS(int, md_replay_wanted, (), { return new URLSearchParams(location.search).has('replay') ? 1 : 0; });
EM_JS(void, md_replay_done, (int status, const char* text), {
    Module.mdReplayResult = {status : status, text : UTF8ToString(text)};
    if (Module.mdReplayFinished) Module.mdReplayFinished(Module.mdReplayResult);
});
EM_JS(void, md_recording_started, (), {
    if (Module.mdRecordingStarted) Module.mdRecordingStarted();
});
// The value of ?NAME=VALUE in the page's address, "" when absent, in memory the caller frees.
EM_JS(char*, md_page_value, (const char* name), {
    var v = new URLSearchParams(location.search).get(UTF8ToString(name));
    return allocateUTF8(v === null ? '' : v);
});
// A short word to the player over the game (the page's notice, with its OK button).
EM_JS(void, md_notice, (const char* text), {
    if (Module.mdShowNotice) Module.mdShowNotice(UTF8ToString(text));
});
// Hands a file to the browser's downloads (the editor's Save).
EM_JS(int, md_download, (const char* name, const uint8_t* bytes, int size), {
    if (!Module.mdDownload) return 0;
    Module.mdDownload(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size));
    return 1;
});
// Whether the player's "Record my games" switch (the page's Replays card) is on.
EM_JS(int, md_record_setting, (), {
    try { return localStorage.getItem('merryden.recordGames') === '1' ? 1 : 0; } catch (e) { return 0; }
});
// A replay plays on a frame of its own size: the canvas gets width x height device pixels, at
// the fewest device pixels per CSS pixel (1 to 4, dividing both sides) that let it fit the page,
// and is centred. Returns that ratio; SDL reads it as the page's pixel ratio.
EM_JS(int, md_fit_canvas, (int width, int height), {
    var r = 1;
    for (var k = 1; k <= 4; k++) {
        if (width % k || height % k) continue;
        r = k;
        if (width / k <= window.innerWidth && height / k <= window.innerHeight) break;
    }
    if (width % r || height % r) r = 1;
    window.mdPixelRatio = r;
    var c = Module.canvas, w = width / r, h = height / r;
    c.style.width = w + 'px';
    c.style.height = h + 'px';
    c.style.left = Math.max(0, (window.innerWidth - w) / 2) + 'px';
    c.style.top = Math.max(0, (window.innerHeight - h) / 2) + 'px';
    return r;
});
EM_JS(void, md_first_frame, (), {
    Module.mdFirstFrameMs = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
});
// clang-format on

int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

bool readBytes(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

struct WebGame {
    std::unique_ptr<engine::sdl::Platform> platform;
    std::unique_ptr<GameApp> app;
    unsigned long frames = 0;
    // Recording (?record=1).
    std::unique_ptr<engine::sdl::ReplayRecorder> recorder;
    std::string recorded; // the finished recording's text
    // Playback (?replay=URL).
    engine::Replay replay;
    std::unique_ptr<engine::sdl::ReplayPlayer> player;
    int64_t replayedClock = 0;
    double lastFrameSeconds = 0, pendingSeconds = 0;
    std::string replayResult;
    int replayStatus = -1; // -1 while playing or when nothing is played
    uint64_t until = 0;    // ?until=FRAME: playback stops there, the state left for md_state()
};
WebGame* g_game = nullptr;

engine::sdl::ReplayHooks replayHooks() {
    engine::sdl::ReplayHooks hooks;
    hooks.state = ScriptCommands::replayStateParts;
    hooks.setClock = [](int64_t seconds) { g_game->replayedClock = seconds; };
    hooks.readClock = systemSeconds;
    return hooks;
}

/// Starts recording into kRecordPath: the version, seed, frame, clock and the player's files
/// as they are now, then every input and step.
bool startRecording(unsigned long seed) {
    engine::FileUtils::getInstance()->createDirectory("/replay/");
    engine::Replay header;
    header.version = MERRYDEN_VERSION;
    header.seed = seed;
    g_game->platform->frameShape(header.width, header.height);
    header.clock = systemSeconds();
    header.files = ScriptCommands::readReplayPlayerFiles(kSaveDir);
    g_game->recorder = std::make_unique<engine::sdl::ReplayRecorder>(*g_game->platform, replayHooks());
    std::string error;
    if (!g_game->recorder->start(kRecordPath, header, error)) {
        engine::log("merryden: [%s] cannot record: %s", kRecordPath, error.c_str());
        g_game->recorder.reset();
        return false;
    }
    WallClock::setSource([] { return g_game->recorder ? g_game->recorder->clock() : systemSeconds(); });
    engine::log("merryden: recording this session (%dx%d pixels, seed %lu)", header.width, header.height,
                seed);
    return true;
}

/// Reads the fetched recording and puts its player files into the scratch folder. False, with
/// the reason logged and shown, when it cannot be played here.
bool loadReplay() {
    std::string error;
    if (!engine::readReplay(kPlayPath, g_game->replay, error)) {
        error = std::string("cannot be played: ") + error;
    } else if (g_game->replay.version != MERRYDEN_VERSION) {
        error = "cannot be played: recorded by merryden " + g_game->replay.version + ", this is " +
                MERRYDEN_VERSION;
    } else {
        engine::FileUtils::getInstance()->createDirectory(kReplayDataDir);
        ScriptCommands::writeReplayPlayerFiles(kReplayDataDir, g_game->replay.files);
        return true;
    }
    engine::log("merryden: [replay] %s", error.c_str());
    g_game->replayStatus = 2;
    g_game->replayResult = "replay " + error;
    md_replay_done(g_game->replayStatus, g_game->replayResult.c_str());
    return false;
}

/// ?until=FRAME of the page's address: the frame playback stops at, 0 for its end. A value that
/// is not a frame number is said in the console and playback goes to the end.
uint64_t pageUntil() {
    char* text = md_page_value("until");
    const std::string v = text ? text : "";
    std::free(text);
    if (v.empty()) return 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(v.c_str(), &end, 10);
    if (!end || *end != '\0' || n == 0 || v[0] == '-') {
        engine::log("merryden: [replay] ?until=%s is not a frame number from 1: played to the end",
                    v.c_str());
        return 0;
    }
    return n;
}

/// Says how playback ended, as the desktop program does, and keeps the last picture.
void endReplay() {
    WebGame& g = *g_game;
    g.player->finish();
    g.replayStatus = g.player->status();
    const unsigned long long frame = g.player->frame();
    if (g.replayStatus != 0) {
        g.replayResult = g.player->message();
        engine::log("merryden: [replay] %s", g.replayResult.c_str());
    } else {
        g.replayResult =
            g.until && frame >= g.until
                ? "replay matched up to frame " + std::to_string(frame) + ", where it was asked to stop"
            : g.replay.ended ? "replay matched, " + std::to_string(frame) + " frames"
                             : "replay matched up to frame " + std::to_string(frame) +
                                   ", where the recording stops (the game it recorded did not end normally)";
        std::printf("%s\n", g.replayResult.c_str());
    }
    emscripten_cancel_main_loop();
    md_replay_done(g.replayStatus, g.replayResult.c_str());
}

/// Playback at the recording's own pace: the time since the last animation frame as whole
/// steps (at most a few per frame, drawing the last), each checked as the recording says.
void replayFrame() {
    WebGame& g = *g_game;
    constexpr int kMaxStepsPerFrame = 8;
    const double now = emscripten_get_now() / 1000.0;
    if (g.lastFrameSeconds == 0) g.lastFrameSeconds = now - engine::sdl::Platform::VIRTUAL_FRAME;
    g.pendingSeconds += std::clamp(now - g.lastFrameSeconds, 0.0, 0.25);
    g.lastFrameSeconds = now;
    int steps = int(std::floor(g.pendingSeconds / engine::sdl::Platform::VIRTUAL_FRAME));
    g.pendingSeconds -= steps * engine::sdl::Platform::VIRTUAL_FRAME;
    steps = std::min(steps, kMaxStepsPerFrame);
    for (int i = 0; i < steps; ++i)
        if (!g.player->step(i == steps - 1)) return endReplay();
    if (steps > 0 && ++g.frames == 1) md_first_frame();
}

void frame() {
    if (g_game->player) return replayFrame();
    if (!g_game->platform->runOneFrame()) {
        // The game asked to end (there is nothing to quit to in a page): keep the last picture.
        emscripten_cancel_main_loop();
        g_game->app.reset(); // saves the record
        return;
    }
    if (++g_game->frames == 1) md_first_frame();
}

// The level editor's bot, once the editor is open (?editor=N).
std::unique_ptr<EditorBot> g_editorBot;

/// The level ?editor= asks for: 1-999, or 0 for a new level (the first number without a source).
/// -1 when the page does not ask for the editor.
int editorLevel() {
    char* value = md_page_value("editor");
    const std::string v = value ? value : "";
    std::free(value);
    if (!md_page_has("editor")) return -1;
    if (v.empty() || v == "new") return 0;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    if (end && *end == 0 && n >= 1 && n <= 999) return int(n);
    engine::log("merryden: [?editor=%s] not a level number (1-999 or new): a new level instead", v.c_str());
    md_notice(
        ("\"" + v + "\" is not a level number (1 to 999, or new): the editor opened a new level.").c_str());
    return 0;
}

/// The level editor in place of the title, on level `level`'s source from /levels/ (preloaded
/// with the assets). Save downloads the source and the level file; the bot plays in Web Workers.
bool startEditor(int level) {
    g_editorBot = std::make_unique<EditorBot>(std::make_unique<WebBotRunner>());
    const EditorPaths paths = EditorPaths::forLevel(kAssetsDir, "/levels/", level);
    EditorView::setBotFigures(
        [mapId = paths.mapId](const LevelWords& words, bool hasErrors, bool search) {
            return g_editorBot->figures(mapId, words, hasErrors, search);
        },
        g_editorBot->canSearch());
    EditorView::setDownload([](const std::string& name, const std::string& bytes) {
        return md_download(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size())) !=
               0;
    });
    engine::Scene* scene = EditorView::scene(paths);
    if (!scene) {
        engine::log("merryden: the editor did not start");
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    return true;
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
    // Before main has made the game there is nothing to tell, and asking the record now would
    // make it early, from the wrong folder and clock.
    if (!g_game || !g_game->app) return "{\"frames\":0}";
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
    // The level editor's screen is up (it is not one of the game's scenes).
    bool editor = false;
    if (engine::Scene* s = engine::Director::getInstance()->getRunningScene())
        for (engine::Node* child : s->getChildren())
            editor = editor || dynamic_cast<EditorView*>(child) != nullptr;
    j["editor"] = editor;
    if (g_game && g_game->player)
        j["replay"] = {{"frame", g_game->player->frame()},
                       {"status", g_game->replayStatus},
                       {"result", g_game->replayResult}};
    j["recording"] = g_game && g_game->recorder != nullptr;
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

/// The centre of the first shown text that reads exactly `text` in the running scene, in design
/// points (axis 0: x, else y); -1 when there is none. The browser test finds the editor's
/// buttons, tools and steppers by what they say.
EMSCRIPTEN_KEEPALIVE float md_text_centre(const char* text, int axis) {
    const std::string wanted = text ? text : "";
    std::function<engine::Label*(engine::Node*)> find = [&](engine::Node* node) -> engine::Label* {
        if (!node->isVisible()) return nullptr;
        if (auto* l = dynamic_cast<engine::Label*>(node); l && l->getString() == wanted) return l;
        for (engine::Node* child : node->getChildren())
            if (engine::Label* l = find(child)) return l;
        return nullptr;
    };
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    engine::Label* l = scene ? find(scene) : nullptr;
    if (!l) return -1;
    const engine::Size cs = l->getContentSize();
    const engine::Vec2 c = l->convertToWorldSpace(engine::Vec2(cs.width / 2, cs.height / 2));
    return axis == 0 ? c.x : c.y;
}

/// The editor bot's figures so far: {"games": N, "figures": merryden-sim's JSON line or null}.
EMSCRIPTEN_KEEPALIVE const char* md_editor_bot() {
    static std::string text;
    nlohmann::ordered_json j;
    j["games"] = g_editorBot ? g_editorBot->games() : 0;
    // No figures yet, or none for a level its games found unplayable: null.
    nlohmann::ordered_json figures =
        nlohmann::ordered_json::parse(g_editorBot ? g_editorBot->json() : "", nullptr, false);
    j["figures"] = figures.is_discarded() ? nlohmann::ordered_json(nullptr) : figures;
    text = j.dump();
    return text.c_str();
}

/// Ends the recording (its end line at this frame; play goes on unrecorded) and gives its text;
/// "" when this session was not recorded.
EMSCRIPTEN_KEEPALIVE const char* md_replay_text() {
    if (!g_game) return "";
    if (g_game->recorder) {
        g_game->recorder->finish();
        g_game->recorder.reset();
        WallClock::useSystemTime();
        if (!readBytes(kRecordPath, g_game->recorded))
            engine::log("merryden: [%s] the recording cannot be read back", kRecordPath);
    }
    return g_game->recorded.c_str();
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
    const bool playing = md_replay_wanted() != 0;
    // ?record=1, or the player's "Record my games" switch, records this visit from its start.
    const bool recording = !playing && (md_page_asks("record") != 0 || md_record_setting() != 0);
    const int editing = playing || recording ? -1 : editorLevel();
    // The editor's tries run on a record kept in memory: the player's progress is never touched.
    if (editing >= 0) files->setWritablePathInMemory("/editor-data/");
    if (playing) {
        // A replay never reads or writes the player's own progress.
        if (!loadReplay()) return 2;
        files->setWritablePath(kReplayDataDir);
        g_game->until = pageUntil();
        // The layout follows the frame: the canvas takes the recording's size in pixels.
        const int ratio = md_fit_canvas(g_game->replay.width, g_game->replay.height);
        config.windowWidth = g_game->replay.width / ratio;
        config.windowHeight = g_game->replay.height / ratio;
    }
    g_game->platform = std::make_unique<engine::sdl::Platform>(config);
    if (!g_game->platform->init()) {
        engine::log("merryden: SDL cannot start in this browser");
        return 1;
    }
    std::optional<unsigned long> seed;
    if (playing) seed = g_game->replay.seed;
    if (recording) seed = std::random_device()() & 0x7fffffff;
    if (playing || recording) {
        // The system's wish for reduced motion is not in a recording: while one is made or
        // played, only the player's own switch (in sound.xml, which is recorded) counts.
        Comfort::setSystemReducedMotion(false);
        // Images load in step with the frames, as on the desktop when it records or plays.
        engine::TextureCache::getInstance()->setDeterministic(true);
    }
    if (playing) {
        g_game->replayedClock = g_game->replay.clock;
        WallClock::setSource([] { return g_game->replayedClock; });
    }
    // A recording and its replay ask nobody, as on the desktop: the quit question is answered
    // no at once, the same way each time.
    if (playing || recording)
        JniUtil::setQuitDialogHandler([](std::function<void(bool)> answer) { answer(false); });
    if (recording && startRecording(*seed)) md_recording_started();
    g_game->app = std::make_unique<GameApp>(seed);
    if (!g_game->platform->launch(*g_game->app)) {
        engine::log("merryden: the application did not start");
        return 1;
    }
    if (editing >= 0 && !startEditor(editing)) return 1;
    if (playing) {
        g_game->player =
            std::make_unique<engine::sdl::ReplayPlayer>(*g_game->platform, g_game->replay, replayHooks());
        int w = 0, h = 0;
        g_game->platform->frameShape(w, h);
        if (w != g_game->replay.width || h != g_game->replay.height)
            engine::log("merryden: [replay] recorded on a %dx%d frame, this page's is %dx%d: it may not play "
                        "back alike (size the page so that the canvas has the recorded size)",
                        g_game->replay.width, g_game->replay.height, w, h);
        g_game->player->begin(g_game->until);
    }
    md_watch_visibility();
    // Frames come with the browser's animation frames; main returns and the page runs on.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
