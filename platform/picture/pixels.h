// The emulated PC's screens as pixels, for any host that shows them as a picture: the PC's sixteen
// colours, the 320x200 graphics picture, and the 80x25 text screen drawn in the 8x16 font the way
// a VGA card draws it (640x400).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

class Machine;

// The PC's sixteen colours as 0xRRGGBB.
extern const std::array<std::uint32_t, 16> kPcRgb;

inline constexpr int kTextPixelWidth = 640;
inline constexpr int kTextPixelHeight = 400;

// How the frames below write a pixel: 0xFFRRGGBB, or the bytes R, G, B, 255 in memory order (a
// little-endian 0xFFBBGGRR: a browser canvas's image data).
enum class PixelOrder { kArgb, kRgbaBytes };

// The 320x200 graphics picture as 0xFFRRGGBB pixels, row after row, into out[320 * 200].
void graphicsFrame(const Machine& m, std::uint32_t* out, PixelOrder order = PixelOrder::kArgb);

// The 80x25 text screen as 0xFFRRGGBB pixels into out[640 * 400]: each cell 8x16 in its attribute's
// colours (foreground 0..15, background 0..7; bit 7 is the blink bit and does not brighten the
// background). With cursor_on and the hardware cursor visible, the cursor's scan lines (0..7 of
// an 8-line cell) are drawn two pixel rows each, in the cell's foreground colour.
void textFrame(const Machine& m, std::uint32_t* out, bool cursor_on, PixelOrder order = PixelOrder::kArgb);

// Showing a picture in a window. A picture of sw x sh pixels (the 320x200 graphics picture, the
// 640x400 text screen) is shown at 4:3: one whole picture is sw x (sw * 3 / 4) window pixels.
struct PictureRect {
  int x, y, w, h;
};

// The window pixels of one whole picture of sw pixels' width (shown at 4:3).
inline constexpr int pictureUnitWidth(int sw) { return sw; }
inline constexpr int pictureUnitHeight(int sw) { return sw * 3 / 4; }

// The largest whole multiple (at least 1) of the picture, as a factor, whose size plus a frame
// of frame_w x frame_h fits an area of area_w x area_h; 1 where not even one whole picture fits.
int wholeMultipleThatFits(int sw, int area_w, int area_h, int frame_w = 0, int frame_h = 0);

// Where the picture goes in a window of ww x wh, centred: the largest whole multiple that fits
// where the window holds less than two whole pictures; from two whole pictures on, the largest
// 4:3 rectangle of the window (a whole multiple where the window is one). A window smaller than
// one whole picture gets its largest 4:3 rectangle.
PictureRect pictureRect(int sw, int ww, int wh);

// The picture src (sw x sh, 0xFFRRGGBB, row after row) drawn into dst (dw x dh, pitch pixels a
// row) at pictureRect, black around it. Each direction is scaled on its own: by a whole number,
// each source pixel repeated; below two window pixels a source pixel, each repeated once or
// twice; otherwise sharp-bilinear: each source pixel repeated the whole number of times that
// fits and only the seam between two neighbours blended, so every source column and row stays
// visible and strokes keep even widths. A direction that shrinks (a window smaller than one
// whole picture) is plain bilinear.
void scalePicture(const std::uint32_t* src, int sw, int sh, std::uint32_t* dst, int dw, int dh, int pitch);

// Reading text back from the graphics picture through the 8x8 font: the code of the character
// drawn with its top left corner at (x, y), each font pixel size x size screen pixels; any
// non-zero pixel counts as drawn. A blank cell reads as 32, a picture that is no character's as -1.
int glyphAt(const Machine& m, int x, int y, int size = 1);

// n characters drawn side by side from (x, y), as glyphAt reads them; -1 becomes '?'.
std::string glyphText(const Machine& m, int x, int y, int n, int size = 1);

}  // namespace pc
