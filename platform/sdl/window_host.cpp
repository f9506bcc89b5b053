// The SDL2 window host: picture, keys, text input, sound.
#include "platform/sdl/window_host.h"

#include <SDL.h>
#include <unistd.h>

#include <string>

#include "platform/cp437.h"
#include "platform/sdl/keymap.h"
#include "platform/machine.h"
#include "platform/pixels.h"

namespace pc::sdl {

WindowHost::WindowHost() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface is drawn by the CPU (XShm on X11); an accelerated texture behind it
  // would load the GL stack for a 320x200 picture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

WindowHost::~WindowHost() {
  closeGraphics();
  if (videoUp_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowHost::bell() {
  if (window_)
    speaker_.bell();
  else
    writeAll(STDERR_FILENO, "\a");
}

void WindowHost::consoleText(std::string_view cp437) {
  if (!window_) writeAll(STDERR_FILENO, cp437ToUtf8(cp437));
}

void WindowHost::stdoutText(std::string_view cp437) { writeAll(STDOUT_FILENO, cp437ToUtf8(cp437)); }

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

bool WindowHost::openGraphics() {
  if (window_) return true;
  if (detectAdapter() < 0) return false;
  window_ = SDL_CreateWindow("GLYPHRON", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                             SDL_WINDOW_RESIZABLE);
  if (!window_) return false;
  SDL_StartTextInput();
  frame_.assign(kGfxWidth * kGfxHeight, 0);
  return true;
}

void WindowHost::closeGraphics() {
  if (!window_) return;
  speaker_.tone(0);
  speaker_.idle();
  SDL_StopTextInput();
  SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void WindowHost::draw() {
  if (!window_) return;
  SDL_Surface* dst = SDL_GetWindowSurface(window_);
  if (!dst) return;
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(frame_.data(), kGfxWidth, kGfxHeight, 32,
                                                        kGfxWidth * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(dst, nullptr, SDL_MapRGB(dst->format, 0, 0, 0));
  Rect r = letterbox(dst->w, dst->h);
  SDL_Rect to{r.x, r.y, r.w, r.h};
  SDL_BlitScaled(src, nullptr, dst, &to);  // nearest neighbour: crisp pixels
  SDL_FreeSurface(src);
  SDL_UpdateWindowSurface(window_);
}

void WindowHost::present(Machine& m) {
  if (!window_ || !m.graphicsActive()) return;
  graphicsFrame(m, frame_.data());
  draw();
}

bool WindowHost::handle(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      // Closing the window ends the program as Esc at the end-of-game prompt does.
      m.restoreCrtMode();
      m.closeGraph();
      throw Halt{0};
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
      std::vector<int> codes;
      if (!keyCodes(k.sym, (k.mod & KMOD_CTRL) != 0, codes)) return false;  // a character: it comes as text input
      for (int c : codes) m.pushKey(c);
      return true;
    }
    case SDL_TEXTINPUT: {
      bool queued = false;
      const std::string cp = utf8ToCp437(e.text.text);
      // utf8ToCp437 marks characters without a CP437 form with '?'; tell them from a typed '?'.
      std::size_t i = 0;
      Utf8Decoder dec;
      for (const char* p = e.text.text; *p; ++p) {
        char32_t ch;
        if (dec.feed(static_cast<std::uint8_t>(*p), ch) != Utf8Decoder::Result::kChar) continue;
        if (isCombiningMark(ch)) continue;
        if (unicodeToCp437(ch) < 0)
          speaker_.bell();
        else if (i < cp.size())
          m.pushKey(static_cast<unsigned char>(cp[i])), queued = true;
        ++i;
      }
      return queued;
    }
    default:
      return false;
  }
}

void WindowHost::waitForKey(Machine& m) {
  speaker_.idle();
  SDL_Event e;
  for (;;) {
    if (!SDL_WaitEvent(&e)) continue;
    if (handle(m, e)) break;
  }
  pollKeys(m);
}

void WindowHost::pollKeys(Machine& m) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(m, e);
}

void WindowHost::sleep(Machine& m, std::int64_t delay_ms) {
  const std::int64_t until = now_ms() + delay_ms;
  for (std::int64_t left = delay_ms; left > 0; left = until - now_ms()) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(left))) handle(m, e);
  }
}

}  // namespace pc::sdl
