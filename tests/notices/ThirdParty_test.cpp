// THIRD_PARTY.md names every library the build links. The link lines are read from this build
// folder (CMake's link.txt files, or build.ninja's link variables), not from a list kept by hand;
// each library outside the build folder must appear in THIRD_PARTY.md by its name (`libSDL2`), and
// so must the Debian package that holds it (whose copyright file the entry was checked against)
// and every library that a linked shared library needs in its turn (SDL2_mixer's decoders).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives "" rather than an error, so callers treat an empty result as
// a missing file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Standard output of a shell command; "" when it cannot run.
std::string output(const std::string& command) {
    // The exit status is dropped and standard error discarded, so a command that fails without
    // printing looks the same as one with nothing to say. Callers can only test for an empty
    // result.
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// `command -v` is built into the shell that popen starts; it prints something only when the
// program is found.
bool onPath(const std::string& program) {
    return !output("command -v " + program).empty();
}

/// A library file's name without its suffix and version: "libSDL2_mixer.so" and
/// "libSDL2_mixer-2.0.so.0" -> "libSDL2_mixer", "libbenchmark.so.1.7.1" -> "libbenchmark",
/// "libgtest.a" -> "libgtest".
std::string stem(const std::string& fileName) {
    // The first ".so" cuts off any version behind it. A name with neither suffix leaves `end` at
    // npos, and substr then keeps it whole.
    size_t end = fileName.find(".so");
    if (end == std::string::npos) end = fileName.rfind(".a");
    std::string s = fileName.substr(0, end);
    // Only a last dash followed by nothing but digits and dots is cut: "libglib-2.0" becomes
    // "libglib", while "libfoo-bar" stays. "ld-linux-x86-64.so.2" therefore ends as
    // "ld-linux-x86", and THIRD_PARTY.md has to use that form.
    const size_t dash = s.rfind('-');
    if (dash != std::string::npos && dash + 1 < s.size() &&
        s.find_first_not_of("0123456789.", dash + 1) == std::string::npos)
        s.erase(dash);
    return s;
}

// Judges by the name alone, without touching the disk. ".so" may stand anywhere, since a version
// can follow it; ".a" must come last.
bool isLibraryFile(const std::string& token) {
    const std::string name = fs::path(token).filename().string();
    if (name.rfind("lib", 0) != 0) return false;
    return name.find(".so") != std::string::npos ||
           (name.size() > 2 && name.compare(name.size() - 2, 2, ".a") == 0);
}

// `names` can hold more than `files`: a `-l` flag or a sanitizer gives a name but no path, so the
// tests that walk `files` do not reach it.
struct Linked {
    std::map<std::string, std::string> names; ///< library name -> the link file that names it
    std::set<fs::path> files;                 ///< third-party library files, as linked
    // Counts link.txt files, but for Ninja each matching variable line, so one build.ninja can add
    // many.
    int linkFiles = 0;
};

// Sorts the whitespace-separated words of one link line into `out`; words that match no branch add
// nothing.
void readTokens(const std::string& text, const fs::path& from, const fs::path& buildDir, Linked& out) {
    std::istringstream words(text);
    for (std::string t; words >> t;) {
        std::vector<std::string> names;
        if (t.rfind("-l", 0) == 0 && t.size() > 2) {
            names.push_back("lib" + t.substr(2));
        } else if (t.rfind("-fsanitize=", 0) == 0) {
            // 11 is the length of "-fsanitize=". "address,undefined" gives libasan and libubsan; a
            // kind outside the table becomes "sanitizer <kind>", which the document must then list
            // in just those words.
            std::istringstream kinds(t.substr(11));
            const std::map<std::string, std::string> runtime = {{"address", "libasan"},
                                                                {"undefined", "libubsan"},
                                                                {"leak", "liblsan"},
                                                                {"thread", "libtsan"}};
            for (std::string k; std::getline(kinds, k, ',');)
                names.push_back(runtime.count(k) ? runtime.at(k) : "sanitizer " + k);
        } else if (t == "-pthread") {
            names.push_back("libpthread");
        } else if (t[0] != '-' && isLibraryFile(t)) {
            const fs::path p(t);
            if (p.is_relative()) continue; // one of ours, built in this folder
            // Normalised like `buildDir`, because the prefix test compares plain text and a ".."
            // in the path would mislead it.
            const std::string abs = p.lexically_normal().string();
            if (abs.rfind(buildDir.string(), 0) == 0) continue;
            names.push_back(stem(p.filename().string()));
            // Kept as spelled on the link line; the tests resolve symbolic links themselves and
            // still need this spelling.
            out.files.insert(p);
        }
        // emplace keeps the first link file seen for a name, so a failure message points to one
        // place, not to all of them.
        for (const auto& n : names)
            out.names.emplace(n, fs::relative(from, buildDir).string());
    }
}

Linked linkedLibraries() {
    const fs::path buildDir = fs::path(MERRYDEN_BINARY_DIR).lexically_normal();
    Linked out;
    for (const auto& e :
         fs::recursive_directory_iterator(buildDir, fs::directory_options::skip_permission_denied)) {
        if (!e.is_regular_file()) continue;
        const std::string name = e.path().filename().string();
        if (name == "link.txt") {
            ++out.linkFiles;
            readTokens(readFile(e.path()), e.path(), buildDir, out);
        } else if (name == "build.ninja") {
            std::istringstream lines(readFile(e.path()));
            for (std::string line; std::getline(lines, line);) {
                // Ninja indents a target's variables by two spaces, and the keys below include
                // that indent. `eq + 3` steps over " = ".
                const size_t eq = line.find(" = ");
                if (eq == std::string::npos) continue;
                const std::string key = line.substr(0, eq);
                if (key == "  LINK_LIBRARIES" || key == "  LINK_FLAGS") {
                    ++out.linkFiles;
                    readTokens(line.substr(eq + 3), e.path(), buildDir, out);
                }
            }
        }
    }
    return out;
}

/// The libraries a shared library needs (its DT_NEEDED entries), by name.
std::vector<std::string> needed(const fs::path& library) {
    std::vector<std::string> names;
    // Quoted so that a path with spaces stays one argument. The entries are the library's direct
    // needs; nothing here follows them further.
    std::istringstream lines(output("readelf -d --wide '" + library.string() + "'"));
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(NEEDED)") == std::string::npos) continue;
        const size_t a = line.find('['), b = line.find(']');
        // An entry such as "[libm.so.6]" yields "libm".
        if (a != std::string::npos && b > a) names.push_back(stem(line.substr(a + 1, b - a - 1)));
    }
    return names;
}

