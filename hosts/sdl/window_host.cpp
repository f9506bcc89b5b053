// The SDL2 window host: picture, keys, text input, sound.
#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/text/codepage.h"
#include "platform/keys.h"
#include "hosts/sdl/keymap.h"
#include "platform/machine.h"
#include "platform/picture/pixels.h"

namespace pc::sdl {
namespace {

// A frame the window manager may put around the window before it says how big it is: a title
// bar and borders, generously.
constexpr int kFrameGuessW = 16, kFrameGuessH = 48;

// Video drivers that show nothing to a person: no window appears, no key arrives.
bool showsNothing(const std::string& driver) {
  return driver == "dummy" || driver == "offscreen" || driver == "evdev" || driver.rfind("dummy", 0) == 0;
}

// Whether a window manager runs on the X display (it names its own window on the root window):
// without one, nobody acts on a request for full screen, and the host sizes the window itself.
// Xlib is the one SDL has loaded already; the program links no X library of its own.
bool windowManagerRuns(Display* display) {
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return true;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                              unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  auto intern = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
  auto get = reinterpret_cast<GetProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
  auto release = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
  bool runs = true;
  if (intern && get && release) {
    runs = false;
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    if (check != None &&
        get(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
            &data) == Success && data) {
      runs = n == 1;
      release(data);
    }
  }
  SDL_UnloadObject(xlib);
  return runs;
}

// Another program may destroy the window (xdotool windowclose, a window manager's kill): the
// requests SDL still makes on it then fail with BadWindow or BadDrawable (naming the window, or
// for some extensions' requests not), which Xlib's own error handler reports by ending the process
// with exit code 1. Xlib has one error handler per process, so the window it watches and whether
// it has gone are kept here. A request about a window or drawable that no longer exists is no
// reason to end: those errors are let go, and one naming the window marks it gone (the host takes
// that as a close, as it takes the window's DestroyNotify); every other error goes to the handler
// that was there before.
using XErrorHandlerFn = int (*)(Display*, XErrorEvent*);
XErrorHandlerFn g_previousXErrorHandler = nullptr;
std::atomic<unsigned long> g_watchedXWindow{0};
std::atomic<bool> g_watchedXWindowGone{false};

int onXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadDrawable) {
    const unsigned long watched = g_watchedXWindow.load();
    if (watched != 0 && error->resourceid == watched) g_watchedXWindowGone = true;
    return 0;
  }
  return g_previousXErrorHandler ? g_previousXErrorHandler(display, error) : 0;
}

// Watches the window `id` from now on (installing the handler once).
void watchXWindow(unsigned long id) {
  static const bool installed = [] {
    void* xlib = SDL_LoadObject("libX11.so.6");  // already loaded by SDL: stays loaded
    if (!xlib) return false;
    using SetHandler = XErrorHandlerFn (*)(XErrorHandlerFn);
    auto set = reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetErrorHandler"));
    if (!set) return false;
    g_previousXErrorHandler = set(onXError);
    return true;
  }();
  if (!installed) return;
  g_watchedXWindowGone = false;
  g_watchedXWindow = id;
}

// Of the X server's own events (SDL_SYSWMEVENT) only the watched window's DestroyNotify is queued:
// every other event stays as SDL makes it, so the queue holds what it holds without them (a
// key's text right behind the key).
int keepOnlyDestroyNotify(void*, SDL_Event* e) {
  if (e->type != SDL_SYSWMEVENT) return 1;
  const SDL_SysWMmsg* msg = e->syswm.msg;
  return msg && msg->subsystem == SDL_SYSWM_X11 && msg->msg.x11.event.type == DestroyNotify &&
         msg->msg.x11.event.xdestroywindow.window == g_watchedXWindow.load();
}

