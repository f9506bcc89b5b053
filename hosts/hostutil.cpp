// Operating-system helpers for the real hosts.
#include "hosts/hostutil.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <ctime>

namespace pc {

namespace {

// Writes all of s; 0 when it was, else the errno of the failure (ENOSPC for a write of nothing),
// -1 for a write that would block.
int writeEverything(int fd, std::string_view s) {
  std::size_t off = 0;
  while (off < s.size()) {
    const ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -1;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    off += static_cast<std::size_t>(n);
  }
  return 0;
}

}  // namespace

bool writeAll(int fd, std::string_view s) { return writeEverything(fd, s) == 0; }

void StdStreams::write(int fd, std::string_view s) {
  const int err = writeEverything(fd, s);
  if (err <= 0 || failed_) return;
  failed_ = true;
  if (fd != STDOUT_FILENO) return;  // standard error itself failed: nowhere to say so
  std::string msg = program_invocation_short_name;
  msg += ": write error on standard output: ";
  msg += std::strerror(err);
  msg += "\n";
  writeEverything(STDERR_FILENO, msg);
}

std::int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint64_t nanosecondsSinceMidnight() {
  // The time of day in UTC: it only seeds the random generator, and reading the local time zone
  // would cost a file read at every start.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec % 86400) * 1000000000ULL + static_cast<std::uint64_t>(ts.tv_nsec);
}

std::int64_t systemFreeMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 64LL << 20;
  return static_cast<std::int64_t>(pages) * pageSize;
}


std::string userDataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share";
  return {};
}

}  // namespace pc
