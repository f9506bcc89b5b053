// Small operating-system helpers the real hosts and the programs' main functions share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exitstatus.h"

namespace pc {

// Writes all of s to fd. When a write to the standard output or standard error fails, the rest
// is dropped, the failure is reported once on standard error (when that still works), and the
// program's exit status becomes kWriteErrorStatus (see exitStatus). A write that would block is
// given up quietly.
void writeAll(int fd, std::string_view s);
// Exit status of a program that could not write its standard output or standard error.
inline constexpr int kWriteErrorStatus = kExitWriteError;
// The status the process ends with: the program's own code, or kWriteErrorStatus after a write
// error on the standard output or standard error.
int exitStatus(int code);
std::int64_t monotonic_ms();
// The time of day (UTC) in nanoseconds since midnight, as finely as the system clock counts.
std::uint64_t nanosecondsSinceMidnight();
// Memory the system can give the program now, in bytes (the heap's largest free block).
std::int64_t systemFreeMemory();

}  // namespace pc
