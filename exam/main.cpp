// LEXIDRIL on a real terminal: builds the machine with the terminal host and runs the program.
#include "exam/exam.h"
#include "platform/hostutil.h"
#include "platform/term/terminal_host.h"

int main(int argc, char** argv) {
  pc::term::TerminalHost host;
  pc::Machine machine(host);
  machine.setCommandLine({argv + 1, argv + argc});
  machine.setHeapFree(pc::systemFreeMemory());
  return pc::exitStatus(exam::runLexidril(machine));
}
