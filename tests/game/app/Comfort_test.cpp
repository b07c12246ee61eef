// The desktop's wish for reduced motion, read from a GTK settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/Comfort.h"

namespace {

// Each row's text goes straight to the parser, so these cases need neither a file nor an
// environment variable.
TEST(ComfortTest, GtkSettingsTurnAnimationsOffOnlyInTheirSettingsGroup) {
    struct Case {
        const char* why;
        const char* ini;
        // True means animations are disabled, so a text that does not settle the question must
        // give false.
        bool off;
    };
    // In the CRLF row the value is followed by a space and a carriage return, and it must still be
    // read as 0.
    const Case cases[] = {
        {"false", "[Settings]\ngtk-theme-name=Adwaita\ngtk-enable-animations=false\n", true},
        {"0 with spaces and CRLF", "[Settings]\r\n  gtk-enable-animations = 0 \r\n", true},
        {"true", "[Settings]\ngtk-enable-animations=true\n", false},
        {"1", "[Settings]\ngtk-enable-animations=1\n", false},
        {"the last line wins", "[Settings]\ngtk-enable-animations=false\ngtk-enable-animations=true\n",
         false},
        {"another group", "[Other]\ngtk-enable-animations=false\n", false},
        {"a comment", "[Settings]\n# gtk-enable-animations=false\n", false},
        {"no key", "[Settings]\ngtk-theme-name=Adwaita\n", false},
        {"empty", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Comfort::gtkDisablesAnimations(c.ini), c.off) << c.why;
}

// The default comes from $XDG_CONFIG_HOME/gtk-3.0/settings.ini, or ~/.config when it is not set.
TEST(ComfortTest, SystemDefaultIsReadFromTheDesktopsSettingsFile) {
    namespace fs = std::filesystem;
    // The process id keeps test processes that run at the same time out of each other's folders.
    const fs::path dir = fs::temp_directory_path() / ("merryden-comfort-" + std::to_string(::getpid()));
    fs::create_directories(dir / "xdg" / "gtk-3.0");
    fs::create_directories(dir / "home" / ".config" / "gtk-3.0");
    // Copied into strings at once, because a later setenv may invalidate the pointer getenv
    // returned. An unset variable is kept as empty.
    const std::string oldXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // The two files disagree, so the answer shows which one was read. Each temporary stream
    // closes, and so flushes, at the end of its statement.
    std::ofstream(dir / "xdg" / "gtk-3.0" / "settings.ini") << "[Settings]\ngtk-enable-animations=false\n";
    std::ofstream(dir / "home" / ".config" / "gtk-3.0" / "settings.ini")
        << "[Settings]\ngtk-enable-animations=1\n";

    ::setenv("HOME", (dir / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir / "xdg").c_str(), 1);
    EXPECT_EQ(Comfort::gtkSettingsPath(), (dir / "xdg" / "gtk-3.0" / "settings.ini").string());
    EXPECT_TRUE(Comfort::systemAsksReducedMotion());
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_FALSE(Comfort::systemAsksReducedMotion()) << "~/.config keeps animations on";
    // Rewriting the same file from 1 to 0 must flip the next answer, so the result cannot be
    // cached between calls.
    std::ofstream(dir / "home" / ".config" / "gtk-3.0" / "settings.ini", std::ios::trunc)
        << "[Settings]\ngtk-enable-animations=0\n";
    EXPECT_TRUE(Comfort::systemAsksReducedMotion());
    ::setenv("XDG_CONFIG_HOME", (dir / "none").c_str(), 1);
    // The file under ~/.config still says 0 here, so false also shows that a set XDG_CONFIG_HOME
    // does not fall back to it.
    EXPECT_FALSE(Comfort::systemAsksReducedMotion()) << "no settings file: animations on";

    if (oldXdg.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
    ::setenv("HOME", oldHome.c_str(), 1);
    fs::remove_all(dir);
}

} // namespace
