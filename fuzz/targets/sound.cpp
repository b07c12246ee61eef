// Sounds: a file decoded as an effect and opened as music by the audio service, on SDL's dummy
// audio driver.
#include <cstdlib>

#include "../FuzzSupport.h"
#include "engine/FileUtils.h"
#include "sdl/SdlAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietLog();
    static engine::sdl::SdlAudio* audio = [] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        return new engine::sdl::SdlAudio(false);
    }();
    const std::string path = fuzz::writeInput("sound.mp3", data, size);
    audio->preloadEffect(path);
    audio->preloadBackgroundMusic(path);
    audio->unloadAll();
    return 0;
}
