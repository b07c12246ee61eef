/*
 * Builds a throwaway asset tree on disk, from a uniquely named temporary folder that lives as long
 * as the object. A sheet is written through the image and text writers, which create missing
 * subfolders themselves. Names are appended directly to the folder path, which therefore ends in a
 * slash.
 */
#include "TestAssets.h"

#include <filesystem>
#include <fstream>
#include <random>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

TestAssets::TestAssets() {
    std::random_device rd;
    dir_ = (fs::temp_directory_path() / ("merryden-assets-" + std::to_string(rd()) + std::to_string(rd())))
               .string() +
           "/";
    fs::create_directories(dir_);
}

TestAssets::~TestAssets() {
    // With an error code the removal reports failure instead of throwing, which a destructor must
    // not do.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void TestAssets::image(const std::string& name, int w, int h) const {
    std::string path = dir_ + name;
    fs::create_directories(fs::path(path).parent_path());
    std::vector<unsigned char> rgba(size_t(w) * size_t(h) * 4, 200);
    if (path.size() > 4 && path.substr(path.size() - 4) == ".jpg")
        stbi_write_jpg(path.c_str(), w, h, 4, rgba.data(), 90);
    else
        stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4);
}

void TestAssets::sheet(const std::string& plist, const std::string& imageName,
                       const std::vector<std::string>& names) const {
    // Three names give a 24 x 8 picture; an empty list still gets one 8 x 8 cell.
    image(imageName, 8 * int(names.empty() ? 1 : names.size()), 8);
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                      "version=\"1.0\"><dict><key>texture</key><string>" +
                      fs::path(imageName).filename().string() + "</string><key>frames</key><dict>";
    for (size_t i = 0; i < names.size(); ++i)
        xml += "<key>" + names[i] + "</key><dict><key>x</key><integer>" + std::to_string(8 * i) +
               "</integer><key>y</key><integer>0</integer><key>w</key><integer>8</integer><key>h</key>"
               "<integer>8</integer></dict>";
    xml += "</dict></dict></plist>\n";
    text(plist, xml);
}

void TestAssets::text(const std::string& name, const std::string& content) const {
    std::string path = dir_ + name;
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << content;
}
