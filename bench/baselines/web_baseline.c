/* The smallest emscripten page that shows a 320x200 picture: the baseline of the page's start
 * time (bench/web_bench.py). It fills a picture in the four colours of the game and draws it into
 * a canvas once, noting when (window.lgFirstFrame_ms, as the page does). */
#include <emscripten.h>
#include <stdint.h>

static uint32_t frame[320 * 200];

EM_JS(void, draw, (const uint32_t* rgba, int w, int h), {
  const c = document.getElementById("canvas");
  c.width = w;
  c.height = h;
  c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), 0, 0);
  window.lgFirstFrame_ms = performance.now();
})

int main(void) {
  static const uint32_t colours[4] = {0xFFAA0000u, 0xFFFFFF55u, 0xFFFF55FFu, 0xFFFFFFFFu}; /* RGBA bytes */
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) frame[y * 320 + x] = colours[((x >> 3) + (y >> 3)) & 3];
  draw(frame, 320, 200);
  return 0;
}
