// libFuzzer target: the card package reader over arbitrary bytes (zip, zstd, SQLite from memory,
// the note types' JSON and protobuf).
#include <cstdint>
#include <span>

#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkWords(exam::readers::readPackage(std::span<const std::uint8_t>(data, size)));
  return 0;
}
