// GLYPHRON in a real window: builds the machine with the window host and runs the program.
#include <cstdlib>

#include "game/game.h"
#include "platform/hostutil.h"
#include "platform/sdl/window_host.h"

int main(int argc, char** argv) {
  pc::sdl::WindowHost host(std::getenv("LG_TONE_LOG"));  // a test hook: see the window host
  pc::Machine machine(host);
  machine.args = pc::cp437Args(argc, argv);
  machine.currentDirectory = pc::workingDirectory();
  machine.setHeapFree(pc::systemFreeMemory());
  return game::runGlyphron(machine);
}
