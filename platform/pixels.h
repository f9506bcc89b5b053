// The emulated PC's screens as pixels, for any host that shows them as a picture: the PC's sixteen
// colours, the 320x200 graphics picture, and the 80x25 text screen drawn in the 8x16 font the way
// a VGA card draws it (640x400).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pc {

class Machine;

// The PC's sixteen colours as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPcRgb;

inline constexpr int kTextPixelWidth = 640;
inline constexpr int kTextPixelHeight = 400;

// The 320x200 graphics picture as 0xFFRRGGBB pixels, row after row, into out[320 * 200].
void graphicsFrame(const Machine& m, std::uint32_t* out);

// The 80x25 text screen as 0xFFRRGGBB pixels into out[640 * 400]: each cell 8x16 in its attribute's
// colours (foreground 0..15, background 0..7; bit 7 is the blink bit and does not brighten the
// background). With cursor_on and the hardware cursor visible, the cursor's scan lines (0..7 of
// an 8-line cell) are drawn two pixel rows each, in the cell's foreground colour.
void textFrame(const Machine& m, std::uint32_t* out, bool cursor_on);

// Reading text back from the graphics picture through the 8x8 font: the code of the character
// drawn with its top left corner at (x, y), each font pixel size x size screen pixels; any
// non-zero pixel counts as drawn. A blank cell reads as 32, a picture that is no character's as -1.
int glyphAt(const Machine& m, int x, int y, int size = 1);

// n characters drawn side by side from (x, y), as glyphAt reads them; -1 becomes '?'.
std::string glyphText(const Machine& m, int x, int y, int n, int size = 1);

}  // namespace pc