// Waits until the X server has answered every request sent so far, so that its errors reach the
// handler above while it is in place (SDL puts the handler it found back when its video ends).
void syncX(Display* display) {
  void* xlib = SDL_LoadObject("libX11.so.6");
  if (!xlib) return;
  using Sync = int (*)(Display*, Bool);
  if (auto sync = reinterpret_cast<Sync>(SDL_LoadFunction(xlib, "XSync"))) sync(display, False);
  SDL_UnloadObject(xlib);
}

std::int64_t monotonic_us() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

TestLogs TestLogs::fromEnvironment() { return {std::getenv("LG_TONE_LOG"), std::getenv("LG_PICTURE_LOG")}; }

WindowHost::WindowHost(TestLogs logs, WindowSetup setup) : setup_(setup) {
  if (logs.tones) toneLog_ = std::fopen(logs.tones, "w");
  if (logs.pictures) pictureLog_ = std::fopen(logs.pictures, "w");
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is drawn by the CPU (XShm on X11); an accelerated texture behind it
  // would load the GL stack for a 320x200 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The window's class (X11 WM_CLASS, Wayland's app id) is the desktop entry's StartupWMClass:
  // panels and docks show the entry's icon and name for the running program. SDL 2.26 reads it from
  // the environment, later versions from the hint; a class the user set stays.
  SDL_SetHint(SDL_HINT_APP_NAME, setup_.windowClass);
  for (const char* name : {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS"}) {
    SDL_setenv(name, setup_.windowClass, 0);
    SDL_SetHint(name, SDL_getenv(name));
  }
}

WindowHost::~WindowHost() {
  closeGraphics();
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (toneLog_) std::fclose(toneLog_);
  if (pictureLog_) std::fclose(pictureLog_);
}

void WindowHost::tone(int freq_hz) {
  // The machine presents right before every change of tone: the tone is meant for that moment.
  speaker_.tone(freq_hz, presentedAt_us_);
  if (toneLog_) {
    std::fprintf(toneLog_, "%lld %d\n", static_cast<long long>(presentedAt_us_), freq_hz);
    std::fflush(toneLog_);
  }
}

void WindowHost::bell(Stream to) {
  if (to == Stream::kConsole && (window_ || setup_.textScreen))
    speaker_.bell();
  else
    write(to, "\a");
}

void WindowHost::text(Stream to, std::string_view codes, const CodePage& page) { write(to, page.toUtf8(codes)); }

Report WindowHost::textModeSet() {
  if (!setup_.textScreen) return Report::ok();
  if (!openWindow()) return Report::failed("LEXIDRIL cannot open its window.\n");
  textScreen_ = true;
  return Report::ok();
}

int WindowHost::detectAdapter() {
  if (!videoUp_) {
    const auto set = [](const char* name) {
      const char* value = SDL_getenv(name);
      return value && *value;
    };
    const bool named = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    const bool wayland = set("WAYLAND_DISPLAY");
    if (!named && !wayland && !set("DISPLAY")) return kNoGraphics;
    if (!named && !wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // A display server that many clients connect to at once (a session starting its programs)
    // turns some connections away for a moment ("temporarily unavailable", or reset): try again
    // for a little over a second before the display counts as missing.
    for (int wait_ms = 10; !videoUp_ && !named && wait_ms <= 640; wait_ms *= 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      videoUp_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    // SDL falls back to drivers that show nothing to a person (such as a bare framebuffer
    // console without a display server); only a display server counts, or a driver asked for
    // by name that shows something (not dummy or offscreen).
    const char* driver = videoUp_ ? SDL_GetCurrentVideoDriver() : nullptr;
    const std::string d = driver ? driver : "";
    if (videoUp_ && (showsNothing(d) || (!named && d != "x11" && d != "wayland"))) {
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
  // The text screen (640x400) or the graphics picture (320x200), each shown at 4:3.
  const int srcW = setup_.textScreen ? kTextPixelWidth : kGfxWidth;
  // The largest whole multiple of the picture that fits the display's usable area (without the
  // panels) with the window's frame, centred in it.
  SDL_Rect area{0, 0, 0, 0};
  if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0)
    area = {0, 0, 3 * pictureUnitWidth(srcW) + kFrameGuessW, 3 * pictureUnitHeight(srcW) + kFrameGuessH};
  int k = wholeMultipleThatFits(srcW, area.w, area.h, kFrameGuessW, kFrameGuessH);
  auto place = [&](int left, int top, int right, int bottom) {
    const int w = k * pictureUnitWidth(srcW), h = k * pictureUnitHeight(srcW);
    return SDL_Rect{area.x + (area.w - w - left - right) / 2 + left, area.y + (area.h - h - top - bottom) / 2 + top,
                    w, h};
  };
  const SDL_Rect at = place(kFrameGuessW / 2, kFrameGuessH - kFrameGuessW / 2, kFrameGuessW / 2, kFrameGuessW / 2);
  window_ = SDL_CreateWindow(setup_.title, std::max(at.x, area.x), std::max(at.y, area.y), at.w, at.h,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_SetWindowMinimumSize(window_, pictureUnitWidth(srcW), pictureUnitHeight(srcW));
  // Where the window manager has told its frame already and it is larger than guessed, one
  // multiple less.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && k > 1 &&
      wholeMultipleThatFits(srcW, area.w, area.h, left + right, top + bottom) < k) {
    k = wholeMultipleThatFits(srcW, area.w, area.h, left + right, top + bottom);
    const SDL_Rect r = place(left, top, right, bottom);
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
  }
  windowed_ = {0, 0, 0, 0};
  // On X11 the host waits on the server connection itself. SDL's own waiting wakes itself up by
  // sending an event to the window from a second connection whenever an event is queued during
  // the wait; when the window is closed right after such a wake-up, the server may see that
  // request only after the window is gone and answer it with BadWindow, which Xlib reports by
  // ending the process with exit code 1 when SDL closes that connection.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
    displayFd_ = ConnectionNumber(info.info.x11.display);
    xDisplay_ = info.info.x11.display;
    watchXWindow(info.info.x11.window);
    SDL_SetEventFilter(keepOnlyDestroyNotify, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the window's DestroyNotify
  }
  SDL_StartTextInput();
  picture_.forget();
  return true;
}

void WindowHost::closeGraphics() {
  if (!window_) return;
  speaker_.idle();  // the machine has silenced it: the device goes
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  if (xDisplay_) syncX(static_cast<Display*>(xDisplay_));
  window_ = nullptr;
  displayFd_ = -1;
  xDisplay_ = nullptr;
}

void WindowHost::draw() {
  if (!window_ || picture_.width() == 0) return;
  // A window made smaller than one whole picture where no window manager keeps to the minimum
  // size (xdotool, a script) grows back to it.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) || windowed_.w > 0;
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  const int minW = pictureUnitWidth(picture_.width()), minH = pictureUnitHeight(picture_.width());
  if (!full && ww > 0 && wh > 0 && (ww < minW || wh < minH))
    SDL_SetWindowSize(window_, std::max(ww, minW), std::max(wh, minH));
  // The surface is the window's size now (asked for again on every draw: a change of size
  // makes SDL give a new one).
  SDL_Surface* dst = SDL_GetWindowSurface(window_);
  if (!dst || dst->w <= 0 || dst->h <= 0) return;
  const std::uint32_t* from = picture_.pixels();
  const int fromW = picture_.width(), fromH = picture_.height();
  if (SDL_MUSTLOCK(dst)) SDL_LockSurface(dst);
  const Uint32 format = dst->format->format;
  if ((format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) && dst->pitch % 4 == 0) {
    scalePicture(from, fromW, fromH, static_cast<std::uint32_t*>(dst->pixels), dst->w, dst->h, dst->pitch / 4);
  } else {
    canvas_.resize(static_cast<std::size_t>(dst->w) * static_cast<std::size_t>(dst->h));
    scalePicture(from, fromW, fromH, canvas_.data(), dst->w, dst->h, dst->w);
    SDL_ConvertPixels(dst->w, dst->h, SDL_PIXELFORMAT_ARGB8888, canvas_.data(), dst->w * 4, format, dst->pixels,
                      dst->pitch);
  }
  if (SDL_MUSTLOCK(dst)) SDL_UnlockSurface(dst);
  SDL_UpdateWindowSurface(window_);
}

void WindowHost::toggleFullScreen() {
  if (windowed_.w > 0) {  // full screen made by the host: the window's own place and size back
    const Place r = windowed_;
    windowed_ = {0, 0, 0, 0};
    SDL_SetWindowSize(window_, r.w, r.h);
    SDL_SetWindowPosition(window_, r.x, r.y);
  } else if (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) {
    SDL_SetWindowFullscreen(window_, 0);
  } else if (xDisplay_ && !windowManagerRuns(static_cast<Display*>(xDisplay_))) {
    // Nobody would act on the request for full screen: the window covers its display itself.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &screen) != 0) return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    SDL_RaiseWindow(window_);
  } else {
    SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
}

void WindowHost::present(Machine& m) {
  const bool drawn = window_ && (m.graphicsActive() || textScreen_) && picture_.update(m, m.graphicsActive());
  if (drawn) draw();
  const std::int64_t now = monotonic_us();
  if (drawn || now - presentedAt_us_ >= audio::Speaker::kLead_ms * 1000) presentedAt_us_ = now;
  if (drawn && pictureLog_) logPicture(m);
}

void WindowHost::logPicture(const Machine& m) {
  std::string line = std::to_string(presentedAt_us_);
  if (m.graphicsActive()) {
    line += " G ";
    for (const std::uint8_t v : m.pixels()) line += static_cast<char>('0' + (v & 3));
  } else {
    line += " T ";
    static constexpr char kHex[] = "0123456789abcdef";
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col)
        for (const std::uint8_t b : {m.charAt(col, row), m.attrAt(col, row)}) {
          line += kHex[b >> 4];
          line += kHex[b & 15];
        }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), pictureLog_);
  std::fflush(pictureLog_);
}

bool WindowHost::handle(Machine& m, const SDL_Event& e) {
  // A window destroyed by another program is closed as well.
  const bool destroyed = (e.type == SDL_SYSWMEVENT && e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
                          e.syswm.msg->msg.x11.event.type == DestroyNotify &&
                          e.syswm.msg->msg.x11.event.xdestroywindow.window == g_watchedXWindow.load()) ||
                         (window_ && g_watchedXWindowGone.load());
  if (destroyed || e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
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
        toggleFullScreen();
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
      // Taken only after the program's end, then run by the program; of several files dropped
      // together, the first.
      if (ended_ && !dropped_ && e.drop.file) dropped_ = e.drop.file;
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
  SDL_Event e;
  for (int due_ms = speaker_.idle(); !closing_ && !dropped_; due_ms = speaker_.idle())
    if (nextEvent(e, due_ms < 0 ? -1 : std::int64_t{due_ms} * 1000) && handle(m, e)) break;
  presentedAt_us_ = monotonic_us();  // a person's key starts the timeline anew
  if (!dropped_) return pollKeys(m);
  // The other files of the same drop, queued behind the first, go.
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_DROPFILE, SDL_DROPCOMPLETE) == 1) SDL_free(e.drop.file);
  keys_.take();
  return Report::open(*dropped_);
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
  presentedAt_us_ = end_us;  // the picture and the sound go on from the moment the delay was meant to end
  handOver(m);
  return closing_ ? Report::close() : Report::ok();
}

void WindowHost::startAgain() {
  dropped_.reset();
  ended_ = false;
  textScreen_ = false;
  closing_ = false;
  keys_.take();
}

}  // namespace pc::sdl
