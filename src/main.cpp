// merryden: the desktop program. Reads the command line, finds the assets, starts the SDL
// platform (a window, or an offscreen surface for scripts and screenshots), runs the game's
// application object (or the renderer demo) one frame at a time, and ends through the
// application's own shutdown so that the player's progress is saved.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BotGame.h"
#include "EditorBot.h"
#include "EditorGames.h"
#include "EditorWorkers.h"
#include "GameMonkey.h"
#include "app/Comfort.h"
#include "app/GameApp.h"
#include "app/JniUtil.h"
#include "app/ScriptCommands.h"
#include "app/SoundSettings.h"
#include "app/WallClock.h"
#include "editor/EditorView.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Replay.h"
#include "engine/TextureCache.h"
#include "player/SeenKinds.h"
#include "player/UserData.h"
#include "sdl/CommandLine.h"
#include "sdl/DemoScene.h"
#include "sdl/Replays.h"
#include "sdl/ScriptPlayer.h"
#include "sdl/SdlPlatform.h"

#ifndef MERRYDEN_VERSION
#define MERRYDEN_VERSION "unknown"
#endif
#ifndef MERRYDEN_SOURCE_ASSETS
#define MERRYDEN_SOURCE_ASSETS "assets"
#endif

using engine::sdl::LaunchOptions;
using engine::sdl::Platform;

