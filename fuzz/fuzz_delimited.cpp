// libFuzzer target: the delimited-text reader and the format detection over arbitrary bytes. The
// first byte chooses the name's extension (a hint to both).
#include <cstdint>
#include <span>

#include "fuzz_readers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const names[] = {"w.txt", "w.csv", "w.tsv", "w.voc", "w", "w.kvtml", "w.apkg", "w.TSV"};
  const char* name = names[data[0] & 7];
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  exam::readers::detect(bytes.first(std::min(bytes.size(), exam::readers::kDetectBytes)), name);
  checkWords(exam::readers::readDelimited(bytes, name));
  return 0;
}
