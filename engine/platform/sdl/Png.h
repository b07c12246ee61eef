// PNG files for screenshots and generated images, written with stb_image_write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::sdl {

/// RGBA rows from the top. False (and a log line with the path) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

} // namespace engine::sdl
