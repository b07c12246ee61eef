/*
 * Gives callers an audio engine at all times: the installed one, or else a built-in recorder that
 * plays nothing. The recorder writes each request as a line of text, which playedEffects() later
 * filters.
 */
#include "engine/Audio.h"

namespace engine {

static AudioEngine* g_audio = nullptr;

AudioEngine* AudioEngine::getInstance() {
    // Used while no engine is installed, and again after setInstance(nullptr).
    static RecordingAudio fallback;
    return g_audio ? g_audio : &fallback;
}

void AudioEngine::setInstance(AudioEngine* audio) {
    g_audio = audio;
}

void RecordingAudio::preloadBackgroundMusic(const std::string& path) {
    calls_.push_back("preloadBackgroundMusic " + path);
}

void RecordingAudio::playBackgroundMusic(const std::string& path, bool loop) {
    calls_.push_back("playBackgroundMusic " + path + (loop ? " loop" : ""));
    music_ = path;
    musicPlaying_ = true;
}

void RecordingAudio::stopBackgroundMusic(bool releaseData) {
    calls_.push_back(std::string("stopBackgroundMusic") + (releaseData ? " release" : ""));
    musicPlaying_ = false;
}

void RecordingAudio::preloadEffect(const std::string& path) {
    calls_.push_back("preloadEffect " + path);
}

unsigned RecordingAudio::playEffect(const std::string& path, bool loop, float, float, float) {
    calls_.push_back("playEffect " + path + (loop ? " loop" : ""));
    // Each call gets a new id, even for the same path.
    return nextId_++;
}

void RecordingAudio::stopAllEffects() {
    calls_.push_back("stopAllEffects");
}

std::vector<std::string> RecordingAudio::playedEffects() const {
    std::vector<std::string> out;
    const std::string prefix = "playEffect ";
    for (const auto& c : calls_)
        if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c.substr(prefix.size()));
    return out;
}

void RecordingAudio::clear() {
    calls_.clear();
}

} // namespace engine
