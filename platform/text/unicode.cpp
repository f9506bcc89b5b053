// UTF-8 in both directions.
#include "platform/text/unicode.h"

namespace pc {

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Each byte after the lead carries six bits: U+20AC gives E2, 82, AC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// need_ counts the continuation bytes still due, and out is written only when kChar is returned.
Utf8Decoder::Result Utf8Decoder::feed(std::uint8_t b, char32_t& out) {
  if (need_ == 0) {
    if (b < 0x80) {
      out = b;
      return Result::kChar;
    }
    // C0 and C1 could only start overlong forms of ASCII, so they are refused as lead bytes.
    if (b >= 0xC2 && b <= 0xDF) {
      acc_ = b & 0x1F, need_ = 1, min_ = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      acc_ = b & 0x0F, need_ = 2, min_ = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      acc_ = b & 0x07, need_ = 3, min_ = 0x10000;
    } else {
      return Result::kInvalid;
    }
    return Result::kNeedMore;
  }
  // The offending byte is consumed too, even if it could start a character; clearing need_ lets
  // the next byte start afresh.
  if ((b & 0xC0) != 0x80) {
    need_ = 0;
    return Result::kInvalid;
  }
  acc_ = (acc_ << 6) | (b & 0x3F);
  if (--need_ > 0) return Result::kNeedMore;
  // Checked only once complete: E0 80 80 gives 0, below min_ 0x800, and ED A0 80 gives the
  // surrogate D800.
  if (acc_ < min_ || acc_ > 0x10FFFF || (acc_ >= 0xD800 && acc_ <= 0xDFFF)) return Result::kInvalid;
  out = acc_;
  return Result::kChar;
}

bool readsAsUtf8(std::string_view codeset) {
  // The match is exact, so "utf-8" in lower case gives false.
  return codeset == "UTF-8" || codeset == "ANSI_X3.4-1968" || codeset == "ASCII" || codeset == "US-ASCII";
}

}  // namespace pc
