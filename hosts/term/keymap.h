// Turns the bytes a terminal sends for its keys into the PC's key codes: a character code, or 0
// and a scan code for a key without a character. Pure (no curses), so it is tested on its own.
#pragma once

#include <cstdint>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/keys.h"

namespace pc::term {

// How long the bytes of one key may be apart: an Esc followed by more bytes within this time is
// the start of a key's sequence (or Alt with a key); after it, the Esc is the Esc key.
inline constexpr std::int64_t kEscDelay_ms = 25;

class KeyDecoder {
 public:
  // An escape sequence a terminal sends for a key, and the PC codes it stands for.
  using Sequence = std::pair<std::string, std::vector<int>>;

  // utf8: characters arrive as UTF-8; otherwise in the character set of the C library's current
  // locale (mbrtowc). extra: the terminal's own sequences (from its terminfo entry), looked up
  // before the built-in ones of the common terminals.
  explicit KeyDecoder(bool utf8 = true, std::vector<Sequence> extra = {});

  // Bytes that arrived at t_ms. Appends the PC codes of every complete key to out, characters
  // typed in the page (a combining accent composes with a character out still holds, whether
  // it came in the same bytes or earlier ones). Bytes held from an earlier call count as complete first when
  // kEscDelay_ms has passed since they came.
  void feed(std::string_view bytes, std::int64_t t_ms, const CodePage& page, key::KeyQueue& out);

  // When the bytes held (an Esc, part of a sequence or of a character) stop waiting for more:
  // -1 when nothing is held. The host calls expire() at that time if nothing came.
  std::int64_t deadline_ms() const { return held_.empty() ? -1 : heldSince_ms_ + kEscDelay_ms; }
  // Decides the bytes held as they are: a lone Esc is the Esc key; anything else held is a key
  // without a character.
  void expire(const CodePage& page, key::KeyQueue& out);

 private:
  // Length of the key at the front of held_ (0: more bytes are needed), its codes in out.
  std::size_t decodeOne(bool final, key::KeyQueue& out);
  // Length of one character at p (0: more bytes needed); ch is -1 for bytes that are no character.
  std::size_t decodeChar(std::string_view p, bool final, long& ch);
  std::size_t decodeEscape(bool final, key::KeyQueue& out);
  void drain(bool final, key::KeyQueue& out);

  bool utf8_;
  std::vector<Sequence> sequences_;
  std::string held_;
  std::int64_t heldSince_ms_ = 0;
  const CodePage* page_ = nullptr;  // the page of the call that decodes
};

// The PC codes of a character the terminal sent, added to out: a control character is Ctrl
// with a key (Backspace for 127 and 8, Enter for line feed and carriage return, Ctrl-@ for 0, the
// control code itself for the others); any other character is typed (KeyQueue::character).
void characterKey(char32_t ch, const CodePage& page, key::KeyQueue& out);

}  // namespace pc::term
