// The web host: canvas, keys, Web Audio and blocking waits through the page (Module.lg).
#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <span>

#include "platform/text/codepage.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/picture/pixels.h"
#include "hosts/web/keymap.h"
#include "platform/dos/memorydisk.h"

// ---- the page's side ----
// clang-format off
EM_JS(void, lgDraw, (const std::uint32_t* rgba, int w, int h), {
  Module.lg.draw(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h);
});
EM_JS(void, lgClear, (), { Module.lg.clear(); });
EM_JS(void, lgText, (const char* utf8, int len, int isStdout), {
  Module.lg.text(UTF8ToString(utf8, len), isStdout != 0);
});
EM_JS(void, lgTone, (int freq_hz), { Module.lg.tone(freq_hz); });
EM_JS(void, lgBell, (), { Module.lg.bell(); });
// What the screen reads as text (rows of UTF-8, "\n" between them) and the row of the cursor
// (1-based; 0: no cursor shown), for the page's accessible text.
EM_JS(void, lgScreenText, (const char* utf8, int len, int cursorRow), {
  if (Module.lg.screenText) Module.lg.screenText(UTF8ToString(utf8, len), cursorRow);
});
EM_JS(int, lgStopRequested, (), { return Module.lg.stopRequested() ? 1 : 0; });
// The program's end from where it stands: the page throws, through the program's frames, and
// drops this instance of the module with them (each run has an instance of its own).
EM_JS(void, lgEndRun, (int code), { Module.lg.endRun(code); });
// The time of day (UTC) in milliseconds since midnight: the page's clock counts no finer.
EM_JS(double, lgMillisecondsSinceMidnight, (), { return Date.now() % 86400000; });
// Resolves when the page has translated a key (lgKeyCodes, lgTextCodes); nothing runs meanwhile.
EM_ASYNC_JS(void, lgWaitKey, (), { await Module.lg.keyArrived(); });
// Resolves after the delay, or at once when the person stops the program.
EM_ASYNC_JS(void, lgSleep, (double delay_ms), { await Module.lg.sleep(delay_ms); });
// clang-format on

// The page's calls of a run (see web_host.h). lgRun is each program's own (its web_main.cpp).
extern "C" {

EMSCRIPTEN_KEEPALIVE pc::web::PageRun* lgNewRun() { return new pc::web::PageRun; }

EMSCRIPTEN_KEEPALIVE pc::web::KeyExchange* lgKeyExchange(pc::web::PageRun* run) { return &run->host.keyExchange(); }

EMSCRIPTEN_KEEPALIVE int lgKeyCodes(pc::web::PageRun* run, int ctrl, int alt, int shift, int altGraph) {
  return run->host.keyCodes(ctrl != 0, alt != 0, shift != 0, altGraph != 0);
}

EMSCRIPTEN_KEEPALIVE int lgTextCodes(pc::web::PageRun* run, const char* utf8) {
  return run->host.textCodes(utf8) ? 1 : 0;
}

}  // extern "C"

