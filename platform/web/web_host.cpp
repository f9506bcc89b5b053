// The web host: canvas, keys, Web Audio and blocking waits through the page (Module.lg).
#include "platform/web/web_host.h"

#include <emscripten.h>
#include <emscripten/heap.h>
#include <unistd.h>

#include <clocale>

#include "platform/codepage.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/pixels.h"
#include "platform/web/keymap.h"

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
EM_JS(int, lgStopRequested, (), { return Module.lg.stopRequested() ? 1 : 0; });
// The time of day (UTC) in milliseconds since midnight: the page's clock counts no finer.
EM_JS(double, lgMillisecondsSinceMidnight, (), { return Date.now() % 86400000; });
// Resolves when the page has translated a key (lgKeyCodes, lgTextCodes); nothing runs meanwhile.
EM_ASYNC_JS(void, lgWaitKey, (), { await Module.lg.keyArrived(); });
// Resolves after the delay, or at once when the person stops the program.
EM_ASYNC_JS(void, lgSleep, (double delay_ms), { await Module.lg.sleep(delay_ms); });
// clang-format on

namespace {

// What the key handler of the page hands over: a key's name (KeyboardEvent.key) and place
// (KeyboardEvent.code).
struct KeyExchange {
  char key[64];
  char code[32];
};
KeyExchange g_exchange;

// The codes of the keys and text the page has translated, until the program asks for keys: an
// accent that arrives on its own meanwhile composes with the letter before it.
pc::key::KeyQueue g_keys;

// The machine of the run, whose code page the keys are translated in; none between runs.
const pc::Machine* g_machine = nullptr;
const pc::CodePage& keyPage() { return g_machine ? g_machine->codePage() : pc::CodePage::cp437(); }

}  // namespace

// The page's key handler calls these synchronously (they never wait) to translate an event; the
// codes wait in g_keys.
extern "C" {

EMSCRIPTEN_KEEPALIVE KeyExchange* lgKeyExchange() { return &g_exchange; }

// A key press (g_exchange) queued: the number of codes it gave; -1: not the program's key.
EMSCRIPTEN_KEEPALIVE int lgKeyCodes(int ctrl, int alt, int shift, int altGraph) {
  std::vector<int> codes;
  g_exchange.key[sizeof g_exchange.key - 1] = 0;
  g_exchange.code[sizeof g_exchange.code - 1] = 0;
  const pc::web::Modifiers mods{ctrl != 0, alt != 0, shift != 0, altGraph != 0};
  if (!pc::web::keyCodes(g_exchange.key, g_exchange.code, mods, keyPage(), codes)) return -1;
  g_keys.key(codes);
  return static_cast<int>(codes.size());
}

// Text (UTF-8, NUL-ended) queued: whether any key waits now.
EMSCRIPTEN_KEEPALIVE int lgTextCodes(const char* utf8) {
  g_keys.text(utf8, keyPage());
  return g_keys.empty() ? 0 : 1;
}

}  // extern "C"

namespace pc::web {

WebHost::WebHost() = default;
WebHost::~WebHost() = default;

std::int64_t WebHost::now_ms() { return static_cast<std::int64_t>(emscripten_get_now()); }

std::uint64_t WebHost::timeOfDay_ns() {
  return static_cast<std::uint64_t>(lgMillisecondsSinceMidnight()) * 1000000u;
}

void WebHost::tone(int freq_hz) { lgTone(freq_hz); }

void WebHost::bell(Stream) { lgBell(); }

void WebHost::text(Stream to, std::string_view codes, const CodePage& page) {
  const std::string utf8 = page.toUtf8(codes);
  lgText(utf8.data(), static_cast<int>(utf8.size()), to == Stream::kStdout);
}

Report WebHost::textModeSet() {
  if (screen_ == Screen::kGraphics) return Report::ok();
  screen_ = Screen::kText;
  frame_.clear();
  return Report::ok();
}

void WebHost::screenRestored() {
  if (screen_ != Screen::kText) return;
  screen_ = Screen::kNone;
  clearScreen();
}

bool WebHost::openGraphics() {
  screen_ = Screen::kGraphics;
  frame_.clear();
  return true;
}

void WebHost::closeGraphics() {
  if (screen_ != Screen::kGraphics) return;
  lgTone(0);
  screen_ = Screen::kNone;
  clearScreen();
}

void WebHost::clearScreen() {
  frame_.clear();
  lgClear();
}

void WebHost::programEnded() {
  lgTone(0);
  if (screen_ != Screen::kNone) clearScreen();
  screen_ = Screen::kNone;
}

void WebHost::present(Machine& m) {
  int w = 0, h = 0;
  if (screen_ == Screen::kGraphics && m.graphicsActive()) {
    w = kGfxWidth, h = kGfxHeight;
    scratch_.resize(static_cast<std::size_t>(w) * h);
    graphicsFrame(m, scratch_.data());
  } else if (screen_ == Screen::kText) {
    w = kTextPixelWidth, h = kTextPixelHeight;
    scratch_.resize(static_cast<std::size_t>(w) * h);
    textFrame(m, scratch_.data(), true);
  } else {
    return;
  }
  // 0xFFRRGGBB to the canvas's byte order R, G, B, A.
  for (std::uint32_t& p : scratch_)
    p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
  if (scratch_ == frame_) return;
  frame_.swap(scratch_);
  lgDraw(frame_.data(), w, h);
}

Report WebHost::pollKeys(Machine& m) {
  if (lgStopRequested()) return Report::close();
  for (int c : g_keys.take()) m.pushKey(c);
  return Report::ok();
}

Report WebHost::waitForKey(Machine& m) {
  for (;;) {
    if (!g_keys.empty()) return pollKeys(m);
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

int runOnPage(int (*program)(Machine&), const char* commandLine) {
  WebHost host;
  Machine machine(host);
  g_keys.take();  // nothing typed before this run
  // The page's text (command line, file names) is UTF-8.
  std::setlocale(LC_ALL, "C.UTF-8");
  machine.setCommandLine(splitCommandLine(commandLine));
  machine.currentDirectory = kWorkDir;
  // What the module's memory can still grow by.
  const std::int64_t used = static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(sbrk(0)));
  machine.setHeapFree(static_cast<std::int64_t>(emscripten_get_heap_max()) - used);
  g_machine = &machine;
  const int code = program(machine);
  g_machine = nullptr;
  return code;
}

}  // namespace pc::web
