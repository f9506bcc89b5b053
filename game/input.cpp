// The line input on the graphics screen and the end-of-game prompt.
#include "game/game.h"
#include "platform/keys.h"

namespace game {

// Reads keys one at a time, echoing an answer on the cell grid or waiting for a choice. GREADLN
// keeps col equal to the prompt's length plus the answer's, and draws its own cursor there.
// AGAINFN accepts just F3 or Esc. Both read a second code after a 0, or it would pass for a
// separate key.
void GREADLN(GameRun& g, int w, int r, const Str& prompt, Str& answer, bool& aborted) {
  int col = static_cast<int>(prompt.size());
  answer.clear();
  aborted = false;
  GWINSEL(g, w);
  GCLRROW(g, r);
  GPUTTEXT(g, r, 0, prompt);
  common::FLUSHKBD(g);
  const int width = GWINTAB[w].x2 - GWINTAB[w].x1;
  for (;;) {
    GCURSOR(g, r, col);
    const int k = g.pc.readKey();
    if (k == 0) {
      common::OPTBEEP(g);
      g.pc.readKey();
    } else if (k == pc::key::kCtrlC) {
      aborted = true;
      return;
    } else if (k == pc::key::kBackspace) {
      // Without this check Backspace would eat into the prompt.
      if (answer.empty()) continue;
      answer.pop_back();
      GCLRCELL(g, r, col);
      --col;
      GCLRCELL(g, r, col);
      GCURSOR(g, r, col);
    } else if (k == pc::key::kEnter) {
      GCLRCELL(g, r, col);
      return;
    } else if (k == pc::key::kEsc) {
      GCLRROW(g, r);
      GPUTTEXT(g, r, 0, prompt);
      col = static_cast<int>(prompt.size());
      answer.clear();
    } else if (k >= 32 && k <= 254) {
      // Column col + 1 must stay free for the cursor, or COLXFN halts the program. With width 100,
      // column 10 passes (96) and column 11 beeps (104).
      if ((col + 2) * 8 > width) {
        common::OPTBEEP(g);
        continue;
      }
      GCLRCELL(g, r, col);
      GPUTTEXT(g, r, col, Str(1, static_cast<char>(k)));
      ++col;
      GCURSOR(g, r, col);
      answer += static_cast<char>(k);
    } else {
      common::OPTBEEP(g);
    }
  }
}

bool AGAINFN(GameRun& g) {
  GWINFRAME(g, 6, 3, 3);
  g.pc.outTextXY(0, 0, "AGAIN: F3");
  g.pc.outTextXY(0, 9, "EXIT: ESC");
  common::FLUSHKBD(g);
  for (;;) {
    const int k = g.pc.readKey();
    if (k == 0) {
      if (g.pc.readKey() == pc::key::kF3) return true;
      common::OPTBEEP(g);
    } else if (k == pc::key::kEsc) {
      return false;
    } else {
      common::OPTBEEP(g);
    }
  }
}

}  // namespace game
