// GLYPHRON in a browser page: the page calls lgRun with the command line; each run builds a
// fresh machine with the run's web host.
#include <emscripten.h>

#include "game/game.h"
#include "hosts/web/web_host.h"

extern "C" EMSCRIPTEN_KEEPALIVE int lgRun(pc::web::PageRun* run, const char* commandLine) {
  return run->host.run(game::runGlyphron, commandLine, nullptr);
}
