// The page's build has no zip, SQLite or XML library: card packages and KVTML are refused with a
// message there, and every other file reads as everywhere.
#include "exam/readers/readers.h"

namespace exam::readers {

Words readKvtml(std::span<const std::uint8_t>) {
  Words w;
  w.error = "is a KVTML document, which this page cannot read yet (the terminal and window programs can)";
  return w;
}

Words readPackage(std::span<const std::uint8_t>, std::size_t) {
  Words w;
  w.error = "is a card package, which this page cannot read yet (the terminal and window programs can)";
  return w;
}

}  // namespace exam::readers
