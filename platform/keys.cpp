// The PC keyboard's codes for keys with modifiers, shared by every host's key table.
#include "platform/keys.h"

#include <cstring>
#include <string>

#include "platform/text/codepage.h"

namespace pc::key {

namespace {

// Scan codes plain (or with Shift), with Ctrl and with Alt; 0 where the PC gives none.
struct Scans {
  int plain, shift, ctrl, alt;
};
// Rows stand in the order of PcKey, whose value is the index: Home is enumerator 12 and finds {71,
// 71, 119, 151}. Enter, Backspace, Esc and Tab come last in the enum and have no row, so pcCodes
// must handle them in cases of their own.
constexpr Scans kExtended[] = {
    {59, 84, 94, 104},    {60, 85, 95, 105},    {61, 86, 96, 106},    {62, 87, 97, 107},
    {63, 88, 98, 108},    {64, 89, 99, 109},    {65, 90, 100, 110},   {66, 91, 101, 111},
    {67, 92, 102, 112},   {68, 93, 103, 113},   {133, 135, 137, 139}, {134, 136, 138, 140},
    {71, 71, 119, 151},   {72, 72, 141, 152},   {73, 73, 132, 153},   {75, 75, 115, 155},
    {76, 76, 143, 0},     {77, 77, 116, 157},   {79, 79, 117, 159},   {80, 80, 145, 160},
    {81, 81, 118, 161},   {82, 82, 146, 162},   {83, 83, 147, 163},
};

}  // namespace

std::vector<int> pcCodes(PcKey k, bool shift, bool ctrl, bool alt) {
  switch (k) {
    case PcKey::Enter:
      return alt ? std::vector<int>{0, 28} : ctrl ? std::vector<int>{kCtrlEnter} : std::vector<int>{kEnter};
    case PcKey::Backspace:
      return alt ? std::vector<int>{0, 14}
             : ctrl ? std::vector<int>{kCtrlBackspace} : std::vector<int>{kBackspace};
    case PcKey::Esc:
      return alt ? std::vector<int>{0, 1} : std::vector<int>{kEsc};
    case PcKey::Tab:
      return alt ? std::vector<int>{0, 165} : ctrl ? std::vector<int>{0, 148}
             : shift ? std::vector<int>{0, kShiftTab} : std::vector<int>{kTab};
    default: {
      const Scans& s = kExtended[static_cast<int>(k)];
      // Centre with Alt has a 0 in the table, so it comes out as 0 and kNoScan.
      return {0, alt ? s.alt : ctrl ? s.ctrl : shift ? s.shift : s.plain};
    }
  }
}

int altScanCode(char32_t ch) {
  static constexpr const char* kRows[3] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstScan[3] = {16, 30, 44};
  if (ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
  // The range test must come first: strchr narrows its argument to a char and would also find the
  // terminating zero. For 's', the second row matches at index 1, which gives 30 + 1 = 31.
  if (ch >= 'a' && ch <= 'z')
    for (int r = 0; r < 3; ++r)
      if (const char* p = std::strchr(kRows[r], static_cast<int>(ch))) return kFirstScan[r] + static_cast<int>(p - kRows[r]);
  if (ch >= '1' && ch <= '9') return 120 + static_cast<int>(ch - '1');
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return kNoScan;
}

int ctrlCode(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<int>(ch - 'a' + 1);
  if (ch >= 'A' && ch <= ']') return static_cast<int>(ch - 'A' + 1);  // also [ \ ]: 27, 28, 29
  return 0;
}

int typedCode(char32_t ch, const CodePage& page) {
  if (ch < 32 || ch == 127) return -1;
  // The page's own code may lie below 32 (a picture such as ♥), which characterCodes then turns
  // down.
  if (const int own = page.fromUnicode(ch); own >= 0) return own;
  const std::string plain = page.codesOf(ch);
  // Without the unsigned cast, a code from 128 up could turn negative and pass for "no code".
  return plain.size() == 1 ? static_cast<unsigned char>(plain[0]) : -1;
}

void characterCodes(char32_t ch, const CodePage& page, std::vector<int>& out) {
  const int code = typedCode(ch, page);
  if (code < 32) {  // no form in the page, or a control code: a key without a character
    out.push_back(0);
    out.push_back(kNoScan);
    return;
  }
  out.push_back(code);
}

void KeyQueue::key(const std::vector<int>& codes) {
  if (codes.empty()) return;
  codes_.insert(codes_.end(), codes.begin(), codes.end());
  last_ = 0;
  afterCr_ = false;
}

void KeyQueue::character(char32_t ch, const CodePage& page) {
  afterCr_ = false;
  // A nonzero last_ guarantees that the last entry of codes_ is that character's code, so it can
  // be replaced in place. After e and U+0301 the entry holds é's code and last_ is é, ready for a
  // further accent. If the page lacks the composed letter, the mark goes on as a character of its
  // own.
  if (isCombiningMark(ch) && last_) {
    // Any page's letter, not only 437's.
    const char32_t both = composeLetter(last_, ch);
    const int code = both ? typedCode(both, page) : -1;
    if (code >= 32) {
      codes_.back() = code;
      last_ = both;
      return;
    }
  }
  const std::size_t before = codes_.size();
  characterCodes(ch, page, codes_);
  // One new code means the character has a form in the page; two mean 0 and kNoScan, which no
  // accent may alter.
  last_ = codes_.size() == before + 1 ? ch : 0;
}

void KeyQueue::text(std::string_view utf8, const CodePage& page) {
  Utf8Decoder dec;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(utf8[i]);
    const bool mid = dec.midSequence();
    char32_t ch;
    switch (dec.feed(b, ch)) {
      case Utf8Decoder::Result::kNeedMore:
        break;
      case Utf8Decoder::Result::kInvalid:
        key({0, kNoScan});
        // Stepping back feeds the same byte again: in C3 41 the C3 becomes a key without a
        // character and the 41 is still read as A.
        if (mid && (b & 0xC0) != 0x80) --i;  // a sequence cut short: the byte starts afresh
        break;
      case Utf8Decoder::Result::kChar:
        if (ch == '\n' && afterCr_) {  // the LF of CR LF
          afterCr_ = false;
        } else if (ch == '\r' || ch == '\n' || ch == '\t') {
          key({ch == '\t' ? kTab : kEnter});
          // Set after key(), which clears the flag. As a member it outlives the call, so a CR
          // ending one text and an LF starting the next make one Enter.
          afterCr_ = ch == '\r';
        } else {
          character(ch, page);
        }
    }
  }
  // The decoder lives for one call, so a sequence split between two texts is not joined.
  if (dec.midSequence()) key({0, kNoScan});
}

std::vector<int> KeyQueue::take() {
  last_ = 0;
  afterCr_ = false;
  std::vector<int> codes;
  codes.swap(codes_);
  return codes;
}

void textCodes(std::string_view utf8, const CodePage& page, std::vector<int>& out) {
  // A fresh queue keeps an accent at the start of the text from changing codes already in out.
  KeyQueue q;
  q.text(utf8, page);
  const std::vector<int> codes = q.take();
  out.insert(out.end(), codes.begin(), codes.end());
}

}  // namespace pc::key
