// A text file's bytes as lines of the PC's code page, with no file in sight: the text may be in
// the PC's own single-byte code page (as written on the PC), UTF-8 or UTF-16, with or without a
// byte-order mark; lines end at CR LF, LF or CR; the text ends at the end-of-file mark or at the
// last byte. The decoder takes the bytes in pieces of any size and gives the same lines however
// the bytes are cut, so a reader can stop reading once it has the lines it wants.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/codepage.h"

namespace pc {

// The PC's end-of-file mark: the text ends at it, whatever follows.
inline constexpr std::uint8_t kEndOfFileMark = 26;

// How the bytes are read. kUndecided: no byte above 127 met yet (single-byte and UTF-8 read ASCII
// alike). kSingleByte: each byte is already a code of the PC's code page. kEightBit: each byte is
// a character of another 8-bit set (another PC code page, a Windows or ISO set), as other systems
// and older editors write text.
enum class TextEncoding { kUndecided, kSingleByte, kUtf8, kUtf16Le, kUtf16Be, kEightBit };

struct EightBitSetTable;

// The 8-bit set a text that is not UTF-8 reads best in (null: the PC's own code page 437), and
// whether the guess is sure (every reading that gives other characters reads clearly worse).
// Each reading of the bytes above 127 is weighed by the letters it makes, in the language whose
// letters they are most like (how often each letter occurs in that language's words), lines and
// blocks apart from words as drawings; another set wins only when it reads clearly better than
// code page 437, so in doubt the text stays the PC's own.
struct EightBitGuess {
  const EightBitSetTable* set = nullptr;
  bool sure = true;
};
EightBitGuess guessEightBitSet(std::span<const std::uint8_t> bytes);
// The name of a guess's set ("code page 852", "Windows-1250"; "code page 437" for null).
const char* eightBitSetName(const EightBitSetTable* set);

struct TextDecodeOptions {
  // Characters kept of a line; the rest of a longer line is passed over.
  std::size_t maxLine = 255;
  // Bytes looked at, from the first byte above 127, to tell UTF-8 from the single-byte sets:
  // UTF-8 when they are valid UTF-8 but for a few bad bytes, at most three for every valid
  // character of two bytes and eight for every one of three or four (a character cut only by the
  // end of this window is fine, one cut by the end of the text is a bad byte): valid sequences
  // are almost never chance in 8-bit text. Each bad byte then reads as "?". Text
  // that is not UTF-8 is in another 8-bit set when there are fewer than one valid multi-byte
  // character for every ten bad bytes and guessEightBitSet says so; otherwise the PC's code page.
  std::size_t sniffBytes = std::size_t{1} << 20;
  // The code page the lines are made of: the one place where a decoded Unicode character becomes
  // a code of the lines (a character the page lacks reads as "?").
  const CodePage* page = &CodePage::cp437();
  // Lines are kept as characters (takeUnicodeLine) instead of codes: page is not used, and in
  // the single-byte code page each character is the byte itself (a code of that page).
  bool unicodeLines = false;
};

class TextDecoder {
 public:
  // Bytes at the start looked at for a byte-order mark, or for UTF-16 without one: then the first
  // lines have a NUL in every second byte (the high byte of each Latin letter, blank and line end)
  // and none in the others.
  static constexpr std::size_t kHeadBytes = 512;

  explicit TextDecoder(TextDecodeOptions options = {});

  // Takes the next bytes of the text. Bytes after the end-of-file mark are passed over.
  void feed(std::span<const std::uint8_t> bytes);
  void feed(std::string_view bytes) {
    feed(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  // No more bytes follow: whatever is held is decoded, and a last line without a line end counts
  // when it has a character.
  void finish();

  // Whether a line is ready, and the next one (codes of `page`; at most maxLine codes).
  bool hasLine() const { return !lines_.empty(); }
  std::optional<std::string> takeLine();
  // The same, with unicodeLines: the line's characters (the bytes themselves for kSingleByte).
  std::optional<std::u32string> takeUnicodeLine();
  // No line can follow what is ready: finished, or the end-of-file mark was met.
  bool done() const { return finished_ || ended_; }
  TextEncoding encoding() const { return enc_; }
  // For text that is not UTF-8: the 8-bit set it is read in, and whether that was a sure guess.
  const EightBitGuess& eightBit() const { return guess_; }

 private:
  // The end of the run of bytes from `from` on that are each one character and its own code.
  std::size_t plainRun(std::span<const std::uint8_t> bytes, std::size_t from) const;
  void plainCodes(std::span<const std::uint8_t> codes);  // codes that end no line
  void byte(std::uint8_t b);
  void decideHead();                     // byte-order mark, UTF-16 without one, or undecided
  void decideUtf8OrSingleByte();         // on the bytes held from the first one above 127
  void decode(std::span<const std::uint8_t> bytes);  // bytes after the head
  void character(char32_t c);            // composes accents, then emits
  void emit(char32_t c);                 // to a code, then into the line
  void code(char32_t c);
  void badBytes(int n);  // bad UTF-8 bytes: one "?" each
  void endText();

  TextDecodeOptions opt_;
  TextEncoding enc_ = TextEncoding::kUndecided;
  EightBitGuess guess_;
  bool headDecided_ = false;
  std::vector<std::uint8_t> held_;  // the head, or the bytes from the first one above 127 on
  Utf8Decoder utf8_;
  int seqBytes_ = 0;  // bytes of the UTF-8 sequence under way
  std::optional<std::uint8_t> unitByte_;   // first byte of a UTF-16 unit
  std::optional<char32_t> highSurrogate_;  // waiting for its low half
  std::optional<char32_t> base_;           // the last character, waiting for combining accents
  std::u32string line_;
  bool lineOpen_ = false;  // a character since the last line end
  bool afterCr_ = false;   // a LF now belongs to the CR before it
  std::deque<std::u32string> lines_;
  bool finished_ = false;
  bool ended_ = false;  // the end-of-file mark was met
};

// The lines of a whole text.
std::vector<std::string> decodeText(std::span<const std::uint8_t> bytes, TextDecodeOptions options = {});
inline std::vector<std::string> decodeText(std::string_view bytes, TextDecodeOptions options = {}) {
  return decodeText(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), options);
}

}  // namespace pc
