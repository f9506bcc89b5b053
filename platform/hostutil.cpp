// Operating-system helpers for the real hosts.
#include "platform/hostutil.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <ctime>

#include "platform/cp437.h"

namespace pc {

void writeAll(int fd, std::string_view s) {
  std::size_t off = 0;
  while (off < s.size()) {
    ssize_t n = ::write(fd, s.data() + off, s.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    off += static_cast<std::size_t>(n);
  }
}

std::int64_t monotonic_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t secondsSinceMidnight() {
  // The time of day in UTC: it only seeds the random generator, and reading the local time zone
  // would cost a file read at every start.
  return static_cast<std::uint32_t>(std::time(nullptr) % 86400);
}

std::int64_t systemFreeMemory() {
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 64LL << 20;
  return static_cast<std::int64_t>(pages) * pageSize;
}

std::string workingDirectory() {
  char buf[PATH_MAX];
  return utf8ToCp437(getcwd(buf, sizeof buf) ? buf : "/");
}

std::vector<std::string> cp437Args(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(utf8ToCp437(argv[i]));
  return args;
}

}  // namespace pc
