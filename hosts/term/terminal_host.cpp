// The ncursesw terminal host: line output, the full-screen 80x25 screen, keys, signals.
#include "hosts/term/terminal_host.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/text/codepage.h"
#include "hosts/hostutil.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace pc::term {
namespace {

// What a signal handler needs to put the terminal back: the modes found at start and the
// control strings that leave the alternate screen and show the cursor. Filled before use.
struct SignalRestore {
  int fd = -1;
  bool haveModes = false;
  struct termios modes;
  char leave[512] = {0};
  volatile sig_atomic_t active = 0;
};
SignalRestore g_restore;
int g_resizePipe[2] = {-1, -1};  // SIGWINCH writes a byte into [1]; the key wait watches [0]

void onFatalSignal(int sig) {
  if (g_restore.active) {
    // The terminal may not be reading (flow control, a stalled connection): what cannot be
    // written at once is given up, so the program still ends.
    const int flags = ::fcntl(g_restore.fd, F_GETFL);
    if (flags != -1) ::fcntl(g_restore.fd, F_SETFL, flags | O_NONBLOCK);
    if (g_restore.leave[0]) {
      ssize_t r = ::write(g_restore.fd, g_restore.leave, std::strlen(g_restore.leave));
      (void)r;
    }
    if (g_restore.haveModes) ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.modes);
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void onResize(int) {
  const int saved = errno;
  if (g_resizePipe[1] >= 0) {
    ssize_t r = ::write(g_resizePipe[1], "w", 1);
    (void)r;
  }
  errno = saved;
}

// Installs handler for sig unless the signal was ignored when the program started (nohup, a
// shell's background job): an ignored signal stays ignored.
void catchSignal(int sig, void (*handler)(int), int flags) {
  struct sigaction old{};
  if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
  struct sigaction sa{};
  sa.sa_handler = handler;
  sa.sa_flags = flags;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

std::string capability(const char* name) {
  const char* cap = tigetstr(name);
  if (!cap || cap == reinterpret_cast<const char*>(-1)) return {};
  return cap;
}

// The sequences of the terminal's keys as its terminfo entry names them.
std::vector<KeyDecoder::Sequence> terminalKeySequences() {
  using namespace pc::key;
  struct Cap {
    const char* name;
    int scan;
  };
  static constexpr Cap kCaps[] = {
      {"kcuu1", kUp},      {"kcud1", kDown},    {"kcub1", kLeft},    {"kcuf1", kRight},
      {"khome", kHome},    {"kend", kEnd},      {"kich1", kIns},     {"kdch1", kDel},
      {"kpp", kPgUp},      {"knp", kPgDn},      {"kf1", kF1},        {"kf2", kF2},
      {"kf3", kF3},        {"kf4", kF4},        {"kf5", kF5},        {"kf6", kF6},
      {"kf7", kF7},        {"kf8", kF8},        {"kf9", kF9},        {"kf10", kF10},
      {"kf11", kF11},      {"kf12", kF12},      {"kcbt", kShiftTab},
  };
  std::vector<KeyDecoder::Sequence> seqs;
  for (const Cap& c : kCaps) {
    std::string s = capability(c.name);
    if (!s.empty()) seqs.push_back({s, {0, c.scan}});
  }
  return seqs;
}

// The line-drawing character (as the terminal's alternate character set names it) that stands
// for a box-drawing or block character where the character set has none; 0 for other characters.
char lineDrawingFor(char32_t u) {
  struct Group {
    char acs;
    std::u32string_view chars;
  };
  static constexpr Group kGroups[] = {
      {'q', U"─═"},   {'x', U"│║"},   {'l', U"┌╔╒╓"}, {'k', U"┐╗╕╖"}, {'m', U"└╚╘╙"},
      {'j', U"┘╝╛╜"}, {'t', U"├╠╞╟"}, {'u', U"┤╣╡╢"}, {'w', U"┬╦╤╥"}, {'v', U"┴╩╧╨"},
      {'n', U"┼╬╪╫"}, {'0', U"█▄▌▐▀"}, {'a', U"░▒▓"},
  };
  for (const Group& g : kGroups)
    if (g.chars.find(u) != std::u32string_view::npos) return g.acs;
  return 0;
}

// The same, as plain ASCII for line output.
char asciiFor(char acs) {
  switch (acs) {
    case 'q': return '-';
    case 'x': return '|';
    case '0': case 'a': return '#';
    default: return '+';
  }
}

bool representable(char32_t u) {
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  return std::wcrtomb(buf, static_cast<wchar_t>(u), &state) != static_cast<std::size_t>(-1);
}

// The code of Ctrl-Z, which the terminal's raw mode passes on as a key.
constexpr int kCtrlZ = 26;

// PC colour index -> curses colour.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalHost::TerminalHost() {
  // The user's character set, except that the C and POSIX locales (plain ASCII) are taken as
  // UTF-8. Only the character type is taken from the locale: numbers are formatted by the program.
  const char* loc = std::setlocale(LC_CTYPE, "");
  const std::string codeset = loc ? nl_langinfo(CODESET) : "";
  utf8_ = !loc || readsAsUtf8(codeset);
  if (utf8_ && codeset != "UTF-8") std::setlocale(LC_CTYPE, "C.UTF-8");
  decoder_ = KeyDecoder(utf8_);
  // A reader of standard output that has gone (a pipe closed early) ends the program as it ends
  // other commands, after the terminal is put back.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE}) catchSignal(sig, onFatalSignal, 0);
  if (g_resizePipe[0] < 0 && ::pipe2(g_resizePipe, O_NONBLOCK | O_CLOEXEC) == 0)
    catchSignal(SIGWINCH, onResize, SA_RESTART);  // before curses, which then leaves it alone
}

TerminalHost::~TerminalHost() { leaveFullScreen(); }

void TerminalHost::bell(Stream to) {
  if (to == Stream::kStdout)
    streams_.toStdout("\a");
  else if (fullScreen())
    beep();
  else
    streams_.toStderr("\a");
}

void TerminalHost::text(Stream to, std::string_view codes, const CodePage& page) {
  const std::string text = forTerminal(codes, page);
  to == Stream::kStdout ? streams_.toStdout(text) : streams_.toStderr(text);
}

const TerminalHost::TermChar& TerminalHost::termChar(std::uint8_t code, const CodePage& page) {
  if (charsPage_ != &page) {
    for (int c = 0; c < 256; ++c) {
      const char32_t u = c == 0 ? U' ' : page.toUnicode(static_cast<std::uint8_t>(c));
      const bool own = utf8_ || representable(u);
      const char acs = own ? 0 : lineDrawingFor(u);
      chars_[c] = {own ? static_cast<wchar_t>(u) : acs ? static_cast<wchar_t>(acs) : L'?', acs};
    }
    charsPage_ = &page;
  }
  return chars_[code];
}

std::string TerminalHost::forTerminal(std::string_view codes, const CodePage& page) {
  std::string out;
  for (unsigned char c : codes) {
    // The console acts on bell, backspace, tab, line feed and carriage return; every other
    // control code (from a file name, say) is shown as its picture, never acted on.
    const bool acted = c == '\a' || c == '\b' || c == '\t' || c == '\n' || c == '\r';
    if (c < 128 && (acted || (c >= 32 && c < 127))) {
      out += static_cast<char>(c);
      continue;
    }
    const TermChar& t = termChar(c, page);
    if (t.acs) {
      out += asciiFor(t.acs);
    } else if (utf8_) {
      appendUtf8(out, static_cast<char32_t>(t.ch));
    } else {
      char buf[MB_LEN_MAX];
      std::mbstate_t state{};
      const std::size_t n = std::wcrtomb(buf, t.ch, &state);
      out.append(buf, n == static_cast<std::size_t>(-1) ? 0 : n);
    }
  }
  return out;
}

void TerminalHost::writeTty(const std::string& s) {
  if (ttyFd() >= 0 && !s.empty()) writeAll(ttyFd(), s);
}

Report TerminalHost::enterFullScreen() {
  if (fullScreen()) return Report::ok();
  if (Report r = openTerminal(); !r.isOk()) return r;
  readCursorCapabilities();
  armSignalRestore();
  setInputModes();
  startColours();
  resetDrawing();
  askForRoom();
  return Report::ok();
}

// A terminal smaller than 80x25 (80x24 is where most open) is asked to grow, as xterm and the
// terminals that follow it do on the window-size request CSI 8;rows;cols t; the answer is the
// resize signal, waited for a moment. A terminal that does not grow shows the notice instead.
void TerminalHost::askForRoom() {
  askedFrom_ = {0, 0};
  if (bigEnough()) return;
  const int rows = LINES, cols = COLS;
  writeTty(sizeRequest(std::max(rows, kRows), std::max(cols, kCols)));
  askedFrom_ = {rows, cols};
  // Put back by a fatal signal as well.
  const std::string back = sizeRequest(rows, cols);
  std::strncat(g_restore.leave, back.c_str(), sizeof g_restore.leave - std::strlen(g_restore.leave) - 1);
  struct pollfd p{g_resizePipe[0], POLLIN, 0};
  if (::poll(&p, 1, kGrowWait_ms) <= 0) return;
  char drain[64];
  while (::read(g_resizePipe[0], drain, sizeof drain) > 0) {
  }
  struct winsize ws{};
  if (::ioctl(ttyFd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
}

std::string TerminalHost::sizeRequest(int rows, int cols) {
  return "\033[8;" + std::to_string(rows) + ";" + std::to_string(cols) + "t";
}

// The terminal itself (not standard input or output, which may be redirected), under curses.
Report TerminalHost::openTerminal() {
  tty_ = std::fopen("/dev/tty", "r+e");
  if (!tty_) return Report::failed("LEXIDRIL needs a terminal for its exam screen.\n");
  g_restore.fd = ttyFd();
  g_restore.haveModes = ::tcgetattr(ttyFd(), &g_restore.modes) == 0;
  // In UTF-8, line drawing and accented letters go out as UTF-8, not the alternate character set.
  if (utf8_) setenv("NCURSES_NO_UTF8_ACS", "1", 1);
  screen_ = newterm(nullptr, tty_, tty_);
  if (!screen_) {
    closeTerminal();
    return Report::failed("LEXIDRIL cannot use this terminal (is TERM set?).\n");
  }
  set_term(screen_);
  if (capability("cup").empty()) {
    closeTerminal();
    return Report::failed(
        "LEXIDRIL cannot use this terminal: it cannot place the cursor (TERM names a terminal "
        "without cursor addressing).\n");
  }
  return Report::ok();
}

void TerminalHost::closeTerminal() {
  if (screen_) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
  }
  if (tty_) std::fclose(tty_);
  tty_ = nullptr;
}

// The alternate screen, and the cursor's place and shape.
void TerminalHost::readCursorCapabilities() {
  altScreen_ = !capability("smcup").empty();
  // The cursor's place on the user's screen: the return from the alternate screen is followed by
  // a carriage return, so the place is saved here and put back after that return.
  const std::string cursorSave = capability("sc");
  cursorRestore_ = altScreen_ && !cursorSave.empty() ? capability("rc") : std::string();
  if (!cursorRestore_.empty()) writeTty(cursorSave);
  // The cursor's shape, where the terminal can set it: a block, or the terminal's own default.
  const std::string shape = capability("Ss");
  blockCursor_.clear(), defaultCursor_.clear();
  if (!shape.empty()) {
    blockCursor_ = tiparm(shape.c_str(), 2);
    defaultCursor_ = tiparm(shape.c_str(), 0);
  }
  cursorShown_ = -1;
}

// What a fatal signal writes to put the terminal back (see onFatalSignal).
void TerminalHost::armSignalRestore() {
  g_restore.leave[0] = 0;
  for (const std::string& s : {capability("sgr0"), defaultCursor_, capability("cnorm"),
                               capability("rmkx"), capability("rmcup"), cursorRestore_})
    std::strncat(g_restore.leave, s.c_str(), sizeof g_restore.leave - std::strlen(g_restore.leave) - 1);
  g_restore.active = 1;
}

// Every key as it is typed, nothing echoed; keys' sequences as terminfo names them.
void TerminalHost::setInputModes() {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  typeahead(-1);
  decoder_ = KeyDecoder(utf8_, terminalKeySequences());
}

void TerminalHost::startColours() {
  if (!has_colors()) return;
  start_color();
  colours16_ = COLORS >= 16;
}

// A fresh screen: nothing drawn, no colour pair chosen, no resize pending.
void TerminalHost::resetDrawing() {
  char drain[64];
  while (::read(g_resizePipe[0], drain, sizeof drain) > 0) {
  }
  shown_ = Shown::kNothing;
  defaultChosen_ = false;
  pairs_.fill(0);
  nextPair_ = 1;
}

void TerminalHost::leaveFullScreen() {
  if (!fullScreen()) return;
  speaker_.idle();
  curs_set(1);
  // The exam screen stays on a terminal without an alternate screen: the cursor goes to the line
  // below it. curses leaves the cursor on the terminal's last line and clears it, so a terminal
  // of 25 lines is first scrolled up by one.
  if (!altScreen_ && LINES <= kRows) {
    move(LINES - 1, 0);
    refresh();
    writeTty("\r\n");
  }
  endwin();
  if (cursorShown_ != 0) writeTty(defaultCursor_);
  writeTty(cursorRestore_);
  if (!altScreen_ && LINES > kRows)
    writeTty(tiparm(capability("cup").c_str(), kRows, 0));
  // The size the terminal had before it was asked to grow.
  if (askedFrom_.rows > 0 && (LINES != askedFrom_.rows || COLS != askedFrom_.cols))
    writeTty(sizeRequest(askedFrom_.rows, askedFrom_.cols));
  askedFrom_ = {0, 0};
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(tty_);
  tty_ = nullptr;
  g_restore.active = 0;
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
  if (shown_ != Shown::kCells) {
    // A fresh screen: blank in the default colours, so only the other cells need drawing.
    erase();
    shadow_.fill(static_cast<std::uint16_t>(' ' | defaultAttr_ << 8));
    shown_ = Shown::kCells;
  }
  for (int y = 1; y <= kRows; ++y) {
    for (int x = 1; x <= kCols; ++x) {
      const std::uint8_t ch = m.charAt(x, y), attr = m.attrAt(x, y);
      const std::uint16_t v = static_cast<std::uint16_t>(ch | attr << 8);
      auto& old = shadow_[(y - 1) * kCols + (x - 1)];
      if (old == v) continue;
      old = v;
      const TermChar& t = termChar(ch, m.codePage());
      wchar_t wc[2] = {t.ch, 0};
      attr_t a = t.acs ? A_ALTCHARSET : A_NORMAL;
      if ((attr & 0x08) && !colours16_) a |= A_BOLD;
      cchar_t cc;
      setcchar(&cc, wc, a, pairFor(attr), nullptr);
      mvadd_wch(y - 1, x - 1, &cc);
    }
  }
}

void TerminalHost::present(Machine& m) {
  if (!fullScreen() || hungUp_) return;
  if (!bigEnough()) {
    if (shown_ != Shown::kNotice) {
      erase();
      mvaddstr(0, 0, "Please make the terminal at least 80x25 to continue.");
      mvaddstr(1, 0, "Ctrl-C leaves.");
      refresh();
      shown_ = Shown::kNotice;
    }
    return;
  }
  if (shown_ == Shown::kNotice || shown_ == Shown::kStale) clearok(stdscr, TRUE);  // repaint everything
  drawCells(m);
  std::uint8_t start, end;
  m.cursorShape(start, end);
  const int cx = m.windowLeft() + m.whereX() - 1, cy = m.windowTop() + m.whereY() - 1;
  move(cy - 1, cx - 1);
  const bool block = start <= 3;
  if (blockCursor_.empty())
    curs_set(!m.cursorVisible() ? 0 : (block ? 2 : 1));
  else
    curs_set(m.cursorVisible() ? 1 : 0);
  refresh();
  if (!blockCursor_.empty() && m.cursorVisible() && cursorShown_ != block) {
    writeTty(block ? blockCursor_ : defaultCursor_);
    cursorShown_ = block;
  }
}

void TerminalHost::resized(Machine& m) {
  char drain[64];
  while (::read(g_resizePipe[0], drain, sizeof drain) > 0) {
  }
  struct winsize ws{};
  if (::ioctl(ttyFd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  if (shown_ != Shown::kNothing) shown_ = Shown::kStale;
  present(m);
}

void TerminalHost::suspend(Machine& m) {
  // The terminal back as at the program's end, the alternate screen left.
  speaker_.idle();
  curs_set(1);
  endwin();
  if (cursorShown_ != 0) writeTty(defaultCursor_);
  writeTty(cursorRestore_);
  g_restore.active = 0;
  // Stopped with the whole job, as the terminal's own Ctrl-Z does (a shell shows the job
  // stopped); curses' own handler of the signal stays out of it.
  struct sigaction stop{}, before{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, &before);
  ::kill(0, SIGTSTP);
  ::sigaction(SIGTSTP, &before, nullptr);
  // Continued: the terminal taken again (curses enters its modes and the alternate screen at
  // the next drawing), the cursor's place on the shell's screen saved anew, everything drawn at
  // the terminal's size now.
  g_restore.active = 1;
  if (!cursorRestore_.empty()) writeTty(capability("sc"));
  cursorShown_ = -1;
  resized(m);
}

Report TerminalHost::deliver(Machine& m, const std::vector<int>& codes, bool& got) {
  if (codes.empty()) return Report::ok();
  // Ctrl-Z suspends where a shell controls the program's job (the job's group is not the
  // session's own, whose stop nobody could undo): the keys typed before it go first, the ones
  // after it once continued. Elsewhere it is a key like any other.
  const bool jobControl = ::getpgrp() != ::getsid(0);
  for (std::size_t i = 0; jobControl && i < codes.size(); i += codes[i] == 0 ? 2 : 1) {
    if (codes[i] != kCtrlZ) continue;
    if (Report r = deliver(m, std::vector<int>(codes.begin(), codes.begin() + static_cast<long>(i)), got); !r.isOk())
      return r;
    suspend(m);
    bool gotAfter = false;
    const Report r = deliver(m, std::vector<int>(codes.begin() + static_cast<long>(i) + 1, codes.end()), gotAfter);
    got = got || gotAfter;
    return r;
  }
  if (!bigEnough()) {
    // The notice is up: Ctrl-C leaves the program (the screen could not be shown), any other
    // key is refused.
    for (std::size_t i = 0; i < codes.size(); i += codes[i] == 0 ? 2 : 1)
      if (codes[i] == 3) return Report::interrupt();
    beep();
    return Report::ok();
  }
  for (int c : codes) m.pushKey(c);
  got = true;
  return Report::ok();
}

Report TerminalHost::readKeys(Machine& m, int timeout_ms, bool& got) {
  const std::int64_t until = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  got = false;
  for (;;) {
    const std::int64_t now = now_ms(), deadline = decoder_.deadline_ms();
    std::int64_t wait;
    if (deadline >= 0)
      wait = std::max<std::int64_t>(0, deadline - now);  // the rest of a key is due by then
    else if (!keys_.empty())
      wait = 0;
    else
      wait = until < 0 ? -1 : std::max<std::int64_t>(0, until - now);
    struct pollfd fds[2] = {{ttyFd(), POLLIN, 0}, {g_resizePipe[0], POLLIN, 0}};
    const int ready = ::poll(fds, 2, static_cast<int>(wait));
    if (ready < 0 && errno != EINTR) return Report::failed();
    if (ready > 0 && fds[1].revents) resized(m);
    if (ready > 0 && fds[0].revents) {
      char buf[256];
      const ssize_t n = ::read(ttyFd(), buf, sizeof buf);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        // The terminal hung up (end of input): nothing more can come, and nothing written to it
        // can be shown.
        g_restore.active = 0;
        hungUp_ = true;
        return Report::hangUp();
      }
      if (n > 0)
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now_ms(), m.codePage(), keys_);
    }
    if (decoder_.deadline_ms() >= 0 && now_ms() >= decoder_.deadline_ms())
      decoder_.expire(m.codePage(), keys_);
    if (decoder_.deadline_ms() >= 0) continue;  // the rest of a key is due within the delay
    if (!keys_.empty()) {
      // Whatever else has arrived is taken first (an accent may follow its letter); then the
      // keys go to the machine.
      if (ready != 0) continue;
      if (Report r = deliver(m, keys_.take(), got); !r.isOk() || got) return r;
    }
    if (until >= 0 && now_ms() >= until) return Report::ok();
  }
}

Report TerminalHost::waitForKey(Machine& m) {
  // The machine puts up the screen before it reads a key.
  if (Report r = enterFullScreen(); !r.isOk()) return r;
  for (bool got = false; !got;)
    if (Report r = readKeys(m, speaker_.idle(), got); !r.isOk()) return r;
  return Report::ok();
}

Report TerminalHost::pollKeys(Machine& m) {
  bool got;
  return fullScreen() ? readKeys(m, 0, got) : Report::ok();
}

Report TerminalHost::sleep(Machine& m, std::int64_t delay_ms) {
  const std::int64_t until = now_ms() + delay_ms;
  for (std::int64_t left = delay_ms; left > 0; left = until - now_ms()) {
    if (fullScreen()) {
      bool got;
      if (Report r = readKeys(m, static_cast<int>(left), got); !r.isOk()) return r;
    } else {
      struct timespec ts{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000};
      nanosleep(&ts, nullptr);
    }
  }
  return Report::ok();
}

}  // namespace pc::term
