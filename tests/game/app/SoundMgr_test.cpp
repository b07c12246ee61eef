// The sound manager on the recording audio service: which files each sound plays and how, and
// what the two switches start and stop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/SoundMgr.h"
#include "engine/Audio.h"
#include "engine/testing/Harness.h"

namespace {

// Records how each effect was started, not only its file.
class EffectSpy : public engine::RecordingAudio {
  public:
    unsigned playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) override {
        if (loop || pitch != 1.0f || pan != 0.0f || gain != 1.0f) oddStarts.push_back(path);
        return RecordingAudio::playEffect(path, loop, pitch, pan, gain);
    }
    std::vector<std::string> oddStarts;
};

class SoundMgrTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::AudioEngine::setInstance(&audio);
        SoundMgr::getInstance()->setSoundStatus(true);
    }
    void TearDown() override { SoundMgr::getInstance()->setSoundStatus(true); }
    EffectSpy audio; // outlives the harness, which restores the default service
    engine::testing::Harness h;
    SoundMgr* sound = SoundMgr::getInstance();
};

TEST_F(SoundMgrTest, EachSoundPlaysItsFilesInOrder) {
    struct Case {
        int type;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {SoundClickBtn, {"sound/clickbtn.mp3"}},
        {SoundCombo3, {"sound/surprise.mp3", "sound/combo_3.mp3"}},
        {SoundRangeBomb, {"sound/rangebomb.mp3", "sound/clearitem.mp3"}},
        {SoundColorBomb, {"sound/colorbomb.mp3", "sound/clearitem.mp3"}}, // two at once
        {SoundExchangeItem3, {"sound/exchangeitem.mp3"}},
        {SoundAddTime, {"sound/addtime.mp3"}},
        {0, {}}, // outside 1-24: nothing
        {25, {}},
        {-3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        audio.clear();
        sound->playSound(c.type);
        EXPECT_EQ(audio.playedEffects(), c.files);
    }
    EXPECT_TRUE(audio.oddStarts.empty()) << "effects start once, at pitch 1, pan 0, gain 1";
}

TEST_F(SoundMgrTest, NothingPlaysWithEffectsOffOrSilent) {
    sound->setSoundOn();
    EXPECT_FALSE(sound->isSoundOn);
    EXPECT_EQ(audio.calls(), std::vector<std::string>{"stopAllEffects"}) << "switching off stops what plays";
    sound->playSound(SoundColorBomb);
    sound->setSoundOn();
    audio.setEffectsVolume(0);
    sound->playSound(SoundColorBomb);
    EXPECT_TRUE(audio.playedEffects().empty());
}

TEST_F(SoundMgrTest, MusicSwitchAndHostStatus) {
    sound->playBgMusic();
    EXPECT_EQ(audio.currentMusic(), "music/bg.mp3");
    sound->setMusicOn(); // off: stops
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    sound->playBgMusic(); // not while off
    EXPECT_FALSE(audio.isBackgroundMusicPlaying());
    sound->setMusicOn(); // on: starts again
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
    EXPECT_EQ(audio.calls().back(), "playBackgroundMusic music/bg.mp3 loop");

    // The host's switch only sets both flags: the track plays on until the next entry or toggle.
    audio.clear();
    sound->setSoundStatus(false);
    EXPECT_FALSE(sound->isMusicOn);
    EXPECT_FALSE(sound->isSoundOn);
    EXPECT_TRUE(audio.calls().empty());
    EXPECT_TRUE(audio.isBackgroundMusicPlaying());
}

TEST_F(SoundMgrTest, PreloadsEveryFileOnce) {
    sound->preloadBgMusic();
    sound->preloadEffect();
    std::vector<std::string> calls = audio.calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "preloadBackgroundMusic music/bg.mp3");
    std::set<std::string> distinct(calls.begin() + 1, calls.end());
    EXPECT_EQ(calls.size() - 1, 22u);
    EXPECT_EQ(distinct.size(), 22u);
    for (int type = 1; type <= 24; ++type)
        for (const std::string& f : SoundMgr::filesFor(type))
            EXPECT_TRUE(distinct.count("preloadEffect " + f)) << f;
}

} // namespace
