// The desktop install: `cmake --install` of this build into a temporary prefix lays out the
// program, its assets, the desktop entry, the icons and the AppStream metainfo; the installed
// program, started offscreen from an empty folder with no --assets, reaches the title screen,
// draws it exactly as the build tree's program does from the source assets, and writes nothing
// but its screenshot and the player's data folder.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Texture2D.h"

namespace fs = std::filesystem;

namespace {

const std::string kAppId = "org.merryden.MerryDen";
const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256, 512};
// Through the logos and the loading screen to the title (it is up after about 3 s).
const char* const kTitleScript = "wait 4\nshot title.png\nquit\n";

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Outcome {
    int status = -1;
    std::string out; ///< standard output and standard error together
};

/// Runs `command` in `dir` through the shell, output kept in `log`.
Outcome run(const std::string& command, const fs::path& dir, const fs::path& log) {
    const std::string cmd =
        "cd " + quoted(dir.string()) + " && " + command + " >" + quoted(log.string()) + " 2>&1";
    Outcome r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(log);
    return r;
}

/// A program started as a player would: a home of its own, no MerryDen or XDG variables, and
/// SDL's dummy drivers (no display, no sound card).
std::string asPlayer(const fs::path& home, const std::string& program) {
    return "env -u XDG_DATA_HOME -u MERRYDEN_DATA_DIR -u MERRYDEN_ASSETS HOME=" + quoted(home.string()) +
           " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + program;
}

/// Every file under `root` with its size and time, to tell whether anything was written there.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::ostringstream what;
        if (e.is_regular_file()) what << e.file_size() << " ";
        what << e.last_write_time().time_since_epoch().count();
        files[fs::relative(e.path(), root).string()] = what.str();
    }
    return files;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    bool load(const fs::path& p) {
        const std::string bytes = readFile(p);
        return !bytes.empty() && engine::Texture2D::decode(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                           bytes.size(), w, h, px);
    }
    const uint8_t* at(int x, int y) const { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; }
};

/// The share of the pixels of a design-point box (y up) in which two pictures of one size agree.
double agreement(const Picture& a, const Picture& b, int x0, int y0, int x1, int y1) {
    int same = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t *p = a.at(x, a.h - 1 - y), *q = b.at(x, b.h - 1 - y);
            same += std::abs(p[0] - q[0]) <= 12 && std::abs(p[1] - q[1]) <= 12 && std::abs(p[2] - q[2]) <= 12;
            ++all;
        }
    return double(same) / all;
}

class InstallTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "merryden-install-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        tmp = pattern;
        prefix = tmp / "prefix";
        if (!fs::exists(fs::path(MERRYDEN_BINARY_DIR) / "merryden")) return; // no SDL: no game to install
        installed = run(quoted(MERRYDEN_CMAKE_COMMAND) + " --install " + quoted(MERRYDEN_BINARY_DIR) +
                            " --prefix " + quoted(prefix.string()),
                        tmp, tmp / "install.log");
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(tmp, ec);
    }
    void SetUp() override {
        if (!fs::exists(fs::path(MERRYDEN_BINARY_DIR) / "merryden")) GTEST_SKIP() << "merryden is not built";
        ASSERT_EQ(installed.status, 0) << installed.out;
    }
    /// A fresh, empty folder under the test's own.
    static fs::path folder(const std::string& name) {
        const fs::path d = tmp / name;
        fs::remove_all(d);
        fs::create_directories(d);
        return d;
    }

    static inline fs::path tmp, prefix;
    static inline Outcome installed;
};

} // namespace

