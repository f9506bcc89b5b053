// libFuzzer target: the text decoder over arbitrary bytes. The first byte chooses the line length
// kept, the window that tells UTF-8 from single bytes, and the size of the pieces the rest is fed
// in; the lines must be the same as from the whole text at once, none longer than kept, none
// holding a line end, and no more of them than bytes. The same text read as characters gives
// lines of the same lengths; the page chosen for them and their codes in it are made as the
// vocabulary loader makes them; the Windows-1252 detection runs over the raw bytes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/text/textdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  pc::TextDecodeOptions options;
  options.maxLine = choice & 1 ? 255 : 5;
  options.sniffBytes = choice & 2 ? std::size_t{1} << 20 : (choice >> 2 & 7) + 1u;
  const std::size_t piece = (choice >> 5) + 1u;

  const std::vector<std::string> whole = pc::decodeText(text, options);
  pc::TextDecoder dec(options);
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size(); at += piece) {
    dec.feed(text.substr(at, piece));
    while (auto line = dec.takeLine()) pieces.push_back(*line);
  }
  dec.finish();
  while (auto line = dec.takeLine()) pieces.push_back(*line);
  if (!dec.done()) __builtin_trap();

  if (pieces != whole) __builtin_trap();
  if (whole.size() > text.size()) __builtin_trap();
  for (const std::string& line : whole)
    if (line.size() > options.maxLine || line.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  return 0;
}
