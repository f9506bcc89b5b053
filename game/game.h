// GLYPHRON, the memory game: its per-run state and routines. The program itself is
// runGlyphron; the rest is exposed for the unit tests.
#pragma once

#include <array>
#include <string>

#include "platform/machine.h"
#include "common/runtime.h"

namespace game {

using common::Str;

extern const common::ProgramIdentity kGameIdentity;

struct GRect {
  int x1, y1, x2, y2;
};
// GWINTAB, windows 1..9 (entry 0 unused).
inline constexpr std::array<GRect, 10> GWINTAB = {{
    {0, 0, 0, 0},
    {3, 3, 316, 196},
    {3, 3, 316, 11},
    {3, 16, 316, 166},
    {15, 130, 304, 147},
    {3, 171, 316, 196},
    {15, 51, 86, 67},
    {264, 60, 303, 67},
    {15, 90, 304, 107},
    {264, 40, 303, 47},
}};

struct GameRun : common::Run {
  explicit GameRun(pc::Machine& m) : common::Run(m, kGameIdentity) {}
  bool ORDINARY = false, NOSCAND = false, COMPLETE = false, GRAFCHECK = true;
  std::int16_t TOPSCORE = 0;
  int GWINMAXX = 0, GWINMAXY = 0;
};

// The program: runs on the machine with its arguments (pc.args) and returns the exit code.
int runGlyphron(pc::Machine& m);

// Driver.
void GETSWITCHES(GameRun& g);
void SHOWHELP(GameRun& g);

// Display checks.
Str ADAPTERFN(GameRun& g);
void CHKADAPTER(GameRun& g);
bool GRAFTABLFN(GameRun& g);
void CHKGRAFTABL(GameRun& g);
void REGCGADRV(GameRun& g);
void INITGRAF(GameRun& g);
void CLOSEGRAF(GameRun& g);
inline constexpr std::array<std::uint8_t, 8> kReferenceGlyph132 = {0x66, 0x00, 0x3C, 0x06,
                                                                  0x3E, 0x66, 0x3F, 0x00};

// Play screen.
void GWINSEL(GameRun& g, int w);
void GWINCLR(GameRun& g, int w);
void GWINFRAME(GameRun& g, int w, int t, int c);
int COLXFN(GameRun& g, int c);
int ROWYFN(GameRun& g, int r);
void GCLRROW(GameRun& g, int r);
void GCLRCELL(GameRun& g, int r, int c);
void GPUTTEXT(GameRun& g, int r, int c, const Str& s);
void GCURSOR(GameRun& g, int r, int c);
void PLAYSCREEN(GameRun& g);
void TITLEBAR(GameRun& g);

// Line input and the end-of-game prompt.
void GREADLN(GameRun& g, int w, int r, const Str& prompt, Str& answer, bool& aborted);
bool AGAINFN(GameRun& g);

// Character sequences.
int RNDRANGEFN(GameRun& g, int lo, int hi);
Str RANDSEQFN(GameRun& g, int n);
void SHOWBIG(GameRun& g, const Str& s);
void SHOWNUM(GameRun& g, int w, int v);
void WRONGSND(GameRun& g);
std::int64_t showTime_ms(std::int32_t L, std::int32_t A);
void showRow(GameRun& g, const Str& row, std::int32_t L, std::int32_t A);

// The games.
void CODEGAME(GameRun& g);
void PARSECODES(GameRun& g, const Str& s, Str& codes, bool& ok);
void PLAINGAME(GameRun& g);

}  // namespace game
