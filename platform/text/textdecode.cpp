// Text bytes to lines: the encoding decided from the bytes, characters decoded, combining accents
// composed into their letters, characters turned into codes, codes cut into lines.
#include "platform/text/textdecode.h"

#include <algorithm>
#include <utility>

#include "platform/text/codepage.h"

namespace pc {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isUnicode(TextEncoding e) { return e != TextEncoding::kUndecided && e != TextEncoding::kSingleByte; }

// Windows-1252's characters for bytes 0x80..0x9F (0xA0..0xFF are U+00A0..U+00FF).
constexpr char32_t kWin1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// What a character is to the single-byte detection.
enum class Kind { kLetter, kBlank, kBox, kSymbol };

Kind kindOf(char32_t u) {
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return Kind::kLetter;
  if (u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0 || u == '\'' || u == 0x2018 || u == 0x2019)
    return Kind::kBlank;
  // Latin letters (× and ÷ are not).
  if (u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) return Kind::kLetter;
  if (u >= 0x2500 && u <= 0x259F) return Kind::kBox;
  return Kind::kSymbol;
}

// The score of one reading of the text's bytes above 127 (see looksLikeWindows1252).
template <typename Reading>
int readingScore(std::span<const std::uint8_t> bytes, Reading read) {
  int score = 0;
  auto kindAt = [&](std::size_t i) {
    if (i >= bytes.size()) return Kind::kBlank;
    const std::uint8_t b = bytes[i];
    return b < 0x80 ? kindOf(b) : kindOf(read(b));
  };
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) continue;
    // Only ASCII neighbours tell a letter: both readings agree on them.
    auto asciiLetter = [&](std::size_t j) { return j < bytes.size() && bytes[j] < 0x80 && kindOf(bytes[j]) == Kind::kLetter; };
    const bool letterNext = (i > 0 && asciiLetter(i - 1)) || asciiLetter(i + 1);
    const Kind before = i > 0 ? kindAt(i - 1) : Kind::kBlank, after = kindAt(i + 1);
    switch (kindOf(read(b))) {
      case Kind::kLetter:
        if (letterNext) score += 2;
        break;
      case Kind::kSymbol:
        if (letterNext) score -= 1;
        break;
      case Kind::kBox:
        if (before == Kind::kBox || before == Kind::kBlank || after == Kind::kBox || after == Kind::kBlank) score += 2;
        break;
      case Kind::kBlank:
        break;
    }
  }
  return score;
}

}  // namespace

char32_t windows1252ToUnicode(std::uint8_t b) { return b >= 0xA0 || b < 0x80 ? b : kWin1252High[b - 0x80]; }

bool looksLikeWindows1252(std::span<const std::uint8_t> bytes) {
  const CodePage& cp437 = CodePage::cp437();
  const int as437 = readingScore(bytes, [&](std::uint8_t b) { return cp437.toUnicode(b); });
  const int as1252 = readingScore(bytes, windows1252ToUnicode);
  return as1252 >= as437 + 4;
}

TextDecoder::TextDecoder(TextDecodeOptions options) : opt_(options) {}

void TextDecoder::feed(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (!headDecided_ && i < bytes.size()) {
    held_.push_back(bytes[i++]);
    if (held_.size() >= kHeadBytes) decideHead();
  }
  decode(bytes.subspan(i));
}

void TextDecoder::decode(std::span<const std::uint8_t> bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (ended_) return;
    // A run of bytes that are each a character and a code of their own goes into the line at
    // once; its last character waits for accents, as every character does.
    const std::size_t end = plainRun(bytes, i);
    if (end - i >= 2) {
      if (base_) emit(*base_);
      plainCodes(bytes.subspan(i, end - 1 - i));
      base_ = bytes[end - 1];
      i = end;
      continue;
    }
    byte(bytes[i++]);
  }
}

std::size_t TextDecoder::plainRun(std::span<const std::uint8_t> bytes, std::size_t from) const {
  // ASCII is itself in UTF-8, in the single-byte code page and in every code page
  // to; in the single-byte code page every byte is its own code.
  bool asciiOnly;
  if (enc_ == TextEncoding::kSingleByte)
    asciiOnly = false;
  else if ((enc_ == TextEncoding::kUndecided && held_.empty()) || (enc_ == TextEncoding::kUtf8 && !utf8_.midSequence()) ||
           enc_ == TextEncoding::kWindows1252)
    asciiOnly = true;
  else
    return from;
  std::size_t end = from;
  while (end < bytes.size()) {
    const std::uint8_t b = bytes[end];
    if (b == '\r' || b == '\n' || b == kEndOfFileMark || (asciiOnly && b >= 0x80)) break;
    ++end;
  }
  return end;
}

