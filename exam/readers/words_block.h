// How a readers' module hands a reader's Words to LEXIDRIL: one block of 32-bit words. The page's
// readers module (hosts/web/readers_main.cpp) gives it to LEXIDRIL's module (web_read.cpp), the
// page copying it from one module's memory to the other's; natively the readers' shared object
// (exam/module) gives it to the program that loaded it. The characters go as they are, so the
// lines are the readers' own, character for character: the block's size in bytes, the cloze notes
// skipped, the error's length in bytes and its bytes (padded to whole words), the number of lines,
// then each line's length and characters.
#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "exam/readers/readers.h"

namespace exam::readers {

inline std::vector<std::uint32_t> packWords(const Words& w) {
  std::vector<std::uint32_t> out{0, static_cast<std::uint32_t>(w.clozeSkipped), static_cast<std::uint32_t>(w.error.size())};
  const std::size_t at = out.size();
  out.resize(at + (w.error.size() + 3) / 4);
  if (!w.error.empty()) std::memcpy(out.data() + at, w.error.data(), w.error.size());
  out.push_back(static_cast<std::uint32_t>(w.lines.size()));
  for (const auto& line : w.lines) {
    out.push_back(static_cast<std::uint32_t>(line.size()));
    out.insert(out.end(), line.begin(), line.end());
  }
  out[0] = static_cast<std::uint32_t>(out.size() * 4);
  return out;
}

// The Words of a block; nullopt when the block does not hold them whole.
inline std::optional<Words> unpackWords(const std::uint32_t* block, std::size_t bytes) {
  const std::size_t n = bytes / 4;
  if (n < 4 || block[0] != bytes) return std::nullopt;
  Words w;
  w.clozeSkipped = static_cast<int>(block[1]);
  const std::size_t errorBytes = block[2];
  std::size_t at = 3 + (errorBytes + 3) / 4;
  if (at >= n) return std::nullopt;
  w.error.assign(reinterpret_cast<const char*>(block + 3), errorBytes);
  std::size_t lines = block[at++];
  if (lines > n - at) return std::nullopt;
  w.lines.reserve(lines);
  while (lines--) {
    if (at >= n || block[at] > n - at - 1) return std::nullopt;
    const std::size_t len = block[at++];
    w.lines.emplace_back(reinterpret_cast<const char32_t*>(block + at), len);
    at += len;
  }
  if (at != n) return std::nullopt;
  return w;
}

}  // namespace exam::readers
