// GLYPHRON in a real window: builds the machine with the window host and runs the program.
#include <cstdlib>

#include "game/game.h"
#include "hosts/hostutil.h"
#include "hosts/sdl/window_host.h"

int main(int argc, char** argv) {
  pc::sdl::WindowHost host(pc::sdl::TestLogs::fromEnvironment());  // test hooks: see the window host
  pc::Machine machine(host);
  machine.setCommandLine({argv + 1, argv + argc});
  machine.setHeapFree(pc::systemFreeMemory());
  return host.exitStatus(game::runGlyphron(machine));
}
