// The readers of other programs' vocabularies in the page's LEXIDRIL: the program keeps only the
// detection; the readers themselves, with the libraries they need, are a module of their own
// (readers_main.cpp), which the page loads the first time a file needs one. The program waits
// for it as it waits for a key.
#include <emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "exam/readers/readers.h"
#include "exam/readers/words_block.h"

namespace {

// clang-format off
// The page reads the file with the readers' module: 0 and the Words' block
// (exam/readers/words_block.h, allocated here) at `block`; 1 when the module could not be loaded, 2 when it failed.
EM_ASYNC_JS(int, lgReadForeign, (int format, const std::uint8_t* bytes, std::size_t size, const char* name,
                                 std::size_t wanted, std::uint32_t** block), {
  const got = await Module.lg.readForeign(format, HEAPU8.slice(bytes, bytes + size), UTF8ToString(name), wanted);
  if (!got.block || got.block.length < 16) return got.loaded ? 2 : 1;
  const p = _malloc(got.block.length);
  if (!p) return 2;
  HEAPU8.set(got.block, p);
  HEAPU32[block >> 2] = p;
  return 0;
});
// clang-format on

}  // namespace

namespace exam::readers {

Words read(Format format, std::span<const std::uint8_t> bytes, std::string_view name, std::size_t pairsWanted) {
  Words w;
  if (format == Format::kVocabulary) return w;
  std::uint32_t* block = nullptr;
  const int status = lgReadForeign(static_cast<int>(format), bytes.data(), bytes.size(), std::string(name).c_str(),
                                   pairsWanted, &block);
  if (status == 0) {
    auto got = exam::readers::unpackWords(block, block[0]);
    std::free(block);
    if (got) return std::move(*got);
  }
  if (status == 1) {
    w.error = std::string(formatPhrase(format)) +
              ", and the page could not load its readers (check that the network works, then open it again)";
  } else {
    w.error = std::string(formatPhrase(format)) + " that the page's readers could not read (too large?)";
  }
  return w;
}

}  // namespace exam::readers
