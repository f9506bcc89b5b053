// Random rows of characters, their timed show in double size, the score fields and the sound of
// a lost game.
#include <algorithm>

#include "game/game.h"
#include "common/textutil.h"

namespace game {

// Makes random character rows, shows them for a limited time and writes numbers in their windows.
// RANDSEQFN draws its codes through RNDRANGEFN, whose bounds are both included. showRow puts a row
// up in window 4 through SHOWBIG, waits for showTime_ms and wipes it, leaving colour 3 set.
int RNDRANGEFN(GameRun& g, int lo, int hi) {
  if (lo > hi) return 0;
  return lo + static_cast<int>(g.pc.randomReal() * (hi - lo + 1));
}

Str RANDSEQFN(GameRun& g, int n) {
  static constexpr unsigned char kScandinavian[6] = {134, 132, 148, 143, 142, 153};
  Str row;
  for (int i = 0; i < n; ++i) {
    if (g.COMPLETE) {
      int c;
      do c = RNDRANGEFN(g, 0, 254);
      while (c == 32);
      row += static_cast<char>(c);
    } else {
      const int c = RNDRANGEFN(g, 33, g.NOSCAND ? 126 : 132);
      // Draws of 127 to 132 are places in the table: 127 takes entry 0, 132 entry 5.
      row += static_cast<char>(c <= 126 ? c : kScandinavian[c - 127]);
    }
  }
  return row;
}

void SHOWBIG(GameRun& g, const Str& s) {
  const int colour = g.pc.colour();
  const pc::TextSettings text = g.pc.textSettings();
  g.pc.setTextSize(2);
  g.pc.outTextXY(2, 2, s);
  g.pc.setTextSettings(text);
  g.pc.setColour(colour);
}

std::int64_t showTime_ms(std::int32_t L, std::int32_t A) {
  // L 5 and A 20 give 3000; L 1 and A 30 give 500, raised to 1000.
  return std::max<std::int64_t>(1000, 1500 + 500 * static_cast<std::int64_t>(L) - 50 * A);
}

void showRow(GameRun& g, const Str& row, std::int32_t L, std::int32_t A) {
  GWINCLR(g, 4);
  g.pc.setColour(3);
  SHOWBIG(g, row);
  g.pc.delay(showTime_ms(L, A));
  GWINCLR(g, 4);
}

void SHOWNUM(GameRun& g, int w, int v) {
  GWINCLR(g, w);
  g.pc.outTextXY(0, 0, common::LPADFN(5, std::to_string(v)));
}

void WRONGSND(GameRun& g) {
  if (g.SOUNDOFF) return;
  for (int i = 0; i < 10; ++i) {
    g.pc.sound(300);
    g.pc.delay(80);
    g.pc.noSound();
    // The pause is 25 or 105 ms at random.
    g.pc.delay(25 + 80 * g.pc.randomBelow(2));
  }
  g.pc.noSound();
}

}  // namespace game
