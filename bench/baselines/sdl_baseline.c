/* Baseline for the window figures: a minimal SDL2 program that opens a window and presents a
   320x200 four-colour picture scaled to it through the window surface; Esc or closing ends it. */
#include <SDL.h>

int main(int argc, char** argv) {
  (void)argc, (void)argv;
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* w = SDL_CreateWindow("BASELINE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 960, 720,
                                   SDL_WINDOW_RESIZABLE);
  if (!w) return 1;
  static Uint32 pixels[320 * 200];
  const Uint32 palette[4] = {0xFF0000AA, 0xFF55FFFF, 0xFFFF55FF, 0xFFFFFFFF};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * 320 + x] = palette[(x / 40 + y / 50) % 4 == 3 ? 3 : 0];
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(pixels, 320, 200, 32, 320 * 4, SDL_PIXELFORMAT_ARGB8888);
  for (int running = 1; running;) {
    SDL_Surface* dst = SDL_GetWindowSurface(w);
    SDL_BlitScaled(src, NULL, dst, NULL);
    SDL_UpdateWindowSurface(w);
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) break;
    if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) running = 0;
  }
  SDL_FreeSurface(src);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
