// The terminal's keys as PC key codes: characters in the terminal's character set, and the escape
// sequences of cursor, editing and function keys.
#include "hosts/term/keymap.h"

#include "platform/text/codepage.h"
#include "platform/keys.h"

namespace pc::term {
namespace {

constexpr char kEsc = '\x1b';

std::vector<int> ext(int scan) { return {0, scan}; }

// The sequences of the common terminals (xterm and its kin in normal and application mode, the
// Linux console, rxvt), for keys their terminfo entries do not name.
std::vector<KeyDecoder::Sequence> builtInSequences() {
  using namespace pc::key;
  std::vector<KeyDecoder::Sequence> t = {
      {"\x1b[A", ext(kUp)},    {"\x1b[B", ext(kDown)},  {"\x1b[C", ext(kRight)}, {"\x1b[D", ext(kLeft)},
      {"\x1bOA", ext(kUp)},    {"\x1bOB", ext(kDown)},  {"\x1bOC", ext(kRight)}, {"\x1bOD", ext(kLeft)},
      {"\x1b[H", ext(kHome)},  {"\x1b[F", ext(kEnd)},   {"\x1bOH", ext(kHome)},  {"\x1bOF", ext(kEnd)},
      {"\x1b[1~", ext(kHome)}, {"\x1b[4~", ext(kEnd)},  {"\x1b[7~", ext(kHome)}, {"\x1b[8~", ext(kEnd)},
      {"\x1b[2~", ext(kIns)},  {"\x1b[3~", ext(kDel)},  {"\x1b[5~", ext(kPgUp)}, {"\x1b[6~", ext(kPgDn)},
      {"\x1bOP", ext(kF1)},    {"\x1bOQ", ext(kF2)},    {"\x1bOR", ext(kF3)},    {"\x1bOS", ext(kF4)},
      {"\x1b[[A", ext(kF1)},   {"\x1b[[B", ext(kF2)},   {"\x1b[[C", ext(kF3)},   {"\x1b[[D", ext(kF4)},
      {"\x1b[[E", ext(kF5)}, {"\x1b[23~", ext(kF11)}, {"\x1b[24~", ext(kF12)},
      {"\x1b[Z", ext(kShiftTab)},
      {"\x1bOM", {kEnter}},  // the keypad's Enter in application mode
  };
  // F1..F10 as vt220 numbers them: 11..15, 17..21.
  static constexpr std::pair<int, int> kFkeyNumbers[10] = {{11, kF1}, {12, kF2}, {13, kF3}, {14, kF4},
                                                           {15, kF5}, {17, kF6}, {18, kF7}, {19, kF8},
                                                           {20, kF9}, {21, kF10}};
  for (const auto& [number, scan] : kFkeyNumbers)
    t.push_back({"\x1b[" + std::to_string(number) + "~", ext(scan)});
  // The keypad's characters in application mode.
  const std::string keypadFinals = "pqrstuvwxyjklmnoX", keypadChars = "0123456789*+,-./=";
  for (std::size_t i = 0; i < keypadFinals.size(); ++i)
    t.push_back({std::string("\x1bO") + keypadFinals[i], {keypadChars[i]}});
  return t;
}

// Alt with a character: the PC's extended key for Alt with a letter, a digit, '-' or '='.
std::vector<int> altKey(long ch) {
  return ext(key::altScanCode(ch > 0 && ch < 0x110000 ? static_cast<char32_t>(ch) : 0));
}

}  // namespace

void characterKey(char32_t ch, const CodePage& page, key::KeyQueue& out) {
  if (ch == 127 || ch == 8)
    out.key({key::kBackspace});
  else if (ch == '\n' || ch == '\r')
    out.key({key::kEnter});
  else if (ch == 0)
    out.key(ext(key::kCtrlAt));  // as the PC reports Ctrl-@
  else if (ch < 32)
    out.key({static_cast<int>(ch)});  // Ctrl with a key: Tab, Ctrl-C, Ctrl-A...
  else
    out.character(ch, page);
}

KeyDecoder::KeyDecoder(bool utf8, std::vector<Sequence> extra) : utf8_(utf8) {
  for (auto& s : extra)
    if (s.first.size() > 1 && s.first[0] == kEsc) sequences_.push_back(std::move(s));
  for (auto& s : builtInSequences()) sequences_.push_back(std::move(s));
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t t_ms, const CodePage& page, key::KeyQueue& out) {
  if (!held_.empty() && t_ms >= deadline_ms()) expire(page, out);
  page_ = &page;
  held_.append(bytes);
  drain(false, out);
  if (!held_.empty()) heldSince_ms_ = t_ms;
}

void KeyDecoder::expire(const CodePage& page, key::KeyQueue& out) {
  page_ = &page;
  drain(true, out);
}

void KeyDecoder::drain(bool final, key::KeyQueue& out) {
  while (!held_.empty()) {
    const std::size_t n = decodeOne(final, out);
    if (n == 0) break;
    held_.erase(0, n);
  }
}

std::size_t KeyDecoder::decodeChar(std::string_view p, bool final, long& ch) {
  ch = -1;
  if (!utf8_) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    const std::size_t r = std::mbrtowc(&wc, p.data(), p.size(), &state);
    if (r == static_cast<std::size_t>(-2)) return final ? p.size() : 0;
    if (r == static_cast<std::size_t>(-1)) return 1;
    ch = static_cast<long>(wc);
    return r == 0 ? 1 : r;
  }
  Utf8Decoder dec;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(p[i]);
    char32_t c;
    switch (dec.feed(b, c)) {
      case Utf8Decoder::Result::kNeedMore:
        break;
      case Utf8Decoder::Result::kChar:
        ch = static_cast<long>(c);
        return i + 1;
      case Utf8Decoder::Result::kInvalid:
        // A byte that starts no character is one key; a sequence cut short by a byte that is no
        // continuation ends before it (the byte starts afresh); a whole sequence with no
        // character's value is one key.
        return i == 0 || (b & 0xC0) == 0x80 ? i + 1 : i;
    }
  }
  return final ? p.size() : 0;
}

