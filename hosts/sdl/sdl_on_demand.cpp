// SDL's functions that the window host and the loudspeaker call, for a program that must start
// without loading SDL (LEXIDRIL, which mostly runs in a terminal): each one calls into the SDL
// library loaded on its first use, so a run that never opens a window nor sounds a tone never
// loads SDL and the fifty libraries it brings along. Without the library the calls fail as SDL's
// own fail (no video, no sound), and the environment is read and set directly. A program linked
// with SDL itself does not use this file.
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>

namespace {

void* library() {
  static void* lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_GLOBAL);  // bound as used, as when linked
  return lib;
}

template <typename F>
F loaded(F, const char* name) {
  void* lib = library();
  return lib ? reinterpret_cast<F>(dlsym(lib, name)) : nullptr;
}

}  // namespace

// Each call: the library's function, or failure (a null, zero or false result) without it.
#define LG_SDL_CALL(ret, name, params, args, failed)      \
  extern "C" ret SDLCALL name params {                    \
    static const auto f = loaded(&name, #name);           \
    if (!f) return failed;                                \
    return f args;                                        \
  }

LG_SDL_CALL(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
LG_SDL_CALL(void, SDL_QuitSubSystem, (Uint32 flags), (flags), void())
LG_SDL_CALL(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
LG_SDL_CALL(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
LG_SDL_CALL(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
            (title, x, y, w, h, flags), nullptr)
LG_SDL_CALL(void, SDL_DestroyWindow, (SDL_Window * window), (window), void())
LG_SDL_CALL(SDL_bool, SDL_GetWindowWMInfo, (SDL_Window * window, SDL_SysWMinfo* info), (window, info), SDL_FALSE)
LG_SDL_CALL(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
LG_SDL_CALL(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
LG_SDL_CALL(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window * window), (window), nullptr)
LG_SDL_CALL(int, SDL_UpdateWindowSurface, (SDL_Window * window), (window), -1)
LG_SDL_CALL(void, SDL_PumpEvents, (void), (), void())
LG_SDL_CALL(int, SDL_PeepEvents, (SDL_Event * events, int numevents, SDL_eventaction action, Uint32 minType, Uint32 maxType),
            (events, numevents, action, minType, maxType), -1)
LG_SDL_CALL(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)
LG_SDL_CALL(Uint8, SDL_EventState, (Uint32 type, int state), (type, state), 0)
LG_SDL_CALL(void, SDL_SetEventFilter, (SDL_EventFilter filter, void* userdata), (filter, userdata), void())
LG_SDL_CALL(void, SDL_StartTextInput, (void), (), void())
LG_SDL_CALL(void, SDL_StopTextInput, (void), (), void())
LG_SDL_CALL(void, SDL_free, (void* mem), (mem), std::free(mem))
LG_SDL_CALL(char*, SDL_getenv, (const char* name), (name), std::getenv(name))
LG_SDL_CALL(int, SDL_setenv, (const char* name, const char* value, int overwrite), (name, value, overwrite),
            ::setenv(name, value, overwrite))
LG_SDL_CALL(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)
LG_SDL_CALL(int, SDL_GetDisplayBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)
LG_SDL_CALL(int, SDL_GetWindowDisplayIndex, (SDL_Window * window), (window), -1)
LG_SDL_CALL(void, SDL_SetWindowMinimumSize, (SDL_Window * window, int w, int h), (window, w, h), void())
LG_SDL_CALL(int, SDL_GetWindowBordersSize, (SDL_Window * window, int* top, int* left, int* bottom, int* right),
            (window, top, left, bottom, right), -1)
LG_SDL_CALL(void, SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h), void())
LG_SDL_CALL(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), void())
LG_SDL_CALL(void, SDL_SetWindowPosition, (SDL_Window * window, int x, int y), (window, x, y), void())
LG_SDL_CALL(void, SDL_GetWindowPosition, (SDL_Window * window, int* x, int* y), (window, x, y), void())
LG_SDL_CALL(void, SDL_RaiseWindow, (SDL_Window * window), (window), void())
LG_SDL_CALL(int, SDL_LockSurface, (SDL_Surface * surface), (surface), -1)
LG_SDL_CALL(void, SDL_UnlockSurface, (SDL_Surface * surface), (surface), void())
LG_SDL_CALL(int, SDL_ConvertPixels,
            (int width, int height, Uint32 src_format, const void* src, int src_pitch, Uint32 dst_format, void* dst,
             int dst_pitch),
            (width, height, src_format, src, src_pitch, dst_format, dst, dst_pitch), -1)
LG_SDL_CALL(void*, SDL_LoadObject, (const char* sofile), (sofile), nullptr)
LG_SDL_CALL(void*, SDL_LoadFunction, (void* handle, const char* name), (handle, name), nullptr)
LG_SDL_CALL(void, SDL_UnloadObject, (void* handle), (handle), void())
LG_SDL_CALL(SDL_AudioDeviceID, SDL_OpenAudioDevice,
            (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
             int allowed_changes),
            (device, iscapture, desired, obtained, allowed_changes), 0)
LG_SDL_CALL(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), void())
LG_SDL_CALL(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), void())
LG_SDL_CALL(void, SDL_LockAudioDevice, (SDL_AudioDeviceID dev), (dev), void())
LG_SDL_CALL(void, SDL_UnlockAudioDevice, (SDL_AudioDeviceID dev), (dev), void())
LG_SDL_CALL(void, SDL_Delay, (Uint32 ms), (ms), void())