void TextDecoder::plainCodes(std::span<const std::uint8_t> codes) {
  if (codes.empty()) return;
  afterCr_ = false;
  lineOpen_ = true;
  if (line_.size() < opt_.maxLine)
    line_.append(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(std::min(codes.size(), opt_.maxLine - line_.size())));
}

void TextDecoder::finish() {
  if (done()) return;
  if (!headDecided_) decideHead();
  if (enc_ == TextEncoding::kUndecided && !held_.empty()) decideUtf8OrSingleByte();
  if (!ended_) {
    // A character cut off by the end of the text.
    if (utf8_.midSequence()) badBytes(seqBytes_);
    if (highSurrogate_) character('?');
    endText();
  }
  finished_ = true;
}

std::optional<std::string> TextDecoder::takeLine() {
  if (lines_.empty()) return std::nullopt;
  const std::u32string& codes = lines_.front();
  std::string line(codes.size(), '\0');
  for (std::size_t i = 0; i < codes.size(); ++i) line[i] = static_cast<char>(codes[i]);
  lines_.pop_front();
  return line;
}

std::optional<std::u32string> TextDecoder::takeUnicodeLine() {
  if (lines_.empty()) return std::nullopt;
  std::u32string line = std::move(lines_.front());
  lines_.pop_front();
  return line;
}

void TextDecoder::decideHead() {
  headDecided_ = true;
  const std::vector<std::uint8_t> head = std::move(held_);
  held_.clear();
  std::size_t skip = 0;
  if (head.size() >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    enc_ = TextEncoding::kUtf8, skip = 3;
  } else if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xFE) {
    enc_ = TextEncoding::kUtf16Le, skip = 2;
  } else if (head.size() >= 2 && head[0] == 0xFE && head[1] == 0xFF) {
    enc_ = TextEncoding::kUtf16Be, skip = 2;
  } else {
    const std::size_t n = std::min(head.size(), kHeadBytes) & ~std::size_t{1};
    std::size_t zeroEven = 0, zeroOdd = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (head[i] == 0) ++(i % 2 ? zeroOdd : zeroEven);
    if (n >= 4 && zeroEven == 0 && zeroOdd * 4 >= n) enc_ = TextEncoding::kUtf16Le;
    if (n >= 4 && zeroOdd == 0 && zeroEven * 4 >= n) enc_ = TextEncoding::kUtf16Be;
  }
  decode(std::span(head).subspan(skip));
}

void TextDecoder::decideUtf8OrSingleByte() {
  // The window reaches the end of the text only when no byte is held beyond it (the caller
  // decides once more than the window is held, or at the end).
  const bool wholeText = held_.size() <= opt_.sniffBytes;
  const std::size_t n = std::min(held_.size(), opt_.sniffBytes);
  Utf8Decoder dec;
  // Valid characters of two bytes, of three or four, and bad bytes.
  std::size_t valid2 = 0, validLonger = 0, bad = 0, seq = 0;
  for (std::size_t i = 0; i < n;) {
    const std::uint8_t b = held_[i];
    const bool mid = dec.midSequence();
    char32_t cp;
    switch (dec.feed(b, cp)) {
      case Utf8Decoder::Result::kNeedMore:
        ++seq, ++i;
        break;
      case Utf8Decoder::Result::kChar:
        if (seq == 1) ++valid2;
        if (seq > 1) ++validLonger;
        seq = 0, ++i;
        break;
      case Utf8Decoder::Result::kInvalid:
        dec = Utf8Decoder();
        if (mid && (b & 0xC0) != 0x80) {  // cut short: the byte starts afresh
          bad += seq;
        } else {
          bad += seq + 1;
          ++i;
        }
        seq = 0;
        break;
    }
  }
  if (dec.midSequence() && wholeText) bad += seq;
  // A valid sequence is strong evidence: in 8-bit text a byte of C2..DF is seldom followed by one
  // of 80..BF (a box corner after a line: "═╗"), and three or four such bytes in a row are rarer
  // still. Each valid character of two bytes outweighs three bad bytes, a longer one eight; bad
  // bytes count against UTF-8 one each.
  const std::size_t valid = valid2 + validLonger;
  if (bad <= 3 * valid2 + 8 * validLonger)
    enc_ = TextEncoding::kUtf8;
  else if (valid * 10 < bad && looksLikeWindows1252(std::span(held_).first(n)))
    enc_ = TextEncoding::kWindows1252;
  else
    enc_ = TextEncoding::kSingleByte;
  const std::vector<std::uint8_t> bytes = std::move(held_);
  held_.clear();
  decode(bytes);
}

