// Small operating-system helpers the real hosts and the programs' main functions share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exitstatus.h"

namespace pc {

// Exit status of a program that could not write its standard output or standard error.
inline constexpr int kWriteErrorStatus = kExitWriteError;

// The program's standard output and standard error as a real host writes them. When a write to
// either fails, the rest of it is dropped, the failure is reported once on standard error (when
// that still works), and the program's exit status becomes kWriteErrorStatus (exitStatus). A
// write that would block is given up quietly.
class StdStreams {
 public:
  void toStdout(std::string_view s) { write(1, s); }
  void toStderr(std::string_view s) { write(2, s); }
  // The status the process ends with: the program's own code, or kWriteErrorStatus after a write
  // error on the standard output or standard error.
  int exitStatus(int code) const { return failed_ ? kWriteErrorStatus : code; }

 private:
  void write(int fd, std::string_view s);
  bool failed_ = false;
};

// Writes all of s to fd (a terminal), giving up quietly on a failure or a write that would block.
// Returns false when not everything was written.
bool writeAll(int fd, std::string_view s);
std::int64_t monotonic_ms();
// The time of day (UTC) in nanoseconds since midnight, as finely as the system clock counts.
std::uint64_t nanosecondsSinceMidnight();
// The user's folder for data kept between runs: $XDG_DATA_HOME when it is an absolute name,
// otherwise $HOME/.local/share; empty when neither is set.
std::string userDataHome();
// Memory the system can give the program now, in bytes (the heap's largest free block).
std::int64_t systemFreeMemory();

}  // namespace pc
