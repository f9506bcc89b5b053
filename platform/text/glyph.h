// The pictures of the characters: one byte per pixel row, top first, bit 7 leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

using Glyph8x8 = std::array<std::uint8_t, 8>;    // the graphics screen's font
using Glyph8x16 = std::array<std::uint8_t, 16>;  // the text screen's font, drawn as pixels

}  // namespace pc
