/*
 * Plays music and effects in the browser by pairing C++ methods with JavaScript functions that
 * share one state object, Module.mdAudio. A path is resolved to a full file name, read once and
 * given a number; the page decodes the bytes asynchronously and keeps the buffer under that
 * number, which later play calls use. Initialisation has to come first, since the page functions
 * do nothing without that object. A muted instance never calls the playing functions but still
 * tracks its music flag and volumes.
 */
#include "WebAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"

// The page side: one AudioContext, a gain node for music and one for effects, decoded buffers by
// id. Music asked for before its buffer is decoded starts when it is.
// clang-format off
EM_JS(void, md_audio_init, (), {
    if (Module.mdAudio) return;
    var Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) { Module.mdAudio = null; return; }
    var ctx = new Ctx();
    var a = { ctx: ctx, buffers: {}, music: null, musicWanted: 0, musicLoop: true, effects: [],
              heard: 0, musicGain: ctx.createGain(), effectsGain: ctx.createGain() };
    a.musicGain.connect(ctx.destination);
    a.effectsGain.connect(ctx.destination);
    Module.mdAudio = a;
    // Browsers start audio only from a user gesture; a hidden page falls silent until it shows
    // again (browsers keep a running context playing in a background tab).
    var hiddenWhileRunning = false;
    var resume = function() {
        // Resuming is skipped while the page is hidden or Module.mdTab is marked yielded, so a
        // stray input event cannot restart the sound then.
        if (ctx.state !== 'running' && document.visibilityState !== 'hidden' && !(Module.mdTab && Module.mdTab.yielded))
            ctx.resume();
    };
    document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') {
            // Remembered so that showing the page again resumes only a context that hiding it had
            // suspended, not one still waiting for its first gesture.
            hiddenWhileRunning = ctx.state === 'running';
            if (hiddenWhileRunning) ctx.suspend();
        } else if (hiddenWhileRunning) {
            hiddenWhileRunning = false;
            resume();
        }
    });
    ['pointerdown', 'mousedown', 'touchend', 'keydown'].forEach(function(type) {
        // Listening in the capture phase lets this run even if an element further down stops the
        // event.
        document.addEventListener(type, resume, true);
    });
    a.startMusic = function() {
        // A buffer source can be started only once, so each start drops the old source and builds
        // a new one.
        if (a.music) { try { a.music.stop(); } catch (e) {} a.music = null; }
        var buffer = a.buffers[a.musicWanted];
        if (!a.musicWanted || !buffer) return;
        var src = ctx.createBufferSource();
        src.buffer = buffer;
        src.loop = a.musicLoop;
        src.connect(a.musicGain);
        src.start();
        a.music = src;
        // Counts starts made while the context runs; music started on a suspended context is
        // counted by onstatechange once it runs.
        if (ctx.state === 'running') a.heard++;
    };
    ctx.onstatechange = function() {
        if (ctx.state === 'running' && a.music) a.heard++;
    };
});

// The bytes are sliced out of the heap because decoding outlives this call and the caller's vector
// is freed soon after it.
EM_JS(void, md_audio_load, (int id, const unsigned char* data, int size), {
    var a = Module.mdAudio;
    if (!a) return;
    var bytes = HEAPU8.slice(data, data + size).buffer;
    a.ctx.decodeAudioData(bytes, function(buffer) {
        a.buffers[id] = buffer;
        // Starts only music that is still the wanted one, so a track replaced or stopped during
        // decoding stays silent.
        if (a.musicWanted === id && !a.music) a.startMusic();
    }, function() { console.warn('Audio: sound ' + id + ' cannot be decoded'); });
});

EM_JS(void, md_audio_play_music, (int id, int loop), {
    var a = Module.mdAudio;
    if (!a) return;
    a.musicWanted = id;
    a.musicLoop = !!loop;
    a.startMusic();
});

EM_JS(void, md_audio_stop_music, (), {
    var a = Module.mdAudio;
    if (!a) return;
    a.musicWanted = 0;
    if (a.music) { try { a.music.stop(); } catch (e) {} a.music = null; }
});

