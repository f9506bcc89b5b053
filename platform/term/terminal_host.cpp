// The ncursesw terminal host: line output, the full-screen 80x25 screen, keys, signals.
#include "platform/term/terminal_host.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <langinfo.h>
#include <cstdio>
#include <cstring>
#include <termios.h>
#include <unistd.h>
#include <fcntl.h>

#include "platform/cp437.h"
#include "platform/hostutil.h"
#include "platform/machine.h"
#include "platform/term/keymap.h"

namespace pc::term {
namespace {

// What a signal handler needs to put the terminal back: the modes found at start and the
// control strings that leave the alternate screen and show the cursor. Filled before use.
struct SignalRestore {
  int fd = -1;
  bool haveModes = false;
  struct termios modes;
  char leave[256] = {0};
  volatile sig_atomic_t active = 0;
};
SignalRestore g_restore;

void onFatalSignal(int sig) {
  if (g_restore.active) {
    if (g_restore.leave[0]) {
      ssize_t r = ::write(g_restore.fd, g_restore.leave, std::strlen(g_restore.leave));
      (void)r;
    }
    if (g_restore.haveModes) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void appendCap(char* buf, std::size_t size, const char* name) {
  const char* cap = tigetstr(name);
  if (cap && cap != reinterpret_cast<const char*>(-1)) {
    std::strncat(buf, cap, size - std::strlen(buf) - 1);
  }
}

// PC colour index -> curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalHost::TerminalHost() {
  // Wide characters reach the terminal only in a UTF-8 locale.
  const char* loc = std::setlocale(LC_ALL, "");
  if (!loc || !std::strstr(nl_langinfo(CODESET), "UTF-8")) std::setlocale(LC_ALL, "C.UTF-8");
  std::signal(SIGPIPE, SIG_IGN);
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) std::signal(sig, onFatalSignal);
}

TerminalHost::~TerminalHost() { finish(); }

void TerminalHost::bell() {
  if (fullScreen_)
    beep();
  else
    writeAll(STDERR_FILENO, "\a");
}

void TerminalHost::consoleText(std::string_view cp437) {
  // Console text is held back until the program ends: text written before the exam screen lies
  // under the screen that the program's normal end restores, so it is shown only when the
  // program stops without that restore (an error stop).
  pendingConsole_.append(cp437);
}

void TerminalHost::stdoutText(std::string_view cp437) {
  writeAll(STDOUT_FILENO, cp437ToUtf8(cp437));
}

void TerminalHost::textModeSet() { enterFullScreen(); }

void TerminalHost::enterFullScreen() {
  if (fullScreen_) return;
  tty_ = std::fopen("/dev/tty", "r+");
  if (!tty_) {
    writeAll(STDERR_FILENO, "LEXIDRIL needs a terminal for its exam screen.\n");
    throw Halt{1};
  }
  int fd = fileno(tty_);
  g_restore.fd = fd;
  g_restore.haveModes = ::tcgetattr(fd, &g_restore.modes) == 0;
  // Line drawing and accented letters as UTF-8, not the alternate character set.
  setenv("NCURSES_NO_UTF8_ACS", "1", 1);
  screen_ = newterm(nullptr, tty_, tty_);
  if (!screen_) {
    writeAll(STDERR_FILENO, "LEXIDRIL cannot use this terminal (is TERM set?).\n");
    throw Halt{1};
  }
  set_term(screen_);
  g_restore.leave[0] = 0;
  appendCap(g_restore.leave, sizeof g_restore.leave, "sgr0");
  appendCap(g_restore.leave, sizeof g_restore.leave, "rmcup");
  appendCap(g_restore.leave, sizeof g_restore.leave, "cnorm");
  g_restore.active = 1;
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  set_escdelay(25);
  if (has_colors()) {
    start_color();
    colours16_ = COLORS >= 16;
  }
  fullScreen_ = true;
  pendingConsole_.clear();  // lies under the screen the program will restore
  shadowValid_ = false;
  drawnOnce_ = false;
  defaultChosen_ = false;
  pairs_.fill(0);
  nextPair_ = 1;
}

void TerminalHost::leaveFullScreen() {
  if (!fullScreen_) return;
  speaker_.idle();
  curs_set(1);
  endwin();
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(tty_);
  tty_ = nullptr;
  fullScreen_ = false;
  g_restore.active = 0;
  pendingConsole_.clear();  // under the restored screen
}

void TerminalHost::finish() {
  std::string pending = std::move(pendingConsole_);
  pendingConsole_.clear();
  leaveFullScreen();
  writeAll(STDERR_FILENO, cp437ToUtf8(pending));
}

bool TerminalHost::bigEnough() const { return COLS >= kCols && LINES >= kRows; }

short TerminalHost::pairFor(std::uint8_t attr) {
  if (!has_colors()) return 0;
  if (!defaultChosen_) {
    // The most common colours on the screen become the terminal's default pair, so writing
    // them needs no colour changes.
    defaultChosen_ = true;
    defaultAttr_ = attr;
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    int cfg = kCursesColour[fg & 7] + ((fg & 8) && colours16_ ? 8 : 0);
    assume_default_colors(cfg, kCursesColour[bg]);
  }
  if (attr == defaultAttr_) return 0;
  if (pairs_[attr] == 0 && nextPair_ < COLOR_PAIRS) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    init_pair(nextPair_, static_cast<short>(kCursesColour[fg & 7] + ((fg & 8) && colours16_ ? 8 : 0)),
              kCursesColour[bg]);
    pairs_[attr] = nextPair_++;
  }
  return pairs_[attr];
}

void TerminalHost::drawCells(Machine& m) {
  if (!defaultChosen_ && has_colors()) {
    std::array<int, 256> counts{};
    for (int y = 1; y <= kRows; ++y)
      for (int x = 1; x <= kCols; ++x) ++counts[m.attrAt(x, y)];
    pairFor(static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin()));
  }
  if (!shadowValid_) {
    // A fresh screen: blank in the default colours, so only the other cells need drawing.
    erase();
    shadow_.fill(static_cast<std::uint16_t>(' ' | defaultAttr_ << 8));
    shadowValid_ = true;
  }
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kCols; ++x) {
      const std::uint8_t ch = m.charAt(x, y), attr = m.attrAt(x, y);
      const std::uint16_t v = static_cast<std::uint16_t>(ch | attr << 8);
      auto& old = shadow_[(y - 1) * kCols + (x - 1)];
      if (old == v) continue;
      old = v;
      wchar_t wc[2] = {static_cast<wchar_t>(ch == 0 ? U' ' : kCp437ToUnicode[ch]), 0};
      attr_t a = A_NORMAL;
      if ((attr & 0x08) && !colours16_) a |= A_BOLD;
      cchar_t cc;
      setcchar(&cc, wc, a, pairFor(attr), nullptr);
      mvadd_wch(y - 1, x - 1, &cc);
    }
  }
}