namespace pc::web {

WebHost::WebHost() = default;
WebHost::~WebHost() = default;

PageRun::PageRun() : disk(std::make_shared<MemoryDisk>(kWorkDir)) {}

const CodePage& WebHost::keyPage() const { return machine_ ? machine_->codePage() : CodePage::cp437(); }

int WebHost::keyCodes(bool ctrl, bool alt, bool shift, bool altGraph) {
  std::vector<int> codes;
  exchange_.key[sizeof exchange_.key - 1] = 0;
  exchange_.code[sizeof exchange_.code - 1] = 0;
  if (!web::keyCodes(exchange_.key, exchange_.code, {ctrl, alt, shift, altGraph}, keyPage(), codes)) return -1;
  keys_.key(codes);
  return static_cast<int>(codes.size());
}

bool WebHost::textCodes(const char* utf8) {
  keys_.text(utf8, keyPage());
  return !keys_.empty();
}

std::int64_t WebHost::now_ms() { return static_cast<std::int64_t>(emscripten_get_now()); }

std::uint64_t WebHost::timeOfDay_ns() {
  return static_cast<std::uint64_t>(lgMillisecondsSinceMidnight()) * 1000000u;
}

void WebHost::tone(int freq_hz) { lgTone(freq_hz); }

void WebHost::bell(Stream) { lgBell(); }

// The run's working directory is the page's own, which means nothing to the person: the names
// in what the program writes are given relative to it, as typed ("FILE words.voc NOT FOUND"),
// the folder itself as ".".
static std::string pageNames(std::string text) {
  const std::string dir = kWorkDir;
  for (std::size_t at = 0; (at = text.find(dir, at)) != std::string::npos;) {
    const std::size_t end = at + dir.size();
    if (end < text.size() && text[end] == '/') {
      text.erase(at, dir.size() + 1);
    } else if (end == text.size() || text[end] == ' ' || text[end] == '\n' || text[end] == '\r' || text[end] == ':') {
      text.replace(at, dir.size(), ".");
      ++at;
    } else {
      at = end;
    }
  }
  return text;
}

void WebHost::text(Stream to, std::string_view codes, const CodePage& page) {
  const std::string utf8 = pageNames(page.toUtf8(codes));
  lgText(utf8.data(), static_cast<int>(utf8.size()), to == Stream::kStdout);
}

Report WebHost::textModeSet() {
  if (screen_ == Screen::kGraphics) return Report::ok();
  screen_ = Screen::kText;
  picture_.forget();
  return Report::ok();
}

void WebHost::screenRestored() {
  if (screen_ != Screen::kText) return;
  screen_ = Screen::kNone;
  clearScreen();
}

bool WebHost::openGraphics() {
  screen_ = Screen::kGraphics;
  picture_.forget();
  drawnTexts_.clear();
  return true;
}

void WebHost::closeGraphics() {
  if (screen_ != Screen::kGraphics) return;
  screen_ = Screen::kNone;
  clearScreen();
}

void WebHost::clearScreen() {
  picture_.forget();
  lgClear();
}

void WebHost::endRun(int code) {
  lgEndRun(code);
  std::abort();  // not reached: the page has thrown
}

void WebHost::programEnded() {
  lgTone(0);
  if (screen_ != Screen::kNone) clearScreen();
  screen_ = Screen::kNone;
}

void WebHost::present(Machine& m) {
  const bool graphics = screen_ == Screen::kGraphics && m.graphicsActive();
  if (!graphics && screen_ != Screen::kText) return;
  if (picture_.update(m, graphics)) lgDraw(picture_.pixels(), picture_.width(), picture_.height());
  // The screen's text for the page after its picture.
  if (graphics)
    reportPictureText(m);
  else
    reportScreenText(m);
}

void WebHost::reportScreenText(const Machine& m) {
  std::string cells;
  cells.reserve(kRows * kCols);
  for (int row = 1; row <= kRows; ++row)
    for (int col = 1; col <= kCols; ++col) {
      const std::uint8_t c = m.charAt(col, row);
      cells += static_cast<char>(c == 0 ? ' ' : c);  // an empty cell reads as a blank
    }
  sendScreenText(cells, kCols, m.cursorVisible() ? m.windowTop() + m.whereY() - 1 : 0, m.codePage());
}

void WebHost::sendScreenText(const std::string& cells, int rowLength, int cursorRow, const CodePage& page) {
  if (cells == screenText_ && cursorRow == screenTextCursor_) return;
  screenText_ = cells;
  screenTextCursor_ = cursorRow;
  std::string utf8;
  for (std::size_t at = 0; at < cells.size(); at += static_cast<std::size_t>(rowLength)) {
    if (at > 0) utf8 += '\n';
    utf8 += page.toUtf8(std::string_view(cells).substr(at, static_cast<std::size_t>(rowLength)), true);
  }
  lgScreenText(utf8.data(), static_cast<int>(utf8.size()), cursorRow);
}

void WebHost::graphicsText(int x, int y, int size, int value, std::string_view cp437) {
  if (screen_ != Screen::kGraphics || cp437.empty()) return;
  // What the new text covers is gone.
  const int w = 8 * size * static_cast<int>(cp437.size()), h = 8 * size;
  std::erase_if(drawnTexts_, [&](const DrawnText& t) {
    const int tw = 8 * t.size * static_cast<int>(t.cp437.size()), th = 8 * t.size;
    return t.x < x + w && x < t.x + tw && t.y < y + h && y < t.y + th;
  });
  drawnTexts_.push_back({x, y, size, value, std::string(cp437)});
}

void WebHost::reportPictureText(const Machine& m) {
  // A text is still to be seen when every pixel of its glyphs is still in its colour (a bar
  // drawn over it, or another text, takes it away).
  auto seen = [&](const DrawnText& t) {
    bool anyPixel = false;
    for (std::size_t i = 0; i < t.cp437.size(); ++i) {
      const auto c = static_cast<std::uint8_t>(t.cp437[i]);
      for (int row = 0; row < 8; ++row) {
        const std::uint8_t bits = c < 128 ? m.codePage().glyph8x8(c)[row] : m.upperFont ? (*m.upperFont)[(c - 128) * 8 + row] : 0;
        for (int col = 0; col < 8; ++col) {
          if (!(bits & (0x80 >> col))) continue;
          const int px = t.x + (static_cast<int>(i) * 8 + col) * t.size, py = t.y + row * t.size;
          if (px < 0 || py < 0 || px >= kGfxWidth || py >= kGfxHeight || m.pixel(px, py) != t.value) return false;
          anyPixel = true;
        }
      }
    }
    return anyPixel;
  };
  std::vector<const DrawnText*> shown;
  for (const DrawnText& t : drawnTexts_)
    if (seen(t)) shown.push_back(&t);
  std::stable_sort(shown.begin(), shown.end(),
                   [](const DrawnText* a, const DrawnText* b) { return a->y != b->y ? a->y < b->y : a->x < b->x; });
  // One row of text per line of the picture (40 columns of 8 pixels); the row of the text drawn
  // last is the one being typed into.
  constexpr int kPictureCols = kGfxWidth / 8;
  std::string cells;
  int rowY = -1, cursorRow = 0, rows = 0;
  for (const DrawnText* t : shown) {
    if (t->y != rowY) {
      rowY = t->y;
      cells.append(kPictureCols, ' ');
      ++rows;
    }
    const std::size_t base = cells.size() - kPictureCols;
    std::size_t col = static_cast<std::size_t>(std::clamp(t->x / 8, 0, kPictureCols - 1));
    for (char c : t->cp437)
      for (int k = 0; k < t->size && col < kPictureCols; ++k, ++col) cells[base + col] = k == 0 ? c : ' ';
    if (t == &drawnTexts_.back()) cursorRow = rows;
  }
  sendScreenText(cells, kPictureCols, cursorRow, m.codePage());
}

Report WebHost::pollKeys(Machine& m) {
  if (lgStopRequested()) return Report::close();
  for (int c : keys_.take()) m.pushKey(c);
  return Report::ok();
}

Report WebHost::waitForKey(Machine& m) {
  for (;;) {
    if (!keys_.empty()) return pollKeys(m);
    lgWaitKey();
    if (lgStopRequested()) return Report::close();
  }
}

Report WebHost::sleep(Machine& m, std::int64_t delay_ms) {
  const std::int64_t until = now_ms() + delay_ms;
  for (std::int64_t left = delay_ms; left > 0; left = until - now_ms()) {
    lgSleep(static_cast<double>(left));
    if (lgStopRequested()) return Report::close();
  }
  return pollKeys(m);
}

int WebHost::run(int (*program)(Machine&), const char* commandLine, std::shared_ptr<Disk> files) {
  Machine machine(*this);
  keys_.take();  // nothing typed before this run
  // The page's text (command line, file names) is UTF-8.
  std::setlocale(LC_ALL, "C.UTF-8");
  machine.setCommandLine(splitCommandLine(commandLine));
  machine.currentDirectory = kWorkDir;
  if (files) machine.setDisk(std::move(files));
  // What the module's memory can still grow by.
  const std::int64_t used = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(sbrk(0)));
  machine.setHeapFree(static_cast<std::int64_t>(emscripten_get_heap_max()) - used);
  machine_ = &machine;
  const int code = program(machine);
  machine_ = nullptr;
  return code;
}

}  // namespace pc::web
