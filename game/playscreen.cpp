// The play screen: nine fixed graphics windows, their frames, the cell grid with its range
// guard, the title bar and the score labels.
#include "game/game.h"
#include "common/banner.h"
#include "common/textutil.h"

namespace game {

// Draws in whichever window was selected last. GWINSEL moves the viewport and sets GWINMAXX and
// GWINMAXY, the window's last pixel coordinates, so a window must be selected before its grid is
// used. COLXFN and ROWYFN turn cells into pixels, check them against those limits and end the
// program when a cell does not fit. PLAYSCREEN builds the screen from these parts.
void GWINSEL(GameRun& g, int w) {
  const GRect& r = GWINTAB[w];
  g.pc.setViewport(r.x1, r.y1, r.x2, r.y2, true);
  g.GWINMAXX = r.x2 - r.x1;
  g.GWINMAXY = r.y2 - r.y1;
}

void GWINCLR(GameRun& g, int w) {
  const pc::FillSettings saved = g.pc.fillSettings();
  g.pc.setFillStyle(pc::Fill::kEmpty, 0);
  GWINSEL(g, w);
  g.pc.bar(0, 0, g.GWINMAXX, g.GWINMAXY);
  g.pc.setFillSettings(saved);
}

void GWINFRAME(GameRun& g, int w, int t, int c) {
  const GRect& r = GWINTAB[w];
  // The viewport grows by t on each side so that the frame is drawn around the window; the closing
  // GWINSEL brings the window's own limits back.
  g.pc.setViewport(r.x1 - t, r.y1 - t, r.x2 + t, r.y2 + t, true);
  g.GWINMAXX = r.x2 - r.x1 + 2 * t;
  g.GWINMAXY = r.y2 - r.y1 + 2 * t;
  const int savedColour = g.pc.colour();
  const pc::LineSettings savedLine = g.pc.lineSettings();
  g.pc.setColour(c);
  g.pc.setLineThickness(t);
  g.pc.rectangle(0, 0, g.GWINMAXX, g.GWINMAXY);
  g.pc.setLineSettings(savedLine);
  g.pc.setColour(savedColour);
  GWINSEL(g, w);
}

namespace {

[[noreturn]] void gridGuard(GameRun& g, const char* message) {
  g.pc.setFillStyle(pc::Fill::kEmpty, 0);
  g.pc.bar(1, 1, g.GWINMAXX - 1, 8);
  g.pc.outTextXY(2, 1, message);
  common::OPTBEEP(g);
  g.pc.halt(pc::kExitSoftware);
}

}  // namespace

int COLXFN(GameRun& g, int c) {
  const int x = static_cast<std::int16_t>(8 * c + 1);
  // A cell covers x to x + 7. With GWINMAXX 100, column 11 (x 89) fits and column 12 (x 97) halts.
  if (x < 0 || x > g.GWINMAXX - 7) gridGuard(g, "Column out of range");
  return x;
}

int ROWYFN(GameRun& g, int r) {
  const int y = static_cast<std::int16_t>(9 * r);
  if (y < 0 || y > g.GWINMAXY - 7) gridGuard(g, "Row out of range");
  return y;
}

void GCLRROW(GameRun& g, int r) {
  const int y = ROWYFN(g, r);
  g.pc.setFillStyle(pc::Fill::kEmpty, 0);
  g.pc.bar(1, y, g.GWINMAXX - 1, y + 7);
}

void GCLRCELL(GameRun& g, int r, int c) {
  const int x = COLXFN(g, c), y = ROWYFN(g, r);
  g.pc.setFillStyle(pc::Fill::kEmpty, 0);
  g.pc.bar(x, y, x + 7, y + 7);
}

void GPUTTEXT(GameRun& g, int r, int c, const Str& s) {
  const int x = COLXFN(g, c), y = ROWYFN(g, r);
  g.pc.outTextXY(x, y, s);
}

void GCURSOR(GameRun& g, int r, int c) {
  const int x = COLXFN(g, c), y = ROWYFN(g, r);
  g.pc.setFillStyle(pc::Fill::kSolid, g.pc.colour());
  // These lines lie inside the area GCLRCELL wipes, so that call removes the whole cursor.
  g.pc.bar(x, y + 1, x + 7, y + 6);
}

void TITLEBAR(GameRun& g) {
  g.pc.outTextXY(5, 1, common::shortStr("GLYPHRON (Ver 1.0) by " + common::AUTHORFN(), 80));
}

void PLAYSCREEN(GameRun& g) {
  const int savedColour = g.pc.colour();
  g.pc.setBkColour(pc::Colour::kBlue);
  GWINCLR(g, 1);
  GWINFRAME(g, 1, 3, 3);
  GWINFRAME(g, 2, 3, 3);
  // GWINFRAME left window 2 selected, so the title lands there.
  TITLEBAR(g);
  // Window 6 is left out: AGAINFN frames it for its prompt.
  for (int w : {3, 4, 5, 7, 8, 9}) GWINFRAME(g, w, 3, 3);
  GWINSEL(g, 1);
  // The number windows' corners, taken as window 1 coordinates, place the labels level with
  // them and ending 8 pixels before them.
  g.pc.outTextXY(GWINTAB[7].x1 - 59, GWINTAB[7].y1 - 3, "SCORE:");
  g.pc.outTextXY(GWINTAB[9].x1 - 59, GWINTAB[9].y1 - 3, "  TOP:");
  g.pc.setColour(savedColour);
}

}  // namespace game
