// The page's module of LEXIDRIL's readers (hosts/web/readers.cmake): the page hands it a file
// that LEXIDRIL's module found to be another program's vocabulary, and hands the Words back.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "exam/readers/readers.h"
#include "exam/readers/words_block.h"

extern "C" {

// Reads `size` bytes at `bytes` (which it frees) as the format `format` (exam::readers::Format),
// the file named `name` (UTF-8, NUL-ended; the extension is a hint). Returns the Words as a
// block (exam/readers/words_block.h); 0 when there is no memory for it. A reader may stop after
// `pairsWanted` pairs. The page drops the module's instance after each reading, and its memory with it.
EMSCRIPTEN_KEEPALIVE std::uint32_t* lgReadForeign(int format, std::uint8_t* bytes, std::size_t size, const char* name,
                                                  std::size_t pairsWanted) {
  std::vector<std::uint32_t> block;
  {
    exam::readers::Words w =
        exam::readers::read(static_cast<exam::readers::Format>(format), std::span<const std::uint8_t>(bytes, size), name,
                            pairsWanted);
    std::free(bytes);
    block = exam::readers::packWords(w);
  }
  auto* out = static_cast<std::uint32_t*>(std::malloc(block.size() * 4));
  if (out) std::memcpy(out, block.data(), block.size() * 4);
  return out;
}

}  // extern "C"
