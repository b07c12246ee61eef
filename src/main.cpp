// merryden: the desktop program. Reads the command line, finds the assets, starts the SDL
// platform (a window, or an offscreen surface for scripts and screenshots), runs the game's
// application object (or the renderer demo) one frame at a time, and ends through the
// application's own shutdown so that the player's progress is saved.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "app/JniUtil.h"
#include "app/ScriptCommands.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "player/UserData.h"
#include "sdl/CommandLine.h"
#include "sdl/DemoScene.h"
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

} // namespace

int main(int argc, char** argv) {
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
    if (opt.offscreen && opt.script.empty()) {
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

    engine::sdl::PlatformConfig config;
    config.offscreen = opt.offscreen;
    config.surfaceWidth = opt.surfaceWidth;
    config.surfaceHeight = opt.surfaceHeight;
    config.windowWidth = opt.windowWidth;
    config.windowHeight = opt.windowHeight;
    config.fullscreen = opt.fullscreen; // --mute goes to the game's sound switches below
    Platform platform(config);
    if (!platform.init()) return 1;

    if (!opt.offscreen) {
        JniUtil::setQuitDialogHandler([&platform](std::function<void(bool)> answer) {
            answer(platform.askYesNo("MerryDen", "Quit MerryDen?"));
        });
    }
    if (opt.mute) JniUtil::checkSoundStatus(0);

    std::unique_ptr<engine::Application> app;
    if (opt.demo)
        app = std::make_unique<engine::sdl::DemoApp>();
    else
        app = std::make_unique<GameApp>(opt.hasSeed ? std::optional<unsigned long>(opt.seed) : std::nullopt);

    int status = 0;
    if (!platform.launch(*app)) {
        engine::log("merryden: the application did not start");
        status = 1;
    } else {
        bool running = true;
        if (script) {
            ScriptCommands::registerAll(); // tapcell, dragcell, state
            engine::sdl::ScriptPlayer player(platform);
            status = player.run(*script, opt.script == "-" ? "stdin" : opt.script);
            running = status == 0 && !player.isQuit() && !opt.offscreen;
        }
        while (running && platform.runOneFrame()) {
        }
    }

    JniUtil::setQuitDialogHandler(nullptr);
    app.reset(); // the game saves the player's progress
    engine::Director::getInstance()->reset();
    return status;
}