std::size_t KeyDecoder::decodeOne(bool final, key::KeyQueue& out) {
  if (held_[0] == kEsc) return decodeEscape(final, out);
  long ch;
  const std::size_t n = decodeChar(held_, final, ch);
  if (n == 0) return 0;
  if (ch < 0)
    out.key(ext(key::kNoScan));
  else
    characterKey(static_cast<char32_t>(ch), *page_, out);
  return n;
}

std::size_t KeyDecoder::decodeEscape(bool final, key::KeyQueue& out) {
  const std::size_t size = held_.size();
  if (size == 1) {
    if (!final) return 0;
    out.key({key::kEsc});
    return 1;
  }
  const char c1 = held_[1];
  if (c1 == '[' || c1 == 'O') {
    // A control sequence: parameter and intermediate bytes, then one final byte. The Linux
    // console's function keys add one letter after a second '['.
    std::size_t n = 0, i = 2;
    if (c1 == '[' && size > 2 && held_[2] == '[') {
      if (size < 4 && !final) return 0;
      n = size < 4 ? size : 4;
    } else {
      constexpr std::size_t kLongest = 32;
      while (i < size && i < kLongest && held_[i] >= 0x20 && held_[i] <= 0x3F) ++i;
      if (i >= size) {
        if (!final) return 0;
        if (size == 2) {  // Alt with '[' or 'O'
          out.key(altKey(c1));
          return 2;
        }
        n = size;
      } else if (held_[i] >= 0x40 && held_[i] <= 0x7E) {
        n = i + 1;
      } else {
        n = i;  // broken off: what came so far is one unknown key
      }
    }
    const std::string_view seq(held_.data(), n);
    std::vector<int> codes = ext(key::kNoScan);
    for (const auto& s : sequences_)
      if (s.first == seq) {
        codes = s.second;
        break;
      }
    out.key(codes);
    return n;
  }
  if (c1 == kEsc) {
    // Alt with a key that is itself an escape sequence, or Alt with Esc.
    const std::string whole = held_;
    held_.erase(0, 1);
    key::KeyQueue ignored;
    const std::size_t n = decodeEscape(final, ignored);
    held_ = whole;
    if (n == 0) return 0;
    out.key(ext(key::kNoScan));
    return n + 1;
  }
  // Alt with a character: the PC gives an extended key, never the character.
  long ch;
  const std::size_t n = decodeChar(std::string_view(held_).substr(1), final, ch);
  if (n == 0) return 0;
  out.key(altKey(ch));
  return n + 1;
}

}  // namespace pc::term
