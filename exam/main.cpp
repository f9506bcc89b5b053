// LEXIDRIL on a real terminal, or in a window of its own when it has no terminal (started from a
// desktop menu, a file manager or a launcher) and a display is there: builds the machine with the
// host and runs the program.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "hosts/hostutil.h"
#include "hosts/sdl/window_host.h"
#include "hosts/term/terminal_host.h"

namespace {

// A terminal on the standard input, or one to open (the process's controlling terminal).
bool haveTerminal() {
  if (::isatty(STDIN_FILENO)) return true;
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// A display is named (the window host then checks that it can be used): without one, the
// window's library is not even loaded.
bool displayNamed() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

// The program in its window. After it has ended, the text it wrote shows in the window; a
// vocabulary dropped on it then starts the program again on that file, with the same switches.
int inWindow(pc::sdl::WindowHost& window, std::vector<std::string> args) {
  for (;;) {
    pc::Machine machine(window);
    machine.setCommandLine(args);
    machine.setHeapFree(pc::systemFreeMemory());
    machine.dataHome = pc::userDataHome();
    const int code = exam::runLexidril(machine);
    std::optional<std::string> dropped = machine.showTextLeft();
    if (!dropped) return window.exitStatus(code);
    args = exam::argumentsWithFile(args, *dropped);
    window.startAgain();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!haveTerminal() && displayNamed()) {
    pc::sdl::WindowHost window(pc::sdl::TestLogs::fromEnvironment(), {"LEXIDRIL", "org.lexiglyph.lexidril", true});
    if (window.detectAdapter() != pc::kNoGraphics) return inWindow(window, {argv + 1, argv + argc});
  }
  pc::term::TerminalHost host;
  pc::Machine machine(host);
  machine.setCommandLine({argv + 1, argv + argc});
  machine.setHeapFree(pc::systemFreeMemory());
  machine.dataHome = pc::userDataHome();
  return host.exitStatus(exam::runLexidril(machine));
}
