// The exam's framed text windows (a fixed table of six, each with a count of the lines written
// into it) and its one-line editor with recall, insert and overwrite.
#pragma once

#include <array>
#include <string>

#include "common/runtime.h"

namespace textwin {

using common::Str;

struct WinRec {
  int left, top, right, bottom;
  int used;
};

// WINTABLE, indexed 1..6 (entry 0 unused). Per run: the `used` counters start at 0.
struct Windows {
  std::array<WinRec, 7> WINTABLE = {{
      {0, 0, 0, 0, 0},
      {1, 3, 40, 5, 0},
      {40, 3, 79, 5, 0},
      {1, 5, 40, 21, 0},
      {40, 5, 79, 21, 0},
      {1, 21, 60, 25, 0},
      {60, 21, 79, 25, 0},
  }};
  int width(int n) const { return WINTABLE[n].right - WINTABLE[n].left - 1; }
  int height(int n) const { return WINTABLE[n].bottom - WINTABLE[n].top - 1; }
};

void SELECTWIN(common::Run& run, Windows& w, int n);
void FRAMEWIN(common::Run& run, Windows& w, int n);
void STDCOLORS(common::Run& run);
void NEWWINLINE(common::Run& run, Windows& w, int n, bool scrolling);
void WRITEWIN(common::Run& run, Windows& w, int n, bool scrolling, const Str& text);

// The line editor on the cursor's row of the current text window (see the key table in
// textwin.cpp). On Enter: answer = the text, aborted = false. On Ctrl-C: aborted = true and
// answer unchanged. The text takes as many characters as the row has room for after the prompt
// (lastCol - prompt length), or textMax where that is more: a text longer than the room scrolls
// sideways so that the cursor stays on the row between column S and lastCol (lastCol + 1 after
// the end); a text that fits looks and acts as on a row without that.
void EDREADLN(common::Run& run, const Str& prompt, const Str& recall, int lastCol, Str& answer,
              bool& aborted, int textMax = 0);
// EDREADLN on a new line of window n, after dropping type-ahead.
void EDITWIN(common::Run& run, Windows& w, int n, const Str& prompt, const Str& recall, Str& answer,
             bool& aborted, int textMax = 0);

// The tall cursor of insert mode: start scan line 3.
inline constexpr std::uint8_t kInsertCursorStart = 3;

}  // namespace textwin