TEST_F(InstallTest, LaysOutTheProgramAssetsAndDesktopFiles) {
    EXPECT_TRUE(fs::exists(prefix / "bin/merryden"));
    EXPECT_NE(fs::status(prefix / "bin/merryden").permissions() & fs::perms::owner_exec, fs::perms::none);
    // Every asset, byte for byte.
    const fs::path source = MERRYDEN_SOURCE_ASSETS;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(source)) {
        if (!e.is_regular_file()) continue;
        const fs::path rel = fs::relative(e.path(), source);
        SCOPED_TRACE(rel.string());
        ASSERT_TRUE(fs::exists(prefix / "share/merryden" / rel));
        EXPECT_EQ(readFile(prefix / "share/merryden" / rel), readFile(e.path()));
        ++files;
    }
    EXPECT_GT(files, 100);
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        const std::string dim = std::to_string(size) + "x" + std::to_string(size);
        Picture icon;
        ASSERT_TRUE(icon.load(prefix / "share/icons/hicolor" / dim / "apps" / (kAppId + ".png")));
        EXPECT_EQ(icon.w, size);
        EXPECT_EQ(icon.h, size);
    }
    // The licences and notices, as the source has them.
    const fs::path src = fs::path(MERRYDEN_SOURCE_ASSETS).parent_path();
    for (const auto& [from, to] :
         std::vector<std::pair<fs::path, std::string>>{{src / "LICENSE", "LICENSE"},
                                                       {src / "assets/LICENSE", "assets/LICENSE"},
                                                       {src / "THIRD_PARTY.md", "THIRD_PARTY.md"},
                                                       {src / "assets/fonts/OFL.txt", "OFL.txt"}}) {
        SCOPED_TRACE(to);
        ASSERT_TRUE(fs::exists(prefix / "share/doc/merryden" / to));
        EXPECT_EQ(readFile(prefix / "share/doc/merryden" / to), readFile(from));
    }
    // The desktop entry starts the installed program by name and shows the installed icon.
    const std::string desktop = readFile(prefix / "share/applications" / (kAppId + ".desktop"));
    EXPECT_NE(desktop.find("\nExec=merryden\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=" + kAppId + "\n"), std::string::npos) << desktop;
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheirValidators) {
    const fs::path desktop = prefix / "share/applications" / (kAppId + ".desktop");
    const fs::path metainfo = prefix / "share/metainfo" / (kAppId + ".metainfo.xml");
    // Both tools come with ./test's packages (scripts/deps.sh).
    Outcome d = run("desktop-file-validate " + quoted(desktop.string()), tmp, tmp / "desktop.log");
    EXPECT_EQ(d.status, 0) << d.out;
    Outcome m = run("appstreamcli validate --no-net " + quoted(metainfo.string()), tmp, tmp / "metainfo.log");
    EXPECT_EQ(m.status, 0) << m.out;

    // The release it names is this version, the one the program prints.
    const std::string xml = readFile(metainfo);
    EXPECT_NE(xml.find("<release version=\"" MERRYDEN_VERSION "\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"),
              std::string::npos);
    EXPECT_NE(xml.find("<project_license>MIT AND CC-BY-4.0</project_license>"), std::string::npos);
    EXPECT_NE(xml.find("<metadata_license>CC0-1.0</metadata_license>"), std::string::npos);
    EXPECT_TRUE(
        std::regex_search(xml, std::regex("<screenshot type=\"default\">\\s*(<caption>[^<]*</caption>\\s*)?"
                                          "<image[^>]*>https://[^<]+\\.png</image>")))
        << xml;
    const fs::path home = folder("version-home");
    Outcome v = run(asPlayer(home, quoted((prefix / "bin/merryden").string()) + " --version"), home,
                    tmp / "version.log");
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, "merryden " MERRYDEN_VERSION "\n");
}

TEST_F(InstallTest, HelpSaysWhereTheSaveIs) {
    const fs::path home = folder("help-home");
    Outcome h =
        run(asPlayer(home, quoted((prefix / "bin/merryden").string()) + " --help"), home, tmp / "help.log");
    EXPECT_EQ(h.status, 0);
    EXPECT_NE(h.out.find((home / ".local/share/merryden/user.xml").string()), std::string::npos) << h.out;
    EXPECT_TRUE(fs::is_empty(home)) << "--help created files";
}