void TextDecoder::byte(std::uint8_t b) {
  switch (enc_) {
    case TextEncoding::kUndecided:
      // From the first byte above 127 on, bytes wait until there are enough to decide.
      if (!held_.empty() || b >= 0x80) {
        held_.push_back(b);
        if (held_.size() > opt_.sniffBytes) decideUtf8OrSingleByte();
        return;
      }
      character(b);
      return;
    case TextEncoding::kSingleByte:
      character(b);
      return;
    case TextEncoding::kWindows1252: {
      const char32_t u = windows1252ToUnicode(b);
      character(u == 0xFFFD ? U'?' : u);
      return;
    }
    case TextEncoding::kUtf8: {
      const bool mid = utf8_.midSequence();
      char32_t cp;
      switch (utf8_.feed(b, cp)) {
        case Utf8Decoder::Result::kNeedMore:
          ++seqBytes_;
          return;
        case Utf8Decoder::Result::kChar:
          seqBytes_ = 0;
          character(cp);
          return;
        case Utf8Decoder::Result::kInvalid: {
          utf8_ = Utf8Decoder();
          const int n = seqBytes_;
          seqBytes_ = 0;
          if (mid && (b & 0xC0) != 0x80) {  // a sequence cut short: its bytes are bad, this one starts afresh
            badBytes(n);
            byte(b);
          } else {
            badBytes(n + 1);
          }
          return;
        }
      }
      return;
    }
    case TextEncoding::kUtf16Le:
    case TextEncoding::kUtf16Be: {
      if (!unitByte_) {
        unitByte_ = b;
        return;
      }
      const char32_t first = *unitByte_;
      unitByte_.reset();
      const char32_t unit = enc_ == TextEncoding::kUtf16Le ? (first | char32_t{b} << 8) : (first << 8 | b);
      if (highSurrogate_) {  // a unit that is not a low half goes with the high half it follows
        const char32_t high = *highSurrogate_;
        highSurrogate_.reset();
        character(isLowSurrogate(unit) ? 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00) : U'?');
      } else if (isHighSurrogate(unit)) {
        highSurrogate_ = unit;
      } else {
        character(isLowSurrogate(unit) ? U'?' : unit);
      }
      return;
    }
  }
}

void TextDecoder::character(char32_t c) {
  if (base_) {
    if (isCombiningMark(c)) {
      if (const char32_t composed = composeLetter(*base_, c)) {
        base_ = composed;
        return;
      }
    }
    emit(*base_);
  }
  base_ = c;
  if (c == kEndOfFileMark) {
    base_.reset();
    endText();
    ended_ = true;
  }
}

void TextDecoder::badBytes(int n) {
  for (int i = 0; i < n; ++i) character('?');
}

void TextDecoder::emit(char32_t c) {
  if (!isUnicode(enc_) || opt_.unicodeLines) return code(c);  // a byte of the PC's code page, or kept
  const int k = opt_.page->fromUnicode(c);
  code(k < 0 ? U'?' : static_cast<char32_t>(k));
}

void TextDecoder::code(char32_t c) {
  if (afterCr_) {
    afterCr_ = false;
    if (c == '\n') return;
  }
  if (c == '\r' || c == '\n') {
    lines_.emplace_back(line_);  // a copy of the exact size: line_ keeps its room for the next
    line_.clear();
    lineOpen_ = false;
    afterCr_ = c == '\r';
    return;
  }
  lineOpen_ = true;
  if (line_.size() < opt_.maxLine) line_ += c;
}

void TextDecoder::endText() {
  if (base_) emit(*base_);
  base_.reset();
  if (lineOpen_) lines_.push_back(std::move(line_));
  line_.clear();
  lineOpen_ = false;
}

std::vector<std::string> decodeText(std::span<const std::uint8_t> bytes, TextDecodeOptions options) {
  TextDecoder dec(options);
  dec.feed(bytes);
  dec.finish();
  std::vector<std::string> lines;
  while (auto line = dec.takeLine()) lines.push_back(std::move(*line));
  return lines;
}

}  // namespace pc
