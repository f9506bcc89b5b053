// The scripted host: keys from a script, a virtual clock.
#include "platform/testing/scripted_host.h"

#include <utility>

namespace pc {

// Plays a queue of items in order: the builder methods append at the back, and waitForKey and
// sleep consume from the front. An item's code tells its kind: 0 or more is a key, -1 a check, -2
// a report. Time is just a counter that sleep advances. Whatever stays in the queue is what
// leftOver describes.
ScriptedHost& ScriptedHost::type(std::string_view cp437) {
  for (unsigned char c : cp437) script_.push_back({c, nullptr, {}});
  return *this;
}

ScriptedHost& ScriptedHost::press(int code) {
  // The mask keeps a key within 0..255, so it can't be mistaken for the -1 and -2 markers.
  script_.push_back({code & 0xFF, nullptr, {}});
  return *this;
}

ScriptedHost& ScriptedHost::ext(int scan) {
  press(0);
  return press(scan);
}

ScriptedHost& ScriptedHost::check(std::function<void(Machine&)> f) {
  if (ended_) ++lateChecks_;
  script_.push_back({-1, std::move(f), {}});
  return *this;
}

ScriptedHost& ScriptedHost::report(Report r) {
  script_.push_back({-2, nullptr, r});
  return *this;
}

std::size_t ScriptedHost::keysLeft() const {
  std::size_t n = 0;
  for (const auto& item : script_) n += item.code >= 0;
  return n;
}

std::size_t ScriptedHost::checksLeft() const {
  std::size_t n = 0;
  for (const auto& item : script_) n += item.code == -1;
  return n;
}

std::size_t ScriptedHost::reportsLeft() const { return script_.size() - keysLeft() - checksLeft(); }

std::string ScriptedHost::leftOver() const {
  std::string s;
  auto add = [&](std::size_t n, const char* what) {
    if (n) s += (s.empty() ? "" : ", ") + std::to_string(n) + what;
  };
  add(keysLeft(), " unread key code(s)");
  if (keysLeft()) {  // the first few, to see where the program stopped
    std::size_t shown = 0;
    s += " (";
    // shown++ runs only for key items, so the first key sees shown at 1 and gets no space before
    // it.
    for (const auto& item : script_)
      if (item.code >= 0 && shown++ < 8) s += (shown > 1 ? " " : "") + std::to_string(item.code);
    s += keysLeft() > 8 ? " ...)" : ")";
  }
  // Late checks sit in the queue too, so they are subtracted here and listed separately: 3 checks
  // left with 1 late gives 2 unrun and 1 added after the end.
  add(checksLeft() - static_cast<std::size_t>(lateChecks_), " unrun check(s)");
  add(static_cast<std::size_t>(lateChecks_), " check(s) added after the end");
  add(reportsLeft(), " unmade report(s)");
  return s;
}

Report ScriptedHost::waitForKey(Machine& m) {
  if (onKeyWait) onKeyWait(m);
  while (!script_.empty() && script_.front().code == -1) {
    // The check is moved out and its item popped before it runs, so it may itself add to the
    // script.
    auto f = std::move(script_.front().check);
    script_.pop_front();
    f(m);
  }
  if (script_.empty()) throw ScriptExhausted();
  if (script_.front().code == -2) {
    const Report r = script_.front().report;
    script_.pop_front();
    return r;
  }
  // An extended key arrives as its two codes together.
  const int k = script_.front().code;
  script_.pop_front();
  m.pushKey(k);
  // A 0 followed by a check or a report is delivered alone; only a key code directly behind it
  // completes the pair.
  if (k == 0 && !script_.empty() && script_.front().code >= 0) {
    m.pushKey(script_.front().code);
    script_.pop_front();
  }
  return Report::ok();
}

Report ScriptedHost::sleep(Machine& m, std::int64_t delay_ms) {
  if (onDelay) onDelay(m, delay_ms);
  // Only a report at the very front cuts a delay short. With a key or check ahead of it, it stays
  // queued.
  if (!script_.empty() && script_.front().code == -2) {
    // The report comes halfway through the delay.
    const Report r = script_.front().report;
    script_.pop_front();
    clock_ms_ += delay_ms / 2;
    return r;
  }
  clock_ms_ += delay_ms;
  return Report::ok();
}

}  // namespace pc
