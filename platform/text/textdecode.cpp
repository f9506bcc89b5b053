// Text bytes to lines: the encoding decided from the bytes, characters decoded, combining accents
// composed into their letters, characters turned into codes, codes cut into lines.
#include "platform/text/textdecode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "platform/text/codepage.h"
#include "platform/text/generated/tables.h"

namespace pc {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isUnicode(TextEncoding e) { return e != TextEncoding::kUndecided && e != TextEncoding::kSingleByte; }

// What a character is to the 8-bit detection.
enum class Kind { kLetter, kBlank, kBox, kSymbol, kNone };

Kind kindOf(char32_t u) {
  if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return Kind::kLetter;
  if (u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0 || u == '\'' || u == 0x2018 || u == 0x2019)
    return Kind::kBlank;
  if (u == 0xFFFD || u < 0x20 || (u >= 0x7F && u < 0xA0)) return Kind::kNone;
  // Latin (× and ÷ are not letters), Greek and Cyrillic letters.
  if ((u >= 0xC0 && u <= 0x24F && u != 0xD7 && u != 0xF7) || (u >= 0x386 && u <= 0x3CE && u != 0x387) ||
      (u >= 0x400 && u <= 0x45F))
    return Kind::kLetter;
  if (u >= 0x2500 && u <= 0x259F) return Kind::kBox;
  return Kind::kSymbol;
}

// One reading of the bytes above 127: code page 437 (set null) or another set.
char32_t readByte(const EightBitSetTable* set, std::uint8_t b) {
  return b < 0x80 ? b : set ? set->high[b - 0x80] : CodePage::cp437().toUnicode(b);
}

// The bytes above 127 a text has, each counted.
struct HighBytes {
  std::array<std::size_t, 128> count{};
  std::size_t total = 0;
};

HighBytes highBytes(std::span<const std::uint8_t> bytes) {
  HighBytes h;
  for (std::uint8_t b : bytes)
    if (b >= 0x80) ++h.count[b - 0x80], ++h.total;
  return h;
}

bool isAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
bool isLatinLetter(char32_t u) { return u < 0x370; }

// How well a reading reads, by the language it reads best in: the sum, over the bytes above 127,
// of the log of how likely their characters are in text of that language.
// - A letter weighs its share among the language's letters beyond ASCII (a letter the language
//   lacks, one in ten thousand); a Greek or Cyrillic letter inside a word of Latin letters weighs
//   as a letter no language has there.
// - Lines and blocks weigh as a common letter where they draw: a block apart from words, a line
//   alone between blanks, or a run of lines and blocks that repeats its characters (a frame: at
//   most half as many different ones as its length). Elsewhere (a "word" of lines, which is what
//   letters of another set read as) as a letter no language has there.
// - Other symbols and blanks weigh as uncommon; a byte the set has no character for as nothing
//   ever written.
double readingScore(std::span<const std::uint8_t> bytes, const EightBitSetTable* set) {
  constexpr double kLacking = -9.2, kDrawing = -1, kUncommon = -5, kNever = -15;
  double others = 0;  // everything but the letters, the same in every language
  std::array<std::size_t, 128> letters{};
  const auto read = [&](std::size_t i) { return readByte(set, bytes[i]); };
  const auto drawn = [](char32_t u) { return u >= 0x2500 && u <= 0x259F; };
  std::size_t runEnd = 0;  // the end of the run of lines and blocks last weighed
  bool runDraws = false;   // whether it draws
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80) continue;
    const char32_t u = read(i);
    const bool inWord = (i > 0 && isAsciiLetter(bytes[i - 1])) || (i + 1 < bytes.size() && isAsciiLetter(bytes[i + 1]));
    switch (kindOf(u)) {
      case Kind::kLetter:
        if (inWord && !isLatinLetter(u))
          others += kLacking;
        else
          ++letters[b - 0x80];
        break;
      case Kind::kBox: {
        if (u >= 0x2580 && !inWord) {
          others += kDrawing;
          break;
        }
        // The run of lines and blocks it stands in, weighed once for all of them.
        if (i >= runEnd) {
          std::size_t to = i + 1;
          while (to < bytes.size() && bytes[to] >= 0x80 && drawn(read(to))) ++to;
          std::array<bool, 128> seen{};
          std::size_t distinct = 0;
          for (std::size_t k = i; k < to; ++k)
            if (!seen[bytes[k] - 0x80]) seen[bytes[k] - 0x80] = true, ++distinct;
          const auto blank = [&](std::size_t k) {
            return k >= bytes.size() || bytes[k] == ' ' || bytes[k] == '\r' || bytes[k] == '\n' || bytes[k] == '\t';
          };
          const bool alone = to - i == 1 && (i == 0 || blank(i - 1)) && blank(to);
          runEnd = to;
          runDraws = alone || 2 * distinct <= to - i;
        }
        others += runDraws ? kDrawing : kLacking;
        break;
      }
      case Kind::kSymbol:
      case Kind::kBlank:
        others += kUncommon;
        break;
      case Kind::kNone:
        others += kNever;
        break;
    }
  }
  double best = -1e300;
  for (std::size_t l = 0; l < kLanguageCount; ++l) {
    const LanguageLetters& lang = kLanguageLetters[l];
    double score = 0;
    for (int b = 0; b < 128; ++b) {
      if (letters[b] == 0) continue;
      const char32_t c = readByte(set, static_cast<std::uint8_t>(0x80 + b));
      const auto* end = lang.letters + lang.count;
      const auto* at = std::lower_bound(lang.letters, end, c, [](const LetterShare& s, char32_t u) { return s.letter < u; });
      score += static_cast<double>(letters[b]) * (at != end && at->letter == c ? std::log(static_cast<double>(at->share)) : kLacking);
    }
    best = std::max(best, score);
  }
  return others + best;
}

