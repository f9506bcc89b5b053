// The scripted host: keys from a script, a virtual clock.
#include "platform/scripted_host.h"

namespace pc {

ScriptedHost& ScriptedHost::type(std::string_view cp437) {
  for (unsigned char c : cp437) script_.push_back(c);
  return *this;
}

ScriptedHost& ScriptedHost::press(int code) {
  script_.push_back(code & 0xFF);
  return *this;
}

ScriptedHost& ScriptedHost::ext(int scan) {
  script_.push_back(0);
  script_.push_back(scan & 0xFF);
  return *this;
}

void ScriptedHost::waitForKey(Machine& m) {
  if (onKeyWait) onKeyWait(m);
  if (script_.empty()) throw ScriptExhausted();
  // An extended key arrives as its two codes together.
  int k = script_.front();
  script_.pop_front();
  m.pushKey(k);
  if (k == 0 && !script_.empty()) {
    m.pushKey(script_.front());
    script_.pop_front();
  }
}

void ScriptedHost::sleep(Machine& m, std::int64_t delay_ms) {
  if (onDelay) onDelay(m, delay_ms);
  clock_ms_ += delay_ms;
}

}  // namespace pc
