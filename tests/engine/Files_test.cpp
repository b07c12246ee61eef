// Property lists, atomic writes, sheets, images and their failures.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/testing/Harness.h"
#include "native/AtomicWrite.h"

using namespace engine;
using engine::testing::Harness;

namespace {

// Drives file access, property lists, textures and sprite frames through the engine's singletons,
// mostly against files in the data folder of a Harness that the test builds first. Input is put on
// disk by writeFile with plain standard streams, past FileUtils, so reading is tested apart from
// the engine's own writing; it creates missing parent folders and joins dir and name as they are,
// so dir has to end in a separator. A hook set on shared state, such as the crash switch or the
// change listener, is taken off again within the same test.
std::string writeFile(const std::string& dir, const std::string& name, const std::string& content) {
    std::string p = dir + name;
    std::filesystem::create_directories(std::filesystem::path(p).parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

// A 2 × 1 PNG: a red pixel and a transparent one.
const unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
    0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0xf4,
    0x22, 0x7f, 0x8a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
    0xcf, 0xc0, 0xf0, 0x9f, 0x81, 0x81, 0x81, 0x01, 0x00, 0x0c, 0xfc, 0x01, 0xff, 0x80, 0xc2,
    0xe8, 0x73, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

} // namespace

TEST(PropertyList, RoundTripKeepsEveryKindOfValue) {
    Harness h;
    ValueMap m;
    m["int"] = 42;
    m["negative"] = -7;
    // Two to the 40th is 1099511627776, which does not fit in 32 bits, so a step through a plain
    // int on the way out or back would lose it.
    m["big"] = int64_t(1) << 40;
    m["real"] = 0.1;
    m["yes"] = true;
    m["no"] = false;
    m["text"] = "a < b & \"c\" ünïcode";
    m["empty"] = "";
    // The innermost empty list has to come back as a list, not vanish or turn into an empty string
    // like the entry above.
    m["list"] = ValueVector{Value(1), Value("two"), Value(ValueVector{})};
    ValueMap inner;
    inner["k"] = 3.5;
    m["dict"] = inner;
    std::string path = h.dataDir() + "round.plist";
    ASSERT_TRUE(FileUtils::getInstance()->writeValueMapToFile(m, path));
    ValueMap back = FileUtils::getInstance()->getValueMapFromFile(path);
    EXPECT_EQ(back, m);
    EXPECT_EQ(back["big"].asInt64(), int64_t(1) << 40);
    EXPECT_DOUBLE_EQ(back["real"].asDouble(), 0.1);
}

TEST(PropertyList, BrokenFilesGiveAnEmptyMapAndSayWhy) {
    Harness h;
    struct Case {
        const char* why;
        const char* content;
    } cases[] = {
        {"not XML", "garbage <<<"},
        {"truncated", "<plist><dict><key>a</key><integer>1</integer>"},
        {"array at the top", "<plist><array><integer>1</integer></array></plist>"},
        {"key without a value", "<plist><dict><key>a</key></dict></plist>"},
        {"unknown element", "<plist><dict><key>a</key><blob/></dict></plist>"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts as true, so the check below passes only if the parser itself sets it to false.
        bool ok = true;
        std::string error;
        ValueMap m = FileUtils::parseValueMap(c.content, &ok, &error);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(m.empty());
    }
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile(h.dataDir() + "missing.plist").empty());
}

TEST(PropertyList, LenientValueConversions) {
    EXPECT_EQ(Value("12").asInt(), 12);
    EXPECT_EQ(Value(" 7 ").asInt(), 7);
    EXPECT_EQ(Value("abc").asInt(), 0);
    // The fraction is cut off, not rounded. On the next line a whole number too large for 32 bits
    // stops at the largest int instead of wrapping: two to the 40th would wrap to 0.
    EXPECT_EQ(Value(3.9).asInt(), 3);
    EXPECT_EQ(Value(int64_t(1) << 40).asInt(), INT32_MAX);
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_TRUE(Value(ValueVector{}).asValueMap().empty());
    // Casting NaN to an integer is undefined in C++, so the conversion has to catch it first; 0 is
    // the answer.
    EXPECT_EQ(Value(std::nan("")).asInt(), 0);
}

TEST(AtomicWrite, ACrashBeforeTheRenameLeavesTheOldFile) {
    Harness h;
    std::string path = h.dataDir() + "user.xml";
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("old", path));
    // From here a write stops short of its rename and reports failure. The target is replaced only
    // by that rename, so it still holds the old text afterwards.
    platform::setAtomicWriteCrashBeforeRename(true);
    EXPECT_FALSE(FileUtils::getInstance()->writeStringToFile("new", path));
    // Switched off before the next write: the switch is not part of the Harness, and leaving it on
    // would make writes in later tests fail too.
    platform::setAtomicWriteCrashBeforeRename(false);
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(path), "old");
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("new", path));
    EXPECT_EQ(FileUtils::getInstance()->getStringFromFile(path), "new");
    // A folder where the file should go: the write fails and says so.
    std::filesystem::create_directories(h.dataDir() + "dir.xml");
    EXPECT_FALSE(FileUtils::getInstance()->writeStringToFile("x", h.dataDir() + "dir.xml"));
}

