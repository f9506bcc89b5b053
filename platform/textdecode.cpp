// Text bytes to lines: the encoding decided from the bytes, characters decoded, combining accents
// composed into their letters, characters turned into codes, codes cut into lines.
#include "platform/textdecode.h"

#include <algorithm>
#include <utility>

namespace pc {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isUnicode(TextEncoding e) { return e != TextEncoding::kUndecided && e != TextEncoding::kSingleByte; }

}  // namespace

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
  // ASCII is itself in UTF-8, in the single-byte code page and in every code page codeOf maps
  // to; in the single-byte code page every byte is its own code.
  bool asciiOnly;
  if (enc_ == TextEncoding::kSingleByte)
    asciiOnly = false;
  else if ((enc_ == TextEncoding::kUndecided && held_.empty()) || (enc_ == TextEncoding::kUtf8 && !utf8_.midSequence()))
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
    line_.append(reinterpret_cast<const char*>(codes.data()), std::min(codes.size(), opt_.maxLine - line_.size()));
}

void TextDecoder::finish() {
  if (done()) return;
  if (!headDecided_) decideHead();
  if (enc_ == TextEncoding::kUndecided && !held_.empty()) decideUtf8OrSingleByte();
  if (!ended_) {
    // A character cut off by the end of the text.
    if (utf8_.midSequence() || highSurrogate_) character('?');
    endText();
  }
  finished_ = true;
}

std::optional<std::string> TextDecoder::takeLine() {
  if (lines_.empty()) return std::nullopt;
  std::string line = std::move(lines_.front());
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
  bool valid = true;
  for (std::size_t i = 0; i < n && valid; ++i) {
    char32_t cp;
    valid = dec.feed(held_[i], cp) != Utf8Decoder::Result::kInvalid;
  }
  if (dec.midSequence() && wholeText) valid = false;
  enc_ = valid ? TextEncoding::kUtf8 : TextEncoding::kSingleByte;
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
    case TextEncoding::kUtf8: {
      char32_t cp;
      switch (utf8_.feed(b, cp)) {
        case Utf8Decoder::Result::kNeedMore:
          return;
        case Utf8Decoder::Result::kChar:
          character(cp);
          return;
        case Utf8Decoder::Result::kInvalid:  // the byte that made it invalid goes with it
          utf8_ = Utf8Decoder();
          character('?');
          return;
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
      if (const char32_t composed = composeAccent(*base_, c)) {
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

void TextDecoder::emit(char32_t c) {
  if (!isUnicode(enc_)) return code(static_cast<int>(c));  // a byte of the PC's code page
  const int k = opt_.codeOf(c);
  code(k < 0 ? '?' : k);
}

void TextDecoder::code(int c) {
  if (afterCr_) {
    afterCr_ = false;
    if (c == '\n') return;
  }
  if (c == '\r' || c == '\n') {
    lines_.push_back(std::move(line_));
    line_.clear();
    lineOpen_ = false;
    afterCr_ = c == '\r';
    return;
  }
  lineOpen_ = true;
  if (line_.size() < opt_.maxLine) line_ += static_cast<char>(c);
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
