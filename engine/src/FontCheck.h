// Checks a TrueType file before the font decoder sees it. The decoder (stb_truetype) trusts every
// offset and count in the file; this check makes sure that what it follows stays inside the
// file (and, for 16-bit offsets and counts, inside the zero padding the caller adds), and that
// composite glyphs do not refer to themselves. Only TrueType outlines are accepted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Zero bytes the caller appends to a font that passed the check: far enough for any offset
/// or count of 16 bits to land inside the buffer.
constexpr size_t kFontPadding = 2 * 1024 * 1024;

/// "" when the font can be handed to the decoder; otherwise what is wrong with it.
std::string checkFontFile(const std::vector<uint8_t>& data);

} // namespace engine