TEST(Files, EveryChangeToTheWritableFilesIsReportedAndFailuresAreNot) {
    // The browser build makes its in-memory files last from these reports.
    Harness h;
    FileUtils* files = FileUtils::getInstance();
    std::vector<std::string> changed;
    files->setChangeListener([&](const std::string& path) { changed.push_back(path); });
    const std::string save = h.dataDir() + "user.xml", kept = h.dataDir() + "user.xml.broken";
    ASSERT_TRUE(files->writeStringToFile("<plist/>", save));
    ASSERT_TRUE(files->writeDataToFile({1, 2, 3}, h.dataDir() + "stats.bin"));
    ASSERT_TRUE(files->renameFile(save, kept));
    ASSERT_TRUE(files->removeFile(kept));
    // A rename is reported once, under the new name. So the four calls give save, stats.bin, kept
    // for the rename and kept again for the removal.
    EXPECT_EQ(changed, (std::vector<std::string>{save, h.dataDir() + "stats.bin", kept, kept}));

    changed.clear();
    // Made with the standard library, past FileUtils, so the folder itself causes no report; it
    // only makes the write that follows fail.
    std::filesystem::create_directories(h.dataDir() + "dir.xml");
    EXPECT_FALSE(files->writeStringToFile("x", h.dataDir() + "dir.xml"));
    EXPECT_FALSE(files->removeFile(h.dataDir() + "none.xml"));
    EXPECT_FALSE(files->renameFile(h.dataDir() + "none.xml", save));
    // The message is evaluated only when the check fails, that is when the list has an entry, so
    // front() is not called on an empty vector.
    EXPECT_TRUE(changed.empty()) << changed.front();
    // The listener holds a reference to the local vector, so it must be gone before the test
    // returns.
    files->setChangeListener(nullptr);
}

TEST(Files, AnInMemoryPlayersFolderKeepsItsFilesOffTheDisk) {
    engine::testing::HarnessOptions options;
    options.dataInMemory = true;
    std::string dir;
    {
        Harness h(options);
        dir = h.dataDir();
        FileUtils* files = FileUtils::getInstance();
        ASSERT_TRUE(files->isWritablePathInMemory());
        EXPECT_EQ(files->getWritablePath(), dir);
        const std::string save = dir + "user.xml", kept = dir + "user.xml.broken";
        EXPECT_FALSE(files->isFileExist(save));
        EXPECT_EQ(files->getFileSize(save), -1);
        ValueMap m;
        m["gold"] = 7;
        ASSERT_TRUE(files->writeValueMapToFile(m, save));
        EXPECT_FALSE(std::filesystem::exists(dir)) << "no folder, no file on disk";
        EXPECT_TRUE(files->isFileExist(save));
        EXPECT_EQ(files->getValueMapFromFile(save)["gold"].asInt(), 7);
        EXPECT_GT(files->getFileSize(save), 0);
        EXPECT_TRUE(files->isDirectory(dir));
        EXPECT_FALSE(files->isDirectory(save));
        // Keeping a broken save aside, as the player record does.
        const std::string bytes = files->getStringFromFile(save);
        ASSERT_TRUE(files->renameFile(save, kept));
        EXPECT_FALSE(files->isFileExist(save));
        EXPECT_EQ(files->getStringFromFile(kept), bytes);
        EXPECT_FALSE(files->renameFile(dir + "none.xml", save));
        // A refused rename has to leave its source in place: the removal that follows succeeds
        // only if the file is still there.
        EXPECT_FALSE(files->renameFile(kept, "/tmp/outside.xml")) << "nothing leaves memory";
        EXPECT_TRUE(files->removeFile(kept));
        EXPECT_FALSE(files->removeFile(kept));
        EXPECT_FALSE(files->writeStringToFile("x", dir)) << "the folder itself is no file";
    }
    {
        Harness h(options); // the next game starts from an empty folder
        EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir + "user.xml"));
    }
    Harness onDisk; // a folder on disk ends the in-memory one
    EXPECT_FALSE(FileUtils::getInstance()->isWritablePathInMemory());
    ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile("<plist/>", onDisk.dataDir() + "user.xml"));
    EXPECT_TRUE(std::filesystem::exists(onDisk.dataDir() + "user.xml"));
}

TEST(Files, SearchPathsAndWholeFiles) {
    Harness h;
    // The length is passed because the bytes hold zeros: without it the string would end at the
    // first one and have 1 byte instead of 4.
    writeFile(h.dataDir(), "a/data/map_1.dat", std::string("\x01\x00\x00\x00", 4));
    // The first folder does not exist, so the lookup has to go on past it to the second before it
    // finds the map.
    FileUtils::getInstance()->setSearchPaths({h.dataDir() + "missing", h.dataDir() + "a"});
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("data/map_1.dat"));
    EXPECT_EQ(FileUtils::getInstance()->getDataFromFile("data/map_1.dat").size(), 4u);
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("data/map_2.dat"));
    EXPECT_TRUE(FileUtils::getInstance()->getDataFromFile("data/map_2.dat").empty());
}

