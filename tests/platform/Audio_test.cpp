// The SDL2_mixer audio service on SDL's dummy audio driver: files found through the search
// paths, missing and broken files logged once, the silent fallback when muted.
#include <cstdio>
#include <cstdlib>

#include "PlatformFixture.h"
#include "sdl/SdlAudio.h"

using namespace platform_test;

namespace {

// A short 16-bit mono tone as a WAV file.
void writeTone(const std::string& path) {
    const int rate = 8000, samples = 800;
    std::vector<uint8_t> wav;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        wav.push_back(uint8_t(v));
        wav.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
    tag("RIFF"), u32(36 + samples * 2), tag("WAVE");
    tag("fmt "), u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    tag("data"), u32(samples * 2);
    for (int i = 0; i < samples; ++i)
        u16(uint16_t(int16_t((i / 10) % 2 ? 8000 : -8000)));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(wav.data(), 1, wav.size(), f);
    std::fclose(f);
}

class AudioTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        setenv("SDL_AUDIODRIVER", "dummy", 0); // never a real device in tests
        FileUtils::getInstance()->setSearchPaths({tmp});
        writeTone(tmp + "tone.wav");
        FILE* f = std::fopen((tmp + "broken.wav").c_str(), "wb");
        std::fputs("not a sound at all", f);
        std::fclose(f);
    }
};

} // namespace

TEST_F(AudioTest, EffectsAndMusicPlayFromTheSearchPaths) {
    sdl::SdlAudio audio(false);
    if (!audio.isAudible()) GTEST_SKIP() << "SDL has no audio driver here, not even the dummy one";
    const unsigned a = audio.playEffect("tone.wav", false, 1, 0, 1);
    const unsigned b = audio.playEffect("tone.wav", false, 1, -1, 0.5f);
    EXPECT_NE(a, 0u);
    EXPECT_NE(b, 0u);
    EXPECT_NE(a, b);
    audio.playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    audio.stopBackgroundMusic(true);
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    audio.stopAllEffects();
    EXPECT_FALSE(logHas("Audio:"));
}

TEST_F(AudioTest, MissingAndBrokenFilesAreLoggedOnceAndPlayNothing) {
    sdl::SdlAudio audio(false);
    const bool audible = audio.isAudible();
    for (int i = 0; i < 3; ++i) {
        audio.preloadEffect("sound/nothing.mp3");
        EXPECT_EQ(audio.playEffect("sound/nothing.mp3", false, 1, 0, 1), 0u);
        EXPECT_EQ(audio.playEffect("broken.wav", false, 1, 0, 1), 0u);
        audio.playBackgroundMusic("music/nothing.mp3", true);
    }
    EXPECT_EQ(logCount("[sound/nothing.mp3] no such sound file"), 1);
    EXPECT_EQ(logCount("[music/nothing.mp3] no such sound file"), 1);
    if (audible) {
        EXPECT_EQ(logCount("broken.wav] cannot decode"), 1);
        EXPECT_FALSE(audio.isBackgroundMusicPlaying());
        // A good file still plays after the bad ones.
        EXPECT_NE(audio.playEffect("tone.wav", false, 1, 0, 1), 0u);
    }
}

TEST_F(AudioTest, MutedServiceOpensNoDeviceAndSaysSoOnce) {
    sdl::SdlAudio audio(true);
    EXPECT_FALSE(audio.isAudible());
    EXPECT_EQ(logCount("Audio: muted"), 1);
    EXPECT_EQ(audio.playEffect("tone.wav", false, 1, 0, 1), 0u);
    audio.playBackgroundMusic("tone.wav", true);
    EXPECT_TRUE(audio.isBackgroundMusicPlaying()); // as far as the game is concerned
    audio.setEffectsVolume(2);
    audio.setBackgroundMusicVolume(-1);
    EXPECT_EQ(audio.getEffectsVolume(), 1);
    EXPECT_EQ(audio.getBackgroundMusicVolume(), 0);
    EXPECT_EQ(logCount("Audio:"), 1); // nothing else to say: the file exists
}

// An MP3 whose frames turn to noise half way: the decoder's own warnings (printed on standard
// error by the library) reach the log with the file's name.
TEST_F(AudioTest, DecoderWarningsNameTheFile) {
    sdl::SdlAudio audio(false);
    if (!audio.isAudible()) GTEST_SKIP() << "SDL has no audio driver here, not even the dummy one";
    const std::string good = FileUtils::getInstance()->getStringFromFile(std::string(MERRYDEN_SOURCE_ASSETS) +
                                                                         "/sound/clickbtn.mp3");
    ASSERT_GT(good.size(), 1000u);
    std::string noisy = good.substr(0, 1000);
    uint32_t x = 12345;
    for (int i = 0; i < 5000; ++i) {
        x = x * 1103515245u + 12345u;
        noisy += char(x >> 24);
    }
    FILE* f = std::fopen((tmp + "noisy.mp3").c_str(), "wb");
    std::fwrite(noisy.data(), 1, noisy.size(), f);
    std::fclose(f);
    audio.preloadEffect("noisy.mp3");
    EXPECT_TRUE(logHas("Audio: [" + tmp + "noisy.mp3] decoder: ")) << "the decoder said nothing about it";
    audio.unloadAll();
    EXPECT_NE(audio.playEffect("tone.wav", false, 1, 0, 1), 0u) << "standard error and sounds work on";
}
