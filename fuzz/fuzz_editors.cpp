// libFuzzer target: the exam's line editor and the game's graphics line input over arbitrary key
// sequences. The text must stay within its room and the cursor within the row.
#include <cstdint>
#include <string>

#include "exam/exam.h"
#include "game/game.h"
#include "platform/testing/scripted_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string keys(reinterpret_cast<const char*>(data), size);
  {
    pc::ScriptedHost host;
    pc::Machine m(host);
    exam::ExamRun run(m);
    host.type(keys).enter();
    std::string answer;
    bool aborted = false;
    try {
      textwin::EDITWIN(run, run.win, 5, "Translate: ", "recall text", answer, aborted);
    } catch (const pc::ScriptExhausted&) {
    }
    if (answer.size() > 46 || m.whereX() > 58) __builtin_trap();
  }
  {
    pc::ScriptedHost host;
    pc::Machine m(host);
    game::GameRun g(m);
    m.initGraph();
    host.type(keys).enter();
    std::string answer;
    bool aborted = false;
    try {
      pc::runProgram(m, [&](pc::Machine&) {
        game::GREADLN(g, 5, 0, "Give ascii codes: ", answer, aborted);
        return 0;
      });
    } catch (const pc::ScriptExhausted&) {
    }
    if (answer.size() > 20) __builtin_trap();
  }
  return 0;
}