std::string thirdParty() {
    return readFile(fs::path(MERRYDEN_SOURCE_DIR) / "THIRD_PARTY.md");
}

// The backticks on both sides force a whole-name match: `libSDL2_mixer` does not count as an entry
// for `libSDL2`.
bool listed(const std::string& doc, const std::string& name) {
    return doc.find("`" + name + "`") != std::string::npos;
}

} // namespace

TEST(ThirdParty, EveryLinkedLibraryIsListed) {
    const std::string doc = thirdParty();
    ASSERT_FALSE(doc.empty()) << "THIRD_PARTY.md is missing";
    const Linked linked = linkedLibraries();
    // The build was read: the game's own libraries and the test framework are there.
    ASSERT_GT(linked.linkFiles, 5) << "no link lines under " << MERRYDEN_BINARY_DIR;
    for (const char* must : {"libSDL2", "libSDL2_mixer", "libpugixml", "libgtest"})
        EXPECT_TRUE(linked.names.count(must)) << must << " was not found in the link lines";
    for (const auto& [name, where] : linked.names)
        EXPECT_TRUE(listed(doc, name)) << name << " (linked by " << where << ") is not in THIRD_PARTY.md";
}

// Static archives are passed over, as they carry no NEEDED entries. canonical() follows the
// development symbolic link to the real file and throws if the file is gone.
TEST(ThirdParty, WhatTheLinkedSharedLibrariesNeedIsListed) {
    if (!onPath("readelf")) GTEST_SKIP() << "no readelf (binutils)";
    const std::string doc = thirdParty();
    int shared = 0;
    for (const auto& file : linkedLibraries().files) {
        if (file.filename().string().find(".so") == std::string::npos) continue;
        ++shared;
        for (const auto& name : needed(fs::canonical(file)))
            EXPECT_TRUE(listed(doc, name))
                << name << " (needed by " << file.string() << ") is not in THIRD_PARTY.md";
    }
    // Without this, a build with no shared library found would pass with nothing checked.
    EXPECT_GT(shared, 0);
}

TEST(ThirdParty, EveryLinkedLibrarysDebianPackageIsNamed) {
    if (!onPath("dpkg")) GTEST_SKIP() << "not a Debian system";
    const std::string doc = thirdParty();
    for (const auto& file : linkedLibraries().files) {
        SCOPED_TRACE(file.string());
        // The real file is asked for first, because the plain ".so" link often belongs to a
        // development package and the file behind it to the runtime one. The linked path is the
        // fallback for when dpkg does not know the resolved path.
        const std::string real = fs::canonical(file).string();
        std::string owner = output("dpkg -S '" + real + "'");
        if (owner.empty()) owner = output("dpkg -S '" + file.string() + "'");
        ASSERT_FALSE(owner.empty()) << "no Debian package holds it";
        // "libsdl2-2.0-0:amd64: /usr/lib/..." is cut at the first colon to "libsdl2-2.0-0". If
        // several packages are reported, only the first is checked.
        owner = owner.substr(0, owner.find_first_of(":,\n"));
        EXPECT_TRUE(listed(doc, owner)) << "its package " << owner << " is not in THIRD_PARTY.md";
        EXPECT_TRUE(fs::exists("/usr/share/doc/" + owner + "/copyright"))
            << owner << " has no copyright file";
    }
}

TEST(ThirdParty, LicenceFilesExist) {
    const fs::path src = MERRYDEN_SOURCE_DIR;
    for (const char* file : {"LICENSE", "assets/LICENSE", "THIRD_PARTY.md", "assets/fonts/OFL.txt"})
        EXPECT_TRUE(fs::is_regular_file(src / file)) << file;
    // A missing file reads as "", so the searches below fail as ordinary expectations and the rest
    // still run.
    const std::string licence = readFile(src / "LICENSE");
    EXPECT_NE(licence.find("MIT License"), std::string::npos);
    EXPECT_NE(licence.find("CC BY 4.0"), std::string::npos);
    EXPECT_NE(readFile(src / "assets/LICENSE").find("creativecommons.org/licenses/by/4.0/"),
              std::string::npos);
    EXPECT_NE(readFile(src / "assets/fonts/OFL.txt").find("SIL Open Font License"), std::string::npos);
}
