// The SDL2 window host: picture, keys, text input, sound.
#include "platform/sdl/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/codepage.h"
#include "platform/keys.h"
#include "platform/sdl/keymap.h"
#include "platform/machine.h"
#include "platform/pixels.h"

namespace pc::sdl {
namespace {

std::int64_t monotonic_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

WindowHost::WindowHost(const char* toneLog, WindowSetup setup) : setup_(setup) {
  if (toneLog) toneLog_ = std::fopen(toneLog, "w");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's class, which desktops match with the program's desktop entry.
  SDL_SetHint(SDL_HINT_APP_NAME, setup_.windowClass);
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", setup_.windowClass, 0);
  // The window surface is drawn by the CPU (XShm on X11); an accelerated texture behind it
  // would load the GL stack for a 320x200 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

WindowHost::~WindowHost() {
  closeGraphics();
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (toneLog_) std::fclose(toneLog_);
}

void WindowHost::tone(int freq_hz) {
  speaker_.tone(freq_hz);
  if (toneLog_) {
    std::fprintf(toneLog_, "%lld %d\n", static_cast<long long>(monotonic_us()), freq_hz);
    std::fflush(toneLog_);
  }
}

void WindowHost::bell(Stream to) {
  if (to == Stream::kConsole && (window_ || setup_.textScreen))
    speaker_.bell();
  else
    writeAll(to == Stream::kStdout ? STDOUT_FILENO : STDERR_FILENO, "\a");
}

void WindowHost::text(Stream to, std::string_view codes, const CodePage& page) {
  writeAll(to == Stream::kStdout ? STDOUT_FILENO : STDERR_FILENO, page.toUtf8(codes));
  if (!setup_.textScreen) return;
  console_.write(codes);
  consolePage_ = &page;
}

Report WindowHost::textModeSet() {
  if (!setup_.textScreen) return Report::ok();
  if (!openWindow()) return Report::failed("LEXIDRIL cannot open its window.\n");
  textScreen_ = true;
  return Report::ok();
}

int WindowHost::detectAdapter() {
  if (!videoUp_) {
    const bool named = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr;
    if (!named && !wayland && !SDL_getenv("DISPLAY")) return kNoGraphics;
    if (!named && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // SDL falls back to drivers that show nothing to a person (such as a bare framebuffer
    // console without a display server); only a display server counts, unless a driver was
    // asked for by name.
    const char* driver = videoUp_ ? SDL_GetCurrentVideoDriver() : nullptr;
    const std::string d = driver ? driver : "";
    if (videoUp_ && !named && d != "x11" && d != "wayland") {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoUp_ = false;
    }
    if (!videoUp_) return kNoGraphics;
  }
  return kAdapterCga;
}

bool WindowHost::openGraphics() { return openWindow(); }

bool WindowHost::openWindow() {
  if (window_) return true;
  if (detectAdapter() < 0) return false;
  // The text screen (640x400) at twice its width, the graphics picture at three times.
  const int w = setup_.textScreen ? 1280 : 960;
  const int h = w * 3 / 4;
  window_ = SDL_CreateWindow(setup_.title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  // On X11 the host waits on the server connection itself. SDL's own waiting wakes itself up by
  // sending an event to the window from a second connection whenever an event is queued during
  // the wait; when the window is closed right after such a wake-up, the server may see that
  // request only after the window is gone and answer it with BadWindow, which Xlib reports by
  // ending the process with exit code 1 when SDL closes that connection.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11)
    displayFd_ = ConnectionNumber(info.info.x11.display);
  SDL_StartTextInput();
  // Room for the largest picture the window shows.
  const int pixels = setup_.textScreen ? kTextPixelWidth * kTextPixelHeight : kGfxWidth * kGfxHeight;
  frame_.assign(pixels, 0);
  next_.assign(pixels, 0);
  shown_ = false;
  return true;
}

void WindowHost::closeGraphics() {
  if (!window_) return;
  speaker_.tone(0);
  speaker_.idle();
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  displayFd_ = -1;
}

WindowHost::Source WindowHost::source() const {
  if (shows_ == Shows::kGraphics) return {frame_.data(), kGfxWidth, kGfxHeight};
  return {frame_.data(), kTextPixelWidth, kTextPixelHeight};
}

void WindowHost::draw() {
  if (!window_) return;
  SDL_Surface* dst = SDL_GetWindowSurface(window_);
  if (!dst) return;
  const Source from = source();
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(from.pixels), from.w, from.h,
                                                        32, from.w * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 0, 0, 0));
  Rect r = letterbox(dst->w, dst->h);
  SDL_Rect to{r.x, r.y, r.w, r.h};
  SDL_BlitScaled(src, nullptr, dst, &to);  // nearest neighbour: crisp pixels
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurface(window_);
  shown_ = true;
}

void WindowHost::present(Machine& m) {
  if (window_ && (m.graphicsActive() || textScreen_)) {
    const Shows was = shows_;
    shows_ = m.graphicsActive() ? Shows::kGraphics : Shows::kText;
    if (shows_ == Shows::kGraphics)
      graphicsFrame(m, next_.data());
    else
      textFrame(m, next_.data(), true);
    if (!shown_ || shows_ != was || next_ != frame_) {
      frame_.swap(next_);
      draw();
    }
  }
  presentedAt_us_ = monotonic_us();
}

bool WindowHost::handle(Machine& m, const SDL_Event& e) {
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
    closing_ = true;
    return false;
  }
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        draw();
      return false;
    case SDL_KEYDOWN: {
      const SDL_Keysym& k = e.key.keysym;
      if ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT)) {
        const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        draw();
        return false;
      }
      // The text a key press types is queued right behind it.
      SDL_Event next;
      const bool typed = SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
                         next.type == SDL_TEXTINPUT;
      std::vector<int> codes;
      if (!keyCodes(k.sym, k.mod, typed ? next.text.text : "", codes)) return false;
      if (typed) SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
      keys_.key(codes);
      return !keys_.empty();
    }
    case SDL_TEXTINPUT:
      keys_.text(e.text.text, m.codePage());
      return !keys_.empty();
    case SDL_DROPFILE:
      // Taken only on the console view after the program's end, then run by the program.
      if (shows_ == Shows::kConsole && e.drop.file) dropped_ = e.drop.file;
      SDL_free(e.drop.file);
      return false;
    default:
      return false;
  }
}

