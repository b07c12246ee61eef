// Every file the game names exists under assets/ and decodes: the lists kept next to the code
// that uses the names (sounds, loading scene, board drawing) and the art generator's own list.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/Loading.h"
#include "app/SoundMgr.h"
#include "board/BoardArt.h"
#include "board/MapBoard.h"
#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "map/MapArt.h"

using namespace engine;

namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Empty when the file is there and decodes as what its extension says; else the reason.
std::string checkAsset(const std::string& name) {
    auto* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(name);
    if (full.empty()) return "missing";
    std::vector<uint8_t> data = files->getDataFromFile(full);
    if (data.empty()) return "empty";
    if (endsWith(name, ".png") || endsWith(name, ".jpg")) {
        int w = 0, h = 0;
        std::vector<uint8_t> px;
        return Texture2D::decode(data.data(), data.size(), w, h, px) ? "" : "not a decodable image";
    }
    if (endsWith(name, ".plist")) {
        bool ok = false;
        std::string error;
        FileUtils::parseValueMap(std::string(data.begin(), data.end()), &ok, &error);
        return ok ? "" : "bad property list: " + error;
    }
    if (endsWith(name, ".mp3")) {
        bool id3 = data.size() > 3 && data[0] == 'I' && data[1] == 'D' && data[2] == '3';
        bool sync = data.size() > 2 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0;
        return id3 || sync ? "" : "not an MP3 stream";
    }
    if (endsWith(name, ".ttf")) return Label::createWithTTF("Aa", full, 20) ? "" : "not a TrueType font";
    return "";
}

struct AssetsTest : ::testing::Test {
    engine::testing::Harness h;
    void expectAll(const std::vector<std::string>& names) {
        for (const std::string& n : names) {
            std::string why = checkAsset(n);
            EXPECT_EQ(why, "") << n;
        }
    }
};

} // namespace

TEST_F(AssetsTest, SoundsOfTheSoundTable) {
    std::set<std::string> files = {std::string(SoundMgr::kBgMusic) + SoundMgr::kExtension};
    for (int type = 1; type <= 24; ++type)
        for (const std::string& f : SoundMgr::filesFor(type))
            files.insert(f);
    EXPECT_EQ(files.size(), 23u); // 22 effects and the music
    expectAll({files.begin(), files.end()});
}

TEST_F(AssetsTest, LoadingSceneImagesAndSheets) {
    std::vector<std::string> names(std::begin(Loading::kImages), std::end(Loading::kImages));
    for (const auto& sheet : Loading::kSheets) {
        names.push_back(sheet.image);
        if (std::string(sheet.plist) != "0") names.push_back(std::string(sheet.plist) + ".plist");
    }
    expectAll(names);
    // The sheets register their frames against the image the loading scene loads.
    for (const auto& sheet : Loading::kSheets) {
        if (std::string(sheet.plist) == "0") continue;
        SCOPED_TRACE(sheet.plist);
        Texture2D* t = TextureCache::getInstance()->addImage(sheet.image);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(sheet.plist) + ".plist", t));
    }
}

TEST_F(AssetsTest, EverythingTheArtGeneratorMade) {
    std::ifstream list(std::string(MERRYDEN_SOURCE_ASSETS) + "/../tools/art/asset_list.txt");
    ASSERT_TRUE(list.good());
    std::vector<std::string> names;
    for (std::string line; std::getline(list, line);)
        if (!line.empty() && line[0] != '#') names.push_back(line);
    EXPECT_GT(names.size(), 200u);
    expectAll(names);
}

TEST_F(AssetsTest, EverythingTheBoardDraws) {
    const BoardArt::NamedFiles named = BoardArt::namedFiles();
    expectAll(named.images);
    // Each frame list loads through the board's own loader and has its first frame. An optional
    // list may be absent, but one that is there must load.
    const bool wasDrawing = MapBoard::isDrawingEnabled();
    MapBoard::setDrawingEnabled(true);
    for (const BoardArt::NamedFiles::List& list : named.frameLists) {
        const std::string plist = "res/" + list.series.name + ".plist";
        SCOPED_TRACE(plist);
        if (list.optional && FileUtils::getInstance()->fullPathForFilename(plist).empty()) continue;
        EXPECT_EQ(checkAsset(plist), "");
        const BoardArt::Frames& frames = BoardArt::frames(list.series);
        SpriteFrame* first =
            SpriteFrameCache::getInstance()->getSpriteFrameByName(list.series.prefix + "1.png");
        EXPECT_FALSE(frames.empty() || !first || !first->getTexture())
            << "no frame " << list.series.prefix << "1.png with its image";
    }
    MapBoard::setDrawingEnabled(wasDrawing);
}

// Pictures the game draws scaled up many times (the map's cloud puffs, up to 5 times) fade out
// inside their own picture: ink on an edge would show as a straight cut across the sky.
TEST_F(AssetsTest, ScaledUpPicturesEndInsideTheirEdges) {
    for (const char* name : {MapArt::kCloud}) {
        SCOPED_TRACE(name);
        Texture2D* t = TextureCache::getInstance()->addImage(name);
        ASSERT_NE(t, nullptr);
        const int w = t->getPixelsWide(), hgt = t->getPixelsHigh();
        int inked = 0;
        for (int x = 0; x < w; ++x)
            inked += (t->alphaAt(x, 0) > 0) + (t->alphaAt(x, hgt - 1) > 0);
        for (int y = 0; y < hgt; ++y)
            inked += (t->alphaAt(0, y) > 0) + (t->alphaAt(w - 1, y) > 0);
        EXPECT_EQ(inked, 0) << "edge pixels with ink";
    }
}
