// The host for tests and tools: keys come from a script, time is virtual (a delay takes no real
// time but moves the clock), sounds are only recorded by the machine, and a hook sees the machine
// at every wait. A program that waits for a key the script does not have fails at once; one that
// ends with keys, checks or reports of the script left, or a check added after its end, is
// reported by leftOver(). A script may also report a close, a hang-up or a failure at the next
// wait (see Host::waitForKey).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace pc {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the program waits for a key the script does not have") {}
};

class ScriptedHost : public Host {
 public:
  // Script building: text (CP437 bytes), single codes, extended keys (0 + scan).
  ScriptedHost& type(std::string_view cp437);
  ScriptedHost& press(int code);
  ScriptedHost& ext(int scan);
  ScriptedHost& enter() { return press(key::kEnter); }
  // A check run when the program next waits for a key at this point of the script, before it
  // gets the keys that follow.
  ScriptedHost& check(std::function<void(Machine&)> f);
  // The next wait at this point of the script, for a key or a delay, reports r instead.
  ScriptedHost& report(Report r);
  std::size_t keysLeft() const;
  std::size_t checksLeft() const;
  std::size_t reportsLeft() const;

  // Marks the end of the program. What a script holds after it is never read or run: leftOver()
  // describes it, and checks added after the end ("" when the script was used up exactly).
  void end() { ended_ = true; }
  std::string leftOver() const;

  // Called with the machine at every wait for a key (before the key is taken).
  std::function<void(Machine&)> onKeyWait;
  // Called at every delay, before the clock moves.
  std::function<void(Machine&, std::int64_t)> onDelay;

  int adapter = kAdapterCga;
  bool displayOpens = true;
  std::uint64_t timeOfDay = 12 * 3600 * 1000000000ULL;  // nanoseconds since midnight
  CivilDate date{2026, 3, 14};  // today, on the user's calendar

  // The text the machine handed over, as a host shows it: codes, each bell() call as "<BEL>".
  std::string shownConsole, shownStdout;

  void present(Machine&) override {}
  Report waitForKey(Machine& m) override;
  Report pollKeys(Machine&) override { return Report::ok(); }
  Report sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override { return clock_ms_; }
  std::uint64_t timeOfDay_ns() override { return timeOfDay; }
  CivilDate localDate() override { return date; }
  void tone(int) override {}
  void text(Stream to, std::string_view codes, const CodePage&) override {
    (to == Stream::kConsole ? shownConsole : shownStdout).append(codes);
  }
  void bell(Stream to) override { (to == Stream::kConsole ? shownConsole : shownStdout) += "<BEL>"; }
  int detectAdapter() override { return adapter; }
  bool openGraphics() override { return displayOpens; }

 private:
  struct Item {
    int code;  // -1: a check, -2: a report
    std::function<void(Machine&)> check;
    Report report;
  };
  std::deque<Item> script_;
  std::int64_t clock_ms_ = 0;
  bool ended_ = false;
  int lateChecks_ = 0;  // checks added after the end
};

}  // namespace pc