TEST_F(InstallTest, InstalledProgramReachesTheTitleAndWritesOnlyItsDataFolder) {
    const fs::path home = folder("home"), cwd = folder("cwd");
    std::ofstream(tmp / "title.txt") << kTitleScript;
    const auto before = snapshot(prefix);
    Outcome r =
        run(asPlayer(home, quoted((prefix / "bin/merryden").string()) + " --offscreen --seed 1 --script " +
                               quoted((tmp / "title.txt").string())),
            cwd, tmp / "run.log");
    ASSERT_EQ(r.status, 0) << r.out;
    // Every file it wanted was found: no asset missing from the install.
    for (const char* complaint : {"no assets folder", "failed to load", "cannot be", "cannot read"})
        EXPECT_EQ(r.out.find(complaint), std::string::npos) << r.out;

    // Written: the screenshot where the script said, the player's record in the data folder; nothing
    // in the prefix, nothing else in the home or the working folder.
    EXPECT_EQ(snapshot(prefix), before);
    std::vector<std::string> inCwd;
    for (const auto& e : fs::directory_iterator(cwd))
        inCwd.push_back(e.path().filename().string());
    EXPECT_EQ(inCwd, std::vector<std::string>{"title.png"});
    EXPECT_TRUE(fs::exists(home / ".local/share/merryden/user.xml"));
    for (const auto& e : fs::recursive_directory_iterator(home)) {
        const std::string rel = fs::relative(e.path(), home).string();
        EXPECT_TRUE(std::string(".local/share/merryden").rfind(rel, 0) == 0 ||
                    rel.rfind(".local/share/merryden/", 0) == 0)
            << rel << " was written outside the data folder";
    }

    // The title screen: the loading background shows at the top (the logos are over) and along the
    // bar's row (the bar is gone), and the Play button covers it at its place.
    Picture shot, background;
    ASSERT_TRUE(shot.load(cwd / "title.png"));
    ASSERT_TRUE(background.load(prefix / "share/merryden/UItex/Loading/loadbg.jpg"));
    ASSERT_EQ(shot.w, 640);
    ASSERT_EQ(shot.h, 1136);
    ASSERT_EQ(background.w, 640);
    ASSERT_EQ(background.h, 1136);
    EXPECT_GT(agreement(shot, background, 20, 960, 620, 1120), 0.95);
    EXPECT_GT(agreement(shot, background, 40, 132, 600, 148), 0.95); // under the button
    EXPECT_LT(agreement(shot, background, 220, 190, 420, 220), 0.3);

    // The same picture as the build tree's program draws from the source assets.
    const fs::path home2 = folder("home2"), cwd2 = folder("cwd2");
    Outcome b = run(asPlayer(home2, quoted(std::string(MERRYDEN_BINARY_DIR) + "/merryden") + " --assets " +
                                        quoted(MERRYDEN_SOURCE_ASSETS) + " --offscreen --seed 1 --script " +
                                        quoted((tmp / "title.txt").string())),
                    cwd2, tmp / "run2.log");
    ASSERT_EQ(b.status, 0) << b.out;
    EXPECT_TRUE(readFile(cwd / "title.png") == readFile(cwd2 / "title.png"))
        << "the installed program draws the title differently from the build tree's";
}

TEST_F(InstallTest, AMovedPrefixReadsItsOwnAssets) {
    // Copied elsewhere, with one picture taken out: the program misses exactly that picture, so it
    // reads the assets beside itself (../share/merryden), not the source tree's.
    const fs::path moved = folder("moved"), home = folder("moved-home");
    fs::copy(prefix, moved, fs::copy_options::recursive);
    ASSERT_TRUE(fs::remove(moved / "share/merryden/UItex/Loading/entergame.png"));
    std::ofstream(tmp / "title.txt") << kTitleScript;
    Outcome r = run(asPlayer(home, quoted((moved / "bin/merryden").string()) + " --offscreen --script " +
                                       quoted((tmp / "title.txt").string())),
                    home, tmp / "moved.log");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("[UItex/Loading/entergame.png] cannot be shown"), std::string::npos) << r.out;
}