void TerminalHost::present(Machine& m) {
  if (!fullScreen_) return;
  while (!bigEnough()) {
    erase();
    mvaddstr(0, 0, "Please make the terminal at least 80x25 to continue.");
    refresh();
    shadowValid_ = false;
    wtimeout(stdscr, -1);
    wint_t wch;
    int r = wget_wch(stdscr, &wch);
    if (r == KEY_CODE_YES && wch == KEY_RESIZE) continue;
    if (r != ERR) {
      std::vector<int> codes;
      if (translateKey(r == KEY_CODE_YES, wch, codes))
        for (int c : codes) m.pushKey(c);
    }
  }
  if (!shadowValid_ && drawnOnce_) clearok(stdscr, TRUE);  // a resize: repaint everything
  drawnOnce_ = true;
  drawCells(m);
  std::uint8_t start, end;
  m.cursorShape(start, end);
  const int cx = m.windowLeft() + m.whereX() - 1, cy = m.windowTop() + m.whereY() - 1;
  move(cy - 1, cx - 1);
  curs_set(!m.cursorVisible() ? 0 : (start <= 3 ? 2 : 1));
  refresh();
}

bool TerminalHost::readKeys(Machine& m, int timeout_ms) {
  bool got = false;
  wtimeout(stdscr, timeout_ms);
  for (;;) {
    wint_t wch;
    int r = wget_wch(stdscr, &wch);
    if (r == ERR) return got;
    if (r == KEY_CODE_YES && wch == KEY_RESIZE) {
      shadowValid_ = false;
      present(m);
    } else {
      std::vector<int> codes;
      if (translateKey(r == KEY_CODE_YES, wch, codes)) {
        for (int c : codes) m.pushKey(c);
        got = true;
      } else {
        beep();
      }
    }
    wtimeout(stdscr, 0);  // take whatever else has arrived, then return
  }
}

void TerminalHost::waitForKey(Machine& m) {
  if (!fullScreen_) enterFullScreen();  // the program reads keys: it needs the screen
  speaker_.idle();
  while (!readKeys(m, -1)) {
  }
}

void TerminalHost::pollKeys(Machine& m) {
  if (fullScreen_) readKeys(m, 0);
}

void TerminalHost::sleep(Machine& m, std::int64_t delay_ms) {
  const std::int64_t until = now_ms() + delay_ms;
  for (std::int64_t left = delay_ms; left > 0; left = until - now_ms()) {
    if (fullScreen_) {
      readKeys(m, static_cast<int>(left));
    } else {
      struct timespec ts{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
      nanosleep(&ts, nullptr);
    }
  }
}

}  // namespace pc::term
