// libFuzzer target: the KVTML reader over arbitrary bytes (the XML parser, the Latin-1 retry, the
// refusals).
#include <cstdint>
#include <span>

#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkWords(exam::readers::readKvtml(std::span<const std::uint8_t>(data, size)));
  return 0;
}