TEST(Textures, DecodingAndSheets) {
    Harness h;
    FileUtils::getInstance()->setSearchPaths({h.dataDir()});
    writeFile(h.dataDir(), "tiny.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    writeFile(h.dataDir(), "bad.png", "not an image");
    Sprite* s = Sprite::create("tiny.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(2, 1));
    EXPECT_EQ(s->getTexture()->alphaAt(0, 0), 255);
    EXPECT_EQ(s->getTexture()->alphaAt(1, 0), 0);
    EXPECT_EQ(Sprite::create("bad.png"), nullptr);
    EXPECT_EQ(Sprite::create("nothing.png"), nullptr);
    // Same image, same texture.
    EXPECT_EQ(Sprite::create("tiny.png")->getTexture(), s->getTexture());

    // Three frames against a 2 × 1 image: a1.png fits, outside.png starts at x 1 and is 5 wide, so
    // it would end at 6, and nosize.png has no width or height.
    writeFile(h.dataDir(), "tiny.plist",
              "<plist><dict><key>texture</key><string>tiny.png</string><key>frames</key><dict>"
              "<key>a1.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
              "<key>w</key><integer>1</integer><key>h</key><integer>1</integer></dict>"
              "<key>outside.png</key><dict><key>x</key><integer>1</integer><key>y</key><integer>0</integer>"
              "<key>w</key><integer>5</integer><key>h</key><integer>1</integer></dict>"
              "<key>nosize.png</key><dict><key>x</key><integer>1</integer></dict>"
              "</dict></dict></plist>");
    writeFile(h.dataDir(), "broken.plist", "<plist><dict>");
    auto* cache = SpriteFrameCache::getInstance();
    // A bad frame costs only itself: the sheet still counts as loaded and the good frame can be
    // used. A sheet that cannot be parsed or found fails as a whole.
    EXPECT_TRUE(cache->addSpriteFramesWithFile("tiny.plist"));
    EXPECT_NE(cache->getSpriteFrameByName("a1.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("outside.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("nosize.png"), nullptr);
    EXPECT_FALSE(cache->addSpriteFramesWithFile("broken.plist"));
    EXPECT_FALSE(cache->addSpriteFramesWithFile("none.plist"));
    Sprite* f = Sprite::createWithSpriteFrameName("a1.png");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getContentSize(), Size(1, 1));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope.png"), nullptr);
}

TEST(Textures, AsyncLoadsArriveOnTheNextFrameInOrder) {
    Harness h;
    FileUtils::getInstance()->setSearchPaths({h.dataDir()});
    writeFile(h.dataDir(), "tiny.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    std::vector<std::string> arrived;
    auto* cache = TextureCache::getInstance();
    cache->addImageAsync("tiny.png", [&](Texture2D* t) { arrived.push_back(t ? "tiny" : "null"); });
    cache->addImageAsync("missing.png", [&](Texture2D* t) { arrived.push_back(t ? "missing" : "null"); });
    // The same image asked for again still gets a callback of its own, in its own place after the
    // missing one.
    cache->addImageAsync("tiny.png", [&](Texture2D* t) { arrived.push_back(t ? "again" : "null"); });
    // No callback may run inside addImageAsync, whether the file exists or not; a single step then
    // delivers all three, with null for the one that failed.
    EXPECT_TRUE(arrived.empty());
    h.step();
    EXPECT_EQ(arrived, (std::vector<std::string>{"tiny", "null", "again"}));
}

TEST(Animation, AnimateShowsFramesAndEnds) {
    Harness h;
    FileUtils::getInstance()->setSearchPaths({h.dataDir()});
    writeFile(h.dataDir(), "tiny.png", std::string(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng));
    Texture2D* t = TextureCache::getInstance()->addImage("tiny.png");
    SpriteFrame* f1 = SpriteFrame::createWithTexture(t, Rect(0, 0, 1, 1));
    SpriteFrame* f2 = SpriteFrame::createWithTexture(t, Rect(1, 0, 1, 1));
    Scene* scene = Scene::create();
    Director::getInstance()->runWithScene(scene);
    Sprite* s = Sprite::createWithSpriteFrame(f1);
    scene->addChild(s);
    bool done = false;
    s->runAction(Sequence::create({Animate::create(Animation::createWithSpriteFrames({f1, f2}, 0.05f)),
                                   CallFunc::create([&] { done = true; })}));
    // With two frames of 0.05 s, the second is on show at 0.05 and the animation ends at 0.1,
    // which is when the sequence goes on to the callback.
    h.advance(0.05);
    EXPECT_TRUE(s->isFrameDisplayed(f2));
    EXPECT_FALSE(done);
    h.advance(0.05);
    EXPECT_TRUE(done);
}