bool WindowHost::nextEvent(SDL_Event& e, std::int64_t timeout_us) {
  if (displayFd_ < 0) {
    const int timeout_ms = timeout_us < 0 ? -1 : static_cast<int>((timeout_us + 999) / 1000);
    return SDL_WaitEventTimeout(&e, timeout_ms) == 1;
  }
  // Reading the queue drains the connection, so nothing that has arrived is left unseen when
  // the wait starts; and no event is ever sent to wake this wait up.
  SDL_PumpEvents();
  if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
  if (timeout_us == 0) return false;
  pollfd p{displayFd_, POLLIN, 0};
  const timespec t{static_cast<time_t>(timeout_us / 1000000), static_cast<long>(timeout_us % 1000000 * 1000)};
  ::ppoll(&p, 1, timeout_us < 0 ? nullptr : &t, nullptr);
  SDL_PumpEvents();
  return SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
}

Report WindowHost::waitForKey(Machine& m) {
  speaker_.idle();
  SDL_Event e;
  while (!closing_ && !(nextEvent(e, -1) && handle(m, e))) {
  }
  return pollKeys(m);
}

Report WindowHost::pollKeys(Machine& m) {
  SDL_Event e;
  while (!closing_ && nextEvent(e, 0)) handle(m, e);
  handOver(m);
  return closing_ ? Report::close() : Report::ok();
}

void WindowHost::handOver(Machine& m) {
  for (int c : keys_.take()) m.pushKey(c);
}

Report WindowHost::sleep(Machine& m, std::int64_t delay_ms) {
  // The machine presents right before every delay, and draws only a changed picture: the delay
  // runs from the moment that picture is on screen, so it is shown for exactly the delay, and an
  // unchanged picture adds no drawing time to a sequence of tones and pauses.
  const std::int64_t end_us = presentedAt_us_ + delay_ms * 1000;
  SDL_Event e;
  for (std::int64_t left_us = end_us - monotonic_us(); left_us > 0 && !closing_; left_us = end_us - monotonic_us())
    if (nextEvent(e, left_us)) handle(m, e);
  handOver(m);
  return closing_ ? Report::close() : Report::ok();
}

std::optional<std::string> WindowHost::showConsoleAfterEnd(Machine& m) {
  if (!setup_.textScreen || closing_ || console_.empty() || !consolePage_ || !openWindow()) return {};
  shows_ = Shows::kConsole;
  console_.render(*consolePage_, frame_.data());
  draw();
  speaker_.idle();
  keys_.take();
  SDL_Event e;
  while (!closing_ && !dropped_) {
    if (nextEvent(e, -1) && handle(m, e)) break;  // a key
  }
  keys_.take();
  std::optional<std::string> file;
  file.swap(dropped_);
  return file;
}

void WindowHost::startAgain() {
  console_.clear();
  consolePage_ = nullptr;
  textScreen_ = false;
  closing_ = false;
  keys_.take();
}

}  // namespace pc::sdl
