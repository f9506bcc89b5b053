// GLYPHRON in a real window: builds the machine with the window host and runs the program.
#include "game/game.h"
#include "platform/hostutil.h"
#include "platform/sdl/window_host.h"

int main(int argc, char** argv) {
  pc::sdl::WindowHost host;
  pc::Machine machine(host);
  machine.setCommandLine({argv + 1, argv + argc});
  machine.setHeapFree(pc::systemFreeMemory());
  return pc::exitStatus(game::runGlyphron(machine));
}