namespace {

/// The usage text, and where this run would keep the player's progress.
std::string helpText(const LaunchOptions& opt) {
    std::string dir = opt.dataDir.empty() ? engine::FileUtils::defaultWritablePath() : opt.dataDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return engine::sdl::usageText("merryden") + "\nThe player's progress is saved in " + dir +
           UserData::kFileName +
           "\n(the folder: --data-dir, else $MERRYDEN_DATA_DIR, else $XDG_DATA_HOME/merryden/,\n"
           "else ~/.local/share/merryden/). Apart from a script's screenshots, nothing is written "
           "elsewhere.\n";
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

int64_t systemSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

/// A new empty folder for a replay's player files, removed when the replay ends.
std::string makeScratchFolder() {
    std::random_device random;
    std::error_code ec;
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto dir = std::filesystem::temp_directory_path(ec) /
                         ("merryden-replay-" + std::to_string(random() % 100000000));
        if (std::filesystem::create_directory(dir, ec)) return withSlash(dir.string());
    }
    return "";
}

// This program's path, for the editor's bot workers.
std::string editorProgram(const char* argv0) {
    const std::string a = argv0 ? argv0 : "";
    if (a.find('/') != std::string::npos) return a;
    return Platform::executableDir() + "merryden";
}

// The level editor in place of the title (the loading scene's pictures load on demand).
bool startEditor(const std::string& program, const std::string& assets, const std::string& playerFolder,
                 int level) {
    static std::unique_ptr<EditorBot> bot;
    bot = std::make_unique<EditorBot>(std::make_unique<ProcessGameRunner>(program, assets));
    const EditorPaths paths = EditorPaths::forLevel(assets, playerFolder, level);
    EditorView::setBotFigures([mapId = paths.mapId](const LevelWords& words, bool hasErrors, bool search) {
        return bot->figures(mapId, words, hasErrors, search);
    });
    engine::Scene* scene = EditorView::scene(paths);
    if (!scene) {
        engine::log("merryden: the editor did not start");
        return false;
    }
    engine::Director::getInstance()->replaceScene(scene);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // A worker of the editor's background bot: plays its games headless and prints them.
    if (argc > 1 && std::string(argv[1]) == "--editor-bot") return EditorGames::workerMain(argc, argv);
    LaunchOptions opt;
    std::string error;
    if (!engine::sdl::parseCommandLine(argc, argv, opt, error)) {
        std::fprintf(stderr, "merryden: %s\n\n%s", error.c_str(), engine::sdl::usageText("merryden").c_str());
        return engine::sdl::USAGE_ERROR;
    }
    if (opt.help) {
        std::fputs(helpText(opt).c_str(), stdout);
        return 0;
    }
    if (opt.version) {
        std::printf("merryden %s\n", MERRYDEN_VERSION);
        return 0;
    }
    if (opt.offscreen && opt.script.empty() && opt.replay.empty() && !opt.monkey && opt.botGame.empty()) {
        std::fprintf(stderr, "merryden: --offscreen needs --script FILE (or - for standard input)\n\n%s",
                     engine::sdl::usageText("merryden").c_str());
        return engine::sdl::USAGE_ERROR;
    }

    std::ifstream scriptFile;
    std::istream* script = nullptr;
    if (opt.script == "-") {
        script = &std::cin;
    } else if (!opt.script.empty()) {
        std::error_code dirError;
        if (std::filesystem::is_directory(opt.script, dirError)) {
            engine::log("merryden: [%s] cannot read the script: it is a folder", opt.script.c_str());
            return engine::sdl::USAGE_ERROR;
        }
        scriptFile.open(opt.script);
        if (!scriptFile) {
            engine::log("merryden: [%s] cannot read the script", opt.script.c_str());
            return engine::sdl::USAGE_ERROR;
        }
        script = &scriptFile;
    }

    // A replay: its start (seed, size, the player's files) in a scratch folder of its own.
    engine::Replay replay;
    std::string scratch;
    if (!opt.replay.empty()) {
        std::string error;
        if (!engine::readReplay(opt.replay, replay, error)) {
            engine::log("merryden: [%s] cannot be played: %s", opt.replay.c_str(), error.c_str());
            return engine::sdl::USAGE_ERROR;
        }
        if (replay.version != MERRYDEN_VERSION) {
            engine::log("merryden: [%s] cannot be played: recorded by merryden %s, this is %s",
                        opt.replay.c_str(), replay.version.c_str(), MERRYDEN_VERSION);
            return engine::sdl::USAGE_ERROR;
        }
        if (opt.dataDir.empty()) {
            scratch = makeScratchFolder();
            if (scratch.empty()) {
                engine::log("merryden: no scratch folder for the replay can be made");
                return 1;
            }
            opt.dataDir = scratch;
        }
        ScriptCommands::writeReplayPlayerFiles(withSlash(opt.dataDir), replay.files);
        opt.seed = replay.seed;
        opt.hasSeed = true;
        if (opt.offscreen) {
            opt.surfaceWidth = replay.width;
            opt.surfaceHeight = replay.height;
        } else {
            opt.windowWidth = replay.width;
            opt.windowHeight = replay.height;
        }
    }
    // A simulator's game is repeated for a player made up for it: in a scratch folder of its own,
    // never the player's real one.
    if (!opt.botGame.empty()) {
        scratch = makeScratchFolder();
        if (scratch.empty()) {
            engine::log("merryden: no scratch folder for the bot's game can be made");
            return 1;
        }
        opt.dataDir = scratch;
    }
    if (opt.monkey && !opt.hasSeed) { // one number says the whole run
        opt.seed = opt.monkeySeed;
        opt.hasSeed = true;
    }
    if (!opt.record.empty() && !opt.hasSeed) {
        opt.seed = std::random_device()() & 0x7fffffff;
        opt.hasSeed = true;
    }

    // What the guide, level files and windows are doing is for developers: MERRYDEN_DEBUG=1 shows it.
    const char* debug = std::getenv("MERRYDEN_DEBUG");
    engine::setDebugLog(debug && *debug && std::string(debug) != "0");

    const std::string assets = engine::sdl::findAssetsDir(
        opt.assetsDir, Platform::executableDir(), std::getenv("MERRYDEN_ASSETS"), MERRYDEN_SOURCE_ASSETS);
    std::error_code ec;
    if (!std::filesystem::is_directory(assets, ec)) {
        engine::log("merryden: [%s] no assets folder there", assets.c_str());
        if (!opt.assetsDir.empty()) return engine::sdl::USAGE_ERROR;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setSearchPaths({assets});
    if (!opt.dataDir.empty()) files->setWritablePath(opt.dataDir);
    // The editor's test plays run on a record kept in memory: the player's save is never touched.
    const std::string playerFolder = files->getWritablePath();
    if (opt.editor) files->setWritablePathInMemory("/merryden-editor/");
    if (opt.monkey && opt.monkeySave == "seasoned") GameMonkey::writeSeasonedRecord();
    // A simulator's game to repeat: its plan, and a player who has reached its level.
    BotGamePlan botPlan;
    if (!opt.botGame.empty()) {
        std::string planError;
        if (!BotGame::load(opt.botGame, botPlan, planError)) {
            engine::log("merryden: %s", planError.c_str());
            return engine::sdl::USAGE_ERROR;
        }
        BotGame::writeRecord(botPlan);
    }

    engine::sdl::PlatformConfig config;
    config.offscreen = opt.offscreen;
    config.surfaceWidth = opt.surfaceWidth;
    config.surfaceHeight = opt.surfaceHeight;
    config.windowWidth = opt.windowWidth;
    config.windowHeight = opt.windowHeight;
    config.fullscreen = opt.fullscreen; // --mute goes to the game's sound switches below
    Platform platform(config);
    if (!platform.init()) return 1;

    // A monkey, a recording and its replay ask nobody: the quit question is answered no at once,
    // the same way each time. Otherwise the game asks in its own window, which GameApp installs.
    if (opt.monkey || !opt.replay.empty() || !opt.record.empty())
        JniUtil::setQuitDialogHandler([](std::function<void(bool)> answer) { answer(false); });
    if (opt.mute) JniUtil::checkSoundStatus(0);

    // Recording and playback load images in step with the frames, as offscreen runs do.
    int64_t replayedClock = 0;
    std::unique_ptr<engine::sdl::ReplayRecorder> recorder;
    engine::sdl::ReplayHooks hooks;
    hooks.state = ScriptCommands::replayStateParts;
    hooks.setClock = [&replayedClock](int64_t seconds) { replayedClock = seconds; };
    hooks.readClock = systemSeconds;
    // The system's wish for reduced motion is not in a recording: while one is made or played
    // (or the monkey plays), only the player's own switch, kept in the recorded sound.xml, counts.
    if (!opt.replay.empty() || !opt.record.empty() || opt.monkey) Comfort::setSystemReducedMotion(false);
    if (!opt.replay.empty()) {
        engine::TextureCache::getInstance()->setDeterministic(true);
        replayedClock = replay.clock;
        WallClock::setSource([&replayedClock] { return replayedClock; });
    } else if (!opt.record.empty()) {
        engine::TextureCache::getInstance()->setDeterministic(true);
        engine::Replay header;
        header.version = MERRYDEN_VERSION;
        header.seed = opt.seed;
        platform.frameShape(header.width, header.height);
        header.clock = systemSeconds();
        header.files = ScriptCommands::readReplayPlayerFiles(files->getWritablePath());
        recorder = std::make_unique<engine::sdl::ReplayRecorder>(platform, hooks);
        std::string error;
        if (!recorder->start(opt.record, header, error)) {
            engine::log("merryden: [%s] cannot record: %s", opt.record.c_str(), error.c_str());
            return 1;
        }
        WallClock::setSource([&recorder] { return recorder ? recorder->clock() : systemSeconds(); });
    }

    std::unique_ptr<engine::Application> app;
    if (opt.demo)
        app = std::make_unique<engine::sdl::DemoApp>();
    else
        app = std::make_unique<GameApp>(opt.hasSeed ? std::optional<unsigned long>(opt.seed) : std::nullopt);

    int status = 0;
    std::unique_ptr<GameMonkey::Checker> checker;
    std::string monkeyFailure;
    if (!platform.launch(*app)) {
        engine::log("merryden: the application did not start");
        status = 1;
    } else if (opt.editor && !startEditor(editorProgram(argv[0]), assets, playerFolder, opt.editorLevel)) {
        status = 1;
    } else {
        bool running = true;
        if (!opt.replay.empty()) {
            engine::sdl::ReplayPlayer player(platform, replay, hooks);
            std::string message;
            status = player.run(opt.until, !opt.offscreen, message);
            if (status != 0)
                engine::log("merryden: [%s] %s", opt.replay.c_str(), message.c_str());
            else if (!replay.ended && !opt.until)
                std::printf("replay: %s matched up to frame %llu, where the recording stops (the game it "
                            "recorded did not end normally)\n",
                            opt.replay.c_str(), static_cast<unsigned long long>(player.frame()));
            else
                std::printf("replay: %s matched, %llu frames\n", opt.replay.c_str(),
                            static_cast<unsigned long long>(player.frame()));
            running = false;
        }
        if (!opt.botGame.empty()) {
            std::string message;
            status = BotGame::play(platform, botPlan, message);
            if (status != 0) engine::log("merryden: [%s] %s", opt.botGame.c_str(), message.c_str());
            running = false;
        }
        if (opt.monkey) {
            checker = std::make_unique<GameMonkey::Checker>();
            engine::sdl::Monkey monkey(platform, opt.monkeySeed, GameMonkey::targets,
                                       [&checker] { return checker->check(); });
            monkeyFailure = monkey.run(opt.monkeySeconds);
            running = false;
        }
        if (script && status == 0) {
            ScriptCommands::registerAll(); // tapcell, dragcell, state
            engine::sdl::ScriptPlayer player(platform);
            status = player.run(*script, opt.script == "-" ? "stdin" : opt.script);
            running = status == 0 && !player.isQuit() && !opt.offscreen && opt.replay.empty();
        }
        while (running && platform.runOneFrame()) {
        }
    }

    if (recorder) recorder->finish();
    app.reset(); // the game saves the player's progress
    engine::Director::getInstance()->reset();
    WallClock::useSystemTime();
    recorder.reset();
    if (checker) {
        if (monkeyFailure.empty()) monkeyFailure = checker->checkSaveLoads();
        checker.reset();
        if (monkeyFailure.empty()) {
            std::printf("monkey %lu: %.0f s of play, every check passed\n", opt.monkeySeed,
                        opt.monkeySeconds);
        } else {
            engine::log("monkey %lu: %s%s%s", opt.monkeySeed, monkeyFailure.c_str(),
                        opt.record.empty() ? "" : "; its replay: ", opt.record.c_str());
            status = 3;
        }
    }
    if (!scratch.empty()) {
        std::error_code removeError;
        std::filesystem::remove_all(scratch, removeError);
    }
    return status;
}