// Returns 0 when the buffer is not decoded yet. Pitch is the playback rate, so 2 also halves the
// duration; zero or less plays at 1. Each source has its own gain node ahead of the shared effects
// gain, and stays listed until it ends so that it can be stopped.
EM_JS(int, md_audio_play_effect, (int id, int loop, float pitch, float gain), {
    var a = Module.mdAudio;
    if (!a || !a.buffers[id]) return 0;
    var src = a.ctx.createBufferSource();
    src.buffer = a.buffers[id];
    src.loop = !!loop;
    src.playbackRate.value = pitch > 0 ? pitch : 1;
    var g = a.ctx.createGain();
    g.gain.value = gain;
    src.connect(g);
    g.connect(a.effectsGain);
    a.effects.push(src);
    src.onended = function() { var i = a.effects.indexOf(src); if (i >= 0) a.effects.splice(i, 1); };
    src.start();
    if (a.ctx.state === 'running') a.heard++;
    return 1;
});

EM_JS(void, md_audio_stop_effects, (), {
    var a = Module.mdAudio;
    if (!a) return;
    a.effects.forEach(function(src) { try { src.stop(); } catch (e) {} });
    a.effects = [];
});

EM_JS(void, md_audio_set_volume, (int music, float volume), {
    var a = Module.mdAudio;
    if (!a) return;
    (music ? a.musicGain : a.effectsGain).gain.value = volume;
});

EM_JS(int, md_audio_running, (), {
    return Module.mdAudio && Module.mdAudio.ctx.state === 'running' ? 1 : 0;
});

EM_JS(int, md_audio_heard, (), {
    return Module.mdAudio ? Module.mdAudio.heard : 0;
});
// clang-format on

namespace engine::web {

WebAudio::WebAudio(bool mute) : mute_(mute) {
    if (!mute_) md_audio_init();
}

WebAudio::~WebAudio() {
    if (mute_) return;
    md_audio_stop_music();
    md_audio_stop_effects();
}

bool WebAudio::isRunning() {
    return md_audio_running() != 0;
}

int WebAudio::heardCount() {
    return md_audio_heard();
}

int WebAudio::sound(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(path);
    if (full.empty()) {
        // The insert succeeds only the first time, so each path is logged once however often it is
        // asked for.
        if (reported_.insert(path).second) log("Audio: [%s] no such sound file", path.c_str());
        return 0;
    }
    auto it = sounds_.find(full);
    if (it != sounds_.end()) return it->second;
    std::vector<uint8_t> data;
    if (!files->getDataFromFile(full, data) || data.empty()) {
        if (reported_.insert(path).second) log("Audio: [%s] cannot read the sound", full.c_str());
        // Caching 0 keeps an unreadable file from being read again on every call.
        sounds_[full] = 0;
        return 0;
    }
    // Failed files take up an entry too, so numbers may skip but never repeat: after one failure
    // the next sound gets 2. Zero stays free to mean no sound.
    const int id = int(sounds_.size()) + 1;
    sounds_[full] = id;
    md_audio_load(id, data.data(), int(data.size())); // the browser copies the bytes
    return id;
}

void WebAudio::preloadBackgroundMusic(const std::string& path) {
    if (!mute_) sound(path);
}

void WebAudio::playBackgroundMusic(const std::string& path, bool loop) {
    // Set before the mute check, so the flag follows the request even when nothing can be heard.
    musicPlaying_ = true;
    if (mute_) return;
    if (const int id = sound(path)) md_audio_play_music(id, loop ? 1 : 0);
}

void WebAudio::stopBackgroundMusic(bool) {
    musicPlaying_ = false;
    if (!mute_) md_audio_stop_music();
}

void WebAudio::preloadEffect(const std::string& path) {
    if (!mute_) sound(path);
}

unsigned WebAudio::playEffect(const std::string& path, bool loop, float pitch, float, float gain) {
    if (mute_) return 0;
    const int id = sound(path);
    // An effect whose sound is still being decoded is skipped: heard late it would be wrong.
    if (!id || !md_audio_play_effect(id, loop ? 1 : 0, pitch, std::clamp(gain, 0.0f, 1.0f))) return 0;
    // This number is a running count of started effects, unrelated to the sound's id; 0 means
    // nothing was started.
    return nextId_++;
}

void WebAudio::stopAllEffects() {
    if (!mute_) md_audio_stop_effects();
}

void WebAudio::setEffectsVolume(float volume) {
    effectsVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!mute_) md_audio_set_volume(0, effectsVolume_);
}

void WebAudio::setBackgroundMusicVolume(float volume) {
    musicVolume_ = std::clamp(volume, 0.0f, 1.0f);
    if (!mute_) md_audio_set_volume(1, musicVolume_);
}

} // namespace engine::web