// Whether two readings give the same characters for every byte above 127 the text has.
bool sameReading(const HighBytes& h, const EightBitSetTable* a, const EightBitSetTable* b) {
  for (int i = 0; i < 128; ++i)
    if (h.count[i] > 0 && readByte(a, static_cast<std::uint8_t>(0x80 + i)) != readByte(b, static_cast<std::uint8_t>(0x80 + i)))
      return false;
  return true;
}

}  // namespace

const char* eightBitSetName(const EightBitSetTable* set) { return set ? set->name : "code page 437"; }

EightBitGuess guessEightBitSet(std::span<const std::uint8_t> bytes) {
  const HighBytes h = highBytes(bytes);
  if (h.total == 0) return {};
  // Code page 437 first: of readings that score alike, the PC's own stays.
  struct Reading {
    const EightBitSetTable* set;
    double score;
  };
  std::vector<Reading> readings{{nullptr, readingScore(bytes, nullptr)}};
  for (std::size_t i = 0; i < kEightBitSetCount; ++i)
    readings.push_back({&kEightBitSets[i], readingScore(bytes, &kEightBitSets[i])});
  // Another set only when it reads clearly better than 437 (by about two common letters).
  constexpr double kClearly = 4;
  const Reading* best = &readings[0];
  for (const Reading& r : readings)
    if (r.score > best->score + (best->set ? 0 : kClearly)) best = &r;
  EightBitGuess guess{best->set, true};
  if (best->set && sameReading(h, best->set, nullptr)) guess.set = nullptr;
  // Sure when every reading that gives other characters is clearly worse; code page 437, the
  // reading taken in doubt, when none reads better.
  const double below = guess.set ? kClearly : 0;
  for (const Reading& r : readings)
    if (&r != best && r.score > best->score - below && !sameReading(h, r.set, best->set)) guess.sure = false;
  return guess;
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
           enc_ == TextEncoding::kEightBit)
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
  else if (valid * 10 < bad && (guess_ = guessEightBitSet(std::span(held_).first(n))).set)
    enc_ = TextEncoding::kEightBit;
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
    case TextEncoding::kEightBit: {
      const char32_t u = readByte(guess_.set, b);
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
