// Framed text windows and the line editor of the exam screen.
#include "textwin/textwin.h"

#include <algorithm>

#include "platform/keys.h"

namespace textwin {

using common::Run;

void SELECTWIN(Run& run, Windows& w, int n) {
  const WinRec& r = w.WINTABLE[n];
  int x1 = r.left + 1, y1 = r.top + 1, x2 = r.right - 1, y2 = r.bottom - 1;
  if (x1 >= 1 && y1 >= 1 && x2 <= pc::kCols && y2 <= pc::kRows && x1 <= x2 && y1 <= y2) {
    run.pc.setWindow(x1, y1, x2, y2);
    return;
  }
  run.pc.writeLn("Program error: Window " + std::to_string(n) + " out of bounds");
  run.pc.halt(pc::kExitSoftware);
}

void FRAMEWIN(Run& run, Windows& w, int n) {
  const WinRec& r = w.WINTABLE[n];
  if (!(r.left >= 1 && r.top >= 1 && r.right <= pc::kCols && r.bottom <= pc::kRows &&
        r.left < r.right && r.top < r.bottom)) {
    run.pc.writeLn("Program error: Window frame " + std::to_string(n) + "out of bounds");
    run.pc.halt(pc::kExitSoftware);
  }
  auto& m = run.pc;
  m.setWindow(1, 1, pc::kCols, pc::kRows);
  auto put = [&](int x, int y, std::uint8_t c) {
    m.gotoXY(x, y);
    m.putGlyph(c);
  };
  for (int x = r.left + 1; x <= r.right - 1; ++x) put(x, r.top, 205), put(x, r.bottom, 205);
  for (int y = r.top + 1; y <= r.bottom - 1; ++y) put(r.left, y, 186), put(r.right, y, 186);
  put(r.left, r.top, 201);
  put(r.right, r.top, 187);
  put(r.left, r.bottom, 200);
  put(r.right, r.bottom, 188);
  m.gotoXY(r.left + 1, r.top + 1);
}

void STDCOLORS(Run& run) {
  run.pc.setTextColour(pc::Colour::kYellow);
  run.pc.setTextBackground(pc::Colour::kBlue);
}

void NEWWINLINE(Run& run, Windows& w, int n, bool scrolling) {
  run.pc.gotoXY(1, 1);
  if (scrolling) {
    run.pc.deleteLine();
    run.pc.gotoXY(1, w.height(n));
  } else {
    run.pc.insertLine();
  }
}

namespace {

// Puts the cursor on the line a new text goes to in window n (the current window): the first
// line not yet written, or, once the window is full, a line made by NEWWINLINE. Counts the line
// in `used` and returns the count found.
int placeNewLine(Run& run, Windows& w, int n, bool scrolling) {
  int& used = w.WINTABLE[n].used;
  const int usedBefore = used, H = w.height(n);
  run.pc.gotoXY(1, 1);
  if (scrolling && usedBefore < H)
    run.pc.gotoXY(1, usedBefore + 1);
  else
    NEWWINLINE(run, w, n, scrolling);
  if (usedBefore < H) ++used;
  return usedBefore;
}

}  // namespace

void WRITEWIN(Run& run, Windows& w, int n, bool scrolling, const Str& text) {
  Str t = text;
  const int W = w.width(n);
  if (static_cast<int>(t.size()) > W - 1) t = (W - 1 < 3 ? Str() : t.substr(0, W - 4)) + "...";
  SELECTWIN(run, w, n);
  if (t.empty()) t = " ";
  placeNewLine(run, w, n, scrolling);
  for (unsigned char c : t) run.pc.putGlyph(c);
}

namespace {

// Writes lastCol blanks from column 1 of the row, then the prompt from column 1.
void clearToPrompt(Run& run, int row, int lastCol, const Str& prompt) {
  auto& m = run.pc;
  m.gotoXY(1, row);
  for (int i = 0; i < lastCol; ++i) m.putGlyph(' ');
  m.gotoXY(1, row);
  for (unsigned char c : prompt) m.putGlyph(c);
}

void writeGlyphs(pc::Machine& m, const Str& s) {
  for (unsigned char c : s) m.putGlyph(c);
}

}  // namespace

void EDREADLN(Run& run, const Str& prompt, const Str& recallIn, int lastCol, Str& answer,
              bool& aborted, int textMax) {
  auto& m = run.pc;
  Str recall = recallIn;
  Str T, lastEdit;
  aborted = false;
  const int S = static_cast<int>(prompt.size()) + 1;
  if (S > lastCol) {
    m.writeLn("Out of range error during EDREADLN, Prompt too long");
    common::BEEP(run);
    m.halt(pc::kExitSoftware);
  }
  // The room on the row; a longer text (up to textMax) scrolls sideways through it.
  const int room = lastCol - S + 1;
  const int maxLen = std::max(room, textMax);
  std::uint8_t entryStart, entryEnd;
  m.cursorShape(entryStart, entryEnd);
  const std::uint8_t restoreStart = entryStart & static_cast<std::uint8_t>(~0x20);
  m.setCursorShape(kInsertCursorStart, entryEnd);
  bool insert = true;
  const int row = m.whereY();
  m.gotoXY(1, row);
  writeGlyphs(m, prompt);
  // p: the cursor's index in T; off: the index of T's character shown at column S. A text that
  // fits is shown whole (off stays 0); the cursor may stand after its end at lastCol + 1.
  int p = 0, off = 0;
  auto shown = [&] { return T.substr(static_cast<std::size_t>(off), static_cast<std::size_t>(room)); };
  auto follow = [&] {  // keeps the cursor inside the shown part
    const int len = static_cast<int>(T.size());
    if (off > 0 && len - off < room) off = std::max(0, len - room);
    if (p < off) off = p;
    const int limit = p == len ? room : room - 1;
    if (p - off > limit) off = p - limit;
  };
  auto redraw = [&] {
    clearToPrompt(run, row, lastCol, prompt);
    writeGlyphs(m, shown());
  };

  for (;;) {
    m.gotoXY(S + p - off, row);
    int k = m.readKey();
    const int len = static_cast<int>(T.size());
    if (k == pc::key::kEnter) break;
    if (k == pc::key::kCtrlC) {
      aborted = true;
      m.setCursorShape(restoreStart, entryEnd);
      return;
    }
    if (k == pc::key::kEsc) {
      if (!lastEdit.empty()) recall = T;
      clearToPrompt(run, row, lastCol, prompt);
      p = off = 0;
      T.clear();
    } else if (k == pc::key::kBackspace) {
      if (p > 0) {
        T.erase(static_cast<std::size_t>(p - 1), 1);
        --p;
        follow();
        redraw();
      }
      lastEdit = T;
    } else if (k >= 32 && k <= 254) {
      if (len >= maxLen) {
        common::BEEP(run);
        continue;
      }
      const auto at = static_cast<std::size_t>(p);
      ++p;
      if (insert)
        T.insert(at, 1, static_cast<char>(k));
      else if (at < T.size())
        T[at] = static_cast<char>(k);
      else
        T += static_cast<char>(k);
      lastEdit = T;
      const int offBefore = off;
      follow();
      if (off != offBefore) {
        redraw();
      } else {
        m.gotoXY(S, row);
        writeGlyphs(m, shown());
      }
    } else if (k == 0) {
      if (!m.keyPressed()) continue;  // a lone 0
      const int offBefore = off;
      switch (m.readKey()) {
        case pc::key::kHome:
          p = 0;
          break;
        case pc::key::kUp:
          if (recall.empty()) {
            common::BEEP(run);
            break;
          }
          T = recall.substr(0, static_cast<std::size_t>(maxLen));
          p = static_cast<int>(T.size());
          off = 0;
          follow();
          redraw();
          break;
        case pc::key::kLeft:
          if (p > 0) --p;
          break;
        case pc::key::kRight:
          // A text that fits: the cursor stops at lastCol; a longer one scrolls to its end.
          if (p < len && (S + p - off < lastCol || len > room)) ++p;
          break;
        case pc::key::kEnd:
          p = len;
          break;
        case pc::key::kIns:
          insert = !insert;
          if (insert)
            m.setCursorShape(kInsertCursorStart, entryEnd);
          else
            m.setCursorShape(restoreStart, entryEnd);
          break;
        case pc::key::kDel:
          if (p < len) T.erase(static_cast<std::size_t>(p), 1);
          follow();
          redraw();
          lastEdit = T;
          break;
        default:
          common::BEEP(run);
      }
      follow();
      if (off != offBefore) redraw();
    } else {
      common::BEEP(run);
    }
  }
  answer = T;
  m.setCursorShape(restoreStart, entryEnd);
}

void EDITWIN(Run& run, Windows& w, int n, const Str& prompt, const Str& recall, Str& answer,
             bool& aborted, int textMax) {
  SELECTWIN(run, w, n);
  placeNewLine(run, w, n, true);
  common::FLUSHKBD(run);
  EDREADLN(run, prompt, recall, w.width(n) - 1, answer, aborted, textMax);
}

}  // namespace textwin
