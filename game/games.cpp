// The two games: codes typed in decimal (the default) and the characters themselves (/o). Both
// follow one set of rules and differ in the prompt, the longest row, how an answer is read and
// what a lost go shows.
#include <cstdint>
#include <optional>

#include "game/game.h"
#include "common/textutil.h"

namespace game {

using namespace common;

namespace {

// A whole number: an optional sign, then decimal digits or "$" and hexadecimal digits, all of
// the text used, within 32-bit signed range.
std::optional<std::int64_t> parseNumber(const Str& p) {
  std::size_t i = 0;
  bool negative = false;
  if (i < p.size() && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  int base = 10;
  if (i < p.size() && p[i] == '$') base = 16, ++i;
  if (i >= p.size()) return std::nullopt;
  std::int64_t v = 0;
  for (; i < p.size(); ++i) {
    const char c = p[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    v = v * base + d;
    if (v > 2147483648LL) return std::nullopt;
  }
  v = negative ? -v : v;
  if (v > 2147483647LL) return std::nullopt;
  return v;
}

struct Rules {
  const char* prompt;
  int longest;
  bool codes;  // code-entry game
};

// Reads answers until one can be judged; returns false after Ctrl-C. For the code-entry game
// `judged` holds the characters whose codes were typed, otherwise the typed text.
bool readAnswer(GameRun& g, const Rules& rules, Str& judged) {
  for (;;) {
    FLUSHKBD(g);
    Str answer;
    bool aborted;
    GREADLN(g, 5, 0, rules.prompt, answer, aborted);
    if (aborted) return false;
    if (rules.codes) {
      answer = LTRIMFN(RTRIMFN(answer));
      bool ok;
      PARSECODES(g, answer, judged, ok);
      if (ok) return true;
      GWINSEL(g, 5);
      GPUTTEXT(g, 1, 0, "Usage e.g. for W[9");
      GPUTTEXT(g, 2, 0, "write 87,91,57");
    } else {
      judged = RTRIMFN(answer);
      if (!judged.empty()) return true;
      GWINCLR(g, 5);
    }
  }
}

void play(GameRun& g, const Rules& rules) {
  std::int32_t score = 0, L = 1, D = 1, attempt = 1, A = 0;
  SHOWNUM(g, 7, score);
  SHOWNUM(g, 9, g.TOPSCORE);
  for (bool over = false; !over;) {
    const Str row = RANDSEQFN(g, L);
    for (;;) {
      showRow(g, row, L, A);
      Str judged;
      if (!readAnswer(g, rules, judged)) {
        over = true;
        break;
      }
      const bool right = judged == row;
      ++A;
      if (right) {
        GWINCLR(g, 8);
        GWINCLR(g, 5);
        if (attempt == 1) score += L;
        L += D;
        if (L == rules.longest) D = -1;
        if (L == 1) D = 1;
        attempt = 1;
      } else if (attempt == 1) {
        OPTBEEP(g);
        g.pc.setColour(2);
        GWINCLR(g, 8);
        SHOWBIG(g, "TRY AGAIN");
        GWINCLR(g, 5);
        attempt = 2;
        continue;
      } else {
        g.pc.setColour(3);
        GWINCLR(g, 4);
        SHOWBIG(g, row);
        g.pc.setColour(2);
        GWINCLR(g, 8);
        SHOWBIG(g, "WRONG");
        if (rules.codes) {
          g.pc.setColour(3);
          GWINSEL(g, 5);
          Str text;
          for (unsigned char c : row) text += std::to_string(c) + " ";
          GCLRROW(g, 1);
          GCLRROW(g, 2);
          GPUTTEXT(g, 2, 0, text);
        }
        WRONGSND(g);
        over = true;
      }
      g.pc.setColour(3);
      SHOWNUM(g, 7, score);
      break;
    }
  }
  if (g.TOPSCORE < score) g.TOPSCORE = static_cast<std::int16_t>(score);
  SHOWNUM(g, 9, g.TOPSCORE);
}

}  // namespace

void PARSECODES(GameRun& g, const Str& s, Str& codes, bool& ok) {
  codes.clear();
  ok = true;
  const int n = STRCNTFN(g, s, ", ");
  if (n < 1) {
    ok = false;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    const auto v = parseNumber(SPARTFN(g, s, ", ", i));
    if (!v) {
      OPTBEEP(g);
      ok = false;
      return;
    }
    if (*v < 0 || *v > 255) {
      ok = false;
      return;
    }
    codes += static_cast<char>(*v);
  }
}

void CODEGAME(GameRun& g) { play(g, {"Give ascii codes: ", 4, true}); }

void PLAINGAME(GameRun& g) { play(g, {"What was shown: ", 7, false}); }

}  // namespace game
