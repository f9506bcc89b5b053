// Lines of console text as a PC's screen shows them once a program has ended: 80x25 cells of
// codes, grey on black, the text written from the top and scrolled up at the bottom. The window
// host shows the text a program wrote outside its screens this way (help, usage, messages).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace pc {

class CodePage;

class ConsoleView {
 public:
  // Codes of the code page with '\n' line ends: 13 returns to column 1, 8 moves left within the
  // line, 9 moves to the next multiple of 8, 7 (the bell) is
  // not drawn; every other code is placed as a character; after
  // column 80 the cursor moves on to the next line, as on the PC's console.
  void write(std::string_view codes);
  bool empty() const { return !written_; }
  void clear() { *this = ConsoleView{}; }
  // Row 1..25 as codes, columns 1..80 (blanks where nothing was written).
  std::string rowText(int row) const;
  // The screen as 0xFFRRGGBB pixels in the 8x16 font into out[640 * 400], light grey on black.
  void render(const CodePage& page, std::uint32_t* out) const;

 private:
  void newLine();
  std::array<std::uint8_t, kCols * kRows> cells_ = filled();
  int x_ = 0, y_ = 0;  // 0-based cursor
  bool written_ = false;
  static std::array<std::uint8_t, kCols * kRows> filled() {
    std::array<std::uint8_t, kCols * kRows> a;
    a.fill(' ');
    return a;
  }
};

}  // namespace pc
