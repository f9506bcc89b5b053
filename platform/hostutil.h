// Small operating-system helpers the real hosts and the programs' main functions share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Writes all of s to fd; a closed pipe or terminal drops the rest quietly.
void writeAll(int fd, std::string_view s);
std::int64_t monotonic_ms();
std::uint32_t secondsSinceMidnight();
// Memory the system can give the program now, in bytes (the heap's largest free block).
std::int64_t systemFreeMemory();
std::string workingDirectory();
// Command-line arguments after the program name, UTF-8 to CP437.
std::vector<std::string> cp437Args(int argc, char** argv);

}  // namespace pc
