// GLYPHRON as a player meets it, on the scripted host: start-up texts and refusals, whole games
// of both kinds played from what the screen shows, the times on the virtual clock, sounds, and
// the window's keys as its key table delivers them.
#if LG_WINDOW_KEYS
#include <SDL_keycode.h>
#endif

#include <memory>
#include <set>

#include "game/game.h"
#include "harness.h"
#include "texts.h"
#include "platform/text/codepage.h"
#include "platform/keys.h"
#include "platform/testing/machine_testing.h"
#if LG_WINDOW_KEYS
#include "hosts/sdl/keymap.h"
#endif
#include "common/buildtexts.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;
using lgtest::readText;
using lgtest::shownRow;
namespace key = pc::key;

const std::string& kBannerLn = lgtest::kGameBanner;
const std::string kGlyphronBanner = std::string("\nGLYPHRON by ") + std::string(LG_AUTHOR_NAME).substr(0, 10) +
                                    ", (Ver. 1.0) 9-Mar-90\n" + LG_ADDRESS_LINE + "\n" + LG_EMAIL_GAME + "\n";

TEST(GlyphronStart, UsageTextForALoneQuestionMark) {
  Sim s;
  s.host.adapter = pc::kNoGraphics;  // the usage text does not touch the display
  s.run(game::runGlyphron, {"?"}, Exit{0});
  EXPECT_EQ(s.out(), "\n\n\n" + kBannerLn + "\n" +
                         "GLYPHRON [/d] [/g] [/n] [/o] [/s]\n"
                         "           │    │    │    │    └─ sound off\n"
                         "           │    │    │    └─ ordinary easy memory game without ascii coding\n"
                         "           │    │    └─ no Scandinavian characters\n"
                         "           │    └─ MsDos graftabl loaded checking bypass\n"
                         "           └─ difficult, use the complete ascii set 0..255\n"
                         "\nor GLYPHRON ?\n\n"
                         "GLYPHRON is a version of the simple, conventional computerized memory game.\n"
                         "You are shown for a moment an increasing number of characters, and you have\n"
                         "to remember what you were shown. The trick in GLYPHRON is that you have to\n"
                         "give the ascii values of the characters instead of the characters themselves.\n"
                         "You are given two attempts at each go, but if the first is wrong, you get no\n"
                         "points. If both the attempts are wrong, the game is over. Have fun and learn.\n");
  EXPECT_EQ(s.console(), "");
}

struct SwitchCase {
  std::vector<std::string> args;
  std::string console;
};
void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.args.size() << " arguments"; }

class GlyphronSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(GlyphronSwitches, RefusalsComeBeforeAnyDisplayCheck) {
  Sim s;
  s.host.adapter = pc::kNoGraphics;
  s.run(game::runGlyphron, GetParam().args, Exit{64});
  EXPECT_EQ(s.console(), GetParam().console);
  EXPECT_EQ(s.out(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, GlyphronSwitches,
    ::testing::Values(SwitchCase{{"/x"}, "\nInvalid parameter /x\n<BEL>"},
                      SwitchCase{{"/s", "/x"}, "\nInvalid parameter /x\n"},
                      SwitchCase{{"/x", "/s"}, "\nInvalid parameter /x\n<BEL>"},
                      SwitchCase{{"/d/s"}, "\nInvalid parameter /d/s\n<BEL>"},
                      SwitchCase{{"/ds"}, "\nInvalid parameter /ds\n<BEL>"},
                      SwitchCase{{"?", "/X"}, "\nInvalid parameter /X\n<BEL>"},
                      SwitchCase{{"/D", "/o"}, "<BEL>The options /d and /o are incompatible\n"},
                      SwitchCase{{"/s", "/O", "/d"}, "The options /d and /o are incompatible\n"}));

TEST(GlyphronStart, AdaptersByDetectionResult) {
  const std::vector<std::pair<int, std::string>> refused = {
      {-2, "NO GRAPHICS"}, {2, "MCGA"}, {4, "EGA64"}, {5, "EGAMono"}, {7, "HercMono"},
      {8, "ATT400"},       {10, "PC3270"}, {0, "ERROR"}, {11, "ERROR"}};
  for (const auto& [result, name] : refused) {
    Sim s;
    s.host.adapter = result;
    s.run(game::runGlyphron, {"d", "-d", "?", "?"}, Exit{1});  // ignored arguments
    EXPECT_EQ(s.out(), kGlyphronBanner + "<BEL>\nProgram aborted: The graphics adapter on your computer is " +
                           name + ".\nThis program uses CGA graphics, and requires a compatible CGA, EGA or VGA\n"
                           "adapter.\n");
    EXPECT_EQ(s.console(), "");
  }
  for (int accepted : {1, 3, 6, 9}) {
    Sim s;
    s.host.adapter = accepted;
    s.host.press(key::kCtrlC).press(key::kEsc);
    s.run(game::runGlyphron, {"/s"}, Exit{0});
    EXPECT_EQ(s.out(), "") << accepted;
  }
}

TEST(GlyphronStart, GraftablCheckAndItsBypass) {
  const std::string& notice = lgtest::kGraftablNotice;
  for (int alter : {-1, 0, 7}) {  // -1: no font loaded; else one pixel row of ä changed
    Sim s;
    if (alter < 0)
      s.m.upperFont.reset();
    else
      (*s.m.upperFont)[32 + alter] ^= 0x01;
    s.run(game::runGlyphron, {}, Exit{1});
    EXPECT_EQ(s.console(), "\n\n\n\n\n\n");
    EXPECT_EQ(s.out(), notice);
    EXPECT_EQ(s.bells(), 0u);
  }
  Sim s;
  s.m.upperFont.reset();
  s.host.press(key::kCtrlC).press(key::kEsc);
  s.run(game::runGlyphron, {"/G"}, Exit{0});
  EXPECT_EQ(s.out(), "");
}

TEST(GlyphronStart, DriverRegistrationAndGraphicsStartFailures) {
  Sim s;
  pc::MachineTestAccess::setDriverRegistrable(s.m, false);
  s.run(game::runGlyphron, {}, Exit{1});
  EXPECT_EQ(s.console(), "CGA: Invalid device driver file\n");

  Sim t;
  t.host.displayOpens = false;
  t.run(game::runGlyphron, {}, Exit{1});
  EXPECT_EQ(t.console(), kGlyphronBanner + "<BEL>\nGraphics init error: Graphics display could not be opened\n");
  EXPECT_EQ(t.out(), "");
}

// Plays GLYPHRON from what the screen shows: the row read from window 4 during its show, and
// a strategy that turns it into the keys to type at each prompt.
struct Player : Sim {
  std::string row;                      // the last row shown
  std::vector<std::string> rows;        // every row shown, in order
  std::vector<std::int64_t> showTimes;  // the delay of each show
  std::vector<std::string> scores;      // the score field at each prompt for an answer
  std::function<void(Player&)> strategy;
  Player() {
    host.timeOfDay = 4242 * 1000000000ULL;
    host.onDelay = [this](pc::Machine& mm, std::int64_t ms) {
      const std::string shown = shownRow(mm);
      if (!shown.empty() && readText(mm, 17, 92, 5, 2) != "WRONG") {  // a show, not the lost row
        row = shown;
        rows.push_back(shown);
        showTimes.push_back(ms);
      }
    };
    host.onKeyWait = [this](pc::Machine&) {
      if (host.keysLeft() == 0 && strategy) strategy(*this);
    };
  }
  // The score and top-score fields as drawn.
  std::string score() const { return readText(m, 264, 60, 5); }
  std::string top() const { return readText(m, 264, 40, 5); }
  static std::string codes(const std::string& r) {
    std::string s;
    for (unsigned char c : r) s += (s.empty() ? "" : ",") + std::to_string(c);
    return s;
  }
};

TEST(CodeGame, RowsFollowTheTimeOfDayToTheNanosecond) {
  // Games started a moment apart (one microsecond) show different rows.
  auto rows = [](std::uint64_t timeOfDay_ns) {
    Player p;
    p.host.timeOfDay = timeOfDay_ns;
    int goes = 0;
    p.strategy = [&](Player& pl) {
      if (goes++ < 3)
        pl.host.type(Player::codes(pl.row)).enter();
      else
        pl.host.type("1").enter().type("1").enter().press(key::kEsc);
    };
    p.run(game::runGlyphron, {}, Exit{0});
    return p.rows;
  };
  const std::uint64_t t = (14 * 3600 + 2) * 1000000000ULL + 123456789;
  EXPECT_EQ(rows(t), rows(t));
  EXPECT_NE(rows(t), rows(t + 1000));
}

TEST(CodeGame, ScoresRowLengthsShowTimesALostGoAndANewGame) {
  Player p;
  int goes = 0;
  p.strategy = [&](Player& pl) {
    if (goes == 8) {  // lose: two wrong answers to the ninth row
      pl.host.type("1").enter().type("1").enter();
      pl.host.check([&](pc::Machine& m) {
        EXPECT_EQ(readText(m, 17, 92, 5, 2), "WRONG");
        EXPECT_EQ(lgtest::pixelValues(m, 15, 90, 304, 107), "02");  // "WRONG" in light magenta only
        EXPECT_EQ(shownRow(m), pl.row);                 // the row again, in white
        ASSERT_FALSE(pl.row.empty());
        std::string listed;
        for (unsigned char c : pl.row) listed += std::to_string(c) + " ";
        listed.pop_back();
        EXPECT_EQ(readText(m, 4, 189, static_cast<int>(listed.size())), listed);
        EXPECT_EQ(readText(m, 4, 171, 19), "Give ascii codes: 1");
        EXPECT_EQ(readText(m, 15, 51, 9), "AGAIN: F3");
        EXPECT_EQ(readText(m, 15, 60, 9), "EXIT: ESC");
        EXPECT_EQ(pl.score(), "   18");
        EXPECT_EQ(pl.top(), "   18");
        // The lost-game sound: ten 300 Hz bursts of 80 ms with pauses of 25 or 105 ms.
        const auto& t = m.tones();
        ASSERT_EQ(t.size(), 20u);
        for (int i = 0; i < 10; ++i) {
          EXPECT_EQ(t[2 * i].freq_hz, 300);
          EXPECT_EQ(t[2 * i + 1].t_ms - t[2 * i].t_ms, 80);
          if (i) {
            const auto pause = t[2 * i].t_ms - t[2 * i - 1].t_ms;
            EXPECT_TRUE(pause == 25 || pause == 105) << pause;
          }
        }
      });
      pl.host.ext(key::kF1).type("x").ext(key::kF3);
      pl.host.check([&](pc::Machine&) {
        EXPECT_EQ(pl.score(), "    0");
        EXPECT_EQ(pl.top(), "   18");  // kept for the next game of the run
      });
      pl.host.press(key::kCtrlC).press(key::kEsc);
      ++goes;
      return;
    }
    pl.scores.push_back(pl.score());
    pl.host.type(Player::codes(pl.row)).enter();
    ++goes;
  };
  p.run(game::runGlyphron, {}, Exit{0});
  EXPECT_EQ(p.scores, (std::vector<std::string>{"    0", "    1", "    3", "    6", "   10", "   13", "   15", "   16"}));
  std::vector<std::size_t> lengths;
  for (const auto& r : p.rows) lengths.push_back(r.size());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 2, 3, 4, 3, 2, 1, 2, 3, 3, 1}));
  EXPECT_EQ(p.showTimes, (std::vector<std::int64_t>{2000, 2450, 2900, 3350, 2800, 2250, 1700, 2150, 2600, 2550, 2000}));
  EXPECT_EQ(p.bells(), 3u);  // TRY AGAIN, F1 and x at the end-of-game prompt
  EXPECT_EQ(p.m.videoMode(), 3);
  EXPECT_FALSE(p.m.graphicsActive());
  EXPECT_FALSE(p.m.breakCheck());
}

// Keys pressed while the row is shown (here its right codes and Enter) and during the lost-game
// sound (here Esc) are dropped: the answer prompt and the end-of-game prompt wait for new keys.
TEST(CodeGame, KeysPressedDuringTheShowAndTheLostGameSoundAreDropped) {
  Player p;
  std::string ahead;  // pressed during the next delay
  bool pressedDuringShow = false;
  const auto show = p.host.onDelay;
  p.host.onDelay = [&, show](pc::Machine& m, std::int64_t ms) {
    show(m, ms);
    if (!pressedDuringShow && p.rows.size() == 1) {
      pressedDuringShow = true;
      ahead = Player::codes(p.row) + "\r";
    }
    for (unsigned char c : ahead) m.pushKey(c);
    ahead.clear();
  };
  int step = 0;
  p.strategy = [&](Player& pl) {
    if (step++) return;
    pl.host.check([&](pc::Machine& m) {
      EXPECT_EQ(pl.rows.size(), 1u);  // still the first row: the answer typed during its show is gone
      EXPECT_EQ(pl.score(), "    0");
      EXPECT_EQ(readText(m, 4, 171, 18), "Give ascii codes: ");  // then the cursor, nothing typed
    });
    pl.host.type("1").enter();
    pl.host.check([&](pc::Machine&) { ahead = "\x1b"; });  // Esc during the lost-game sound
    pl.host.type("1").enter();
    pl.host.check([&](pc::Machine& m) {
      EXPECT_EQ(readText(m, 17, 92, 5, 2), "WRONG");
      EXPECT_EQ(readText(m, 15, 51, 9), "AGAIN: F3");
      EXPECT_TRUE(m.graphicsActive());
    });
    pl.host.press(key::kEsc);
  };
  p.run(game::runGlyphron, {}, Exit{0});
  EXPECT_TRUE(pressedDuringShow);
  EXPECT_TRUE(ahead.empty());
  ASSERT_EQ(p.rows.size(), 2u);  // the first row and its second look, no other
  EXPECT_EQ(p.rows[0], p.rows[1]);
}

TEST(CodeGame, AnswerFormsHintsAndSecondAttempts) {
  Player p;
  int step = 0;
  p.strategy = [&](Player& pl) {
    const std::string c = Player::codes(pl.row);
    switch (step++) {
      case 0:  // unreadable answers are asked again without counting
        ASSERT_FALSE(pl.row.empty());
        pl.host.type("87;91").enter();
        pl.host.check([&](pc::Machine& m) {
          EXPECT_EQ(readText(m, 4, 180, 18), "Usage e.g. for W[9");
          EXPECT_EQ(readText(m, 4, 189, 14), "write 87,91,57");
          EXPECT_EQ(pl.bells(), 1u);
        });
        pl.host.type("300").enter().enter().type(" ,,").enter();
        pl.host.check([&](pc::Machine&) { EXPECT_EQ(pl.bells(), 1u); });
        pl.host.type(" ,$" + [&] { char b[8]; std::snprintf(b, sizeof b, "%X", static_cast<unsigned char>(pl.row[0])); return std::string(b); }() + ", ").enter();
        break;
      case 1:  // L = 2: wrong, then right at the second attempt: no points, L moves on
        pl.host.type(c + ",0").enter();
        pl.host.check([&](pc::Machine& m) {
          EXPECT_EQ(readText(m, 17, 92, 9, 2), "TRY AGAIN");
          EXPECT_EQ(pl.bells(), 2u);
        });
        break;
      case 2:
        pl.host.type("+" + c).enter();
        break;
      case 3:
        EXPECT_EQ(pl.row.size(), 3u);
        EXPECT_EQ(pl.score(), "    1");
        EXPECT_EQ(readText(pl.m, 17, 92, 9, 2), "         ");  // TRY AGAIN gone
        pl.host.press(key::kCtrlC).press(key::kEsc);
        break;
    }
  };
  p.run(game::runGlyphron, {"/n"}, Exit{0});
  ASSERT_GE(p.showTimes.size(), 3u);
  ASSERT_GE(p.rows.size(), 3u);
  EXPECT_EQ(p.showTimes[2], 1500 + 500 * 2 - 50 * 2);  // the second look at the same row
  EXPECT_EQ(p.rows[1], p.rows[2]);
  EXPECT_EQ(p.top(), "    1");
}

TEST(PlainGame, ScoresToSeventhRowCaseAndBlanks) {
  Player p;
  int goes = 0;
  p.strategy = [&](Player& pl) {
    ++goes;
    if (goes == 1) {
      pl.host.type("   ").enter();  // empty after trimming: asked again, nothing counted
      pl.host.check([&](pc::Machine& m) { EXPECT_EQ(readText(m, 4, 171, 16), "What was shown: "); });
      pl.host.type(pl.row + "  ").enter();
    } else if (goes <= 8) {
      pl.scores.push_back(pl.score());
      pl.host.type(pl.row).enter();
    } else {
      pl.scores.push_back(pl.score());
      pl.host.type(" " + pl.row).enter().type(pl.row + "x").enter();  // a blank in front counts
      pl.host.check([&](pc::Machine& m) {
        EXPECT_EQ(readText(m, 17, 92, 5, 2), "WRONG");
        EXPECT_EQ(readText(m, 4, 180, 18), std::string(18, ' '));  // no codes in the ordinary game
        EXPECT_EQ(m.tones().size(), 0u);                          // /s
      });
      pl.host.press(key::kEsc);
    }
  };
  p.run(game::runGlyphron, {"/o", "/S"}, Exit{0});
  EXPECT_EQ(p.scores, (std::vector<std::string>{"    1", "    3", "    6", "   10", "   15", "   21", "   28", "   34"}));
  std::vector<std::size_t> lengths;
  for (const auto& r : p.rows) lengths.push_back(r.size());
  EXPECT_EQ(lengths, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7, 6, 5, 5}));
  EXPECT_EQ(p.bells(), 0u);  // the TRY AGAIN beep is silenced by /s
}

TEST(PlainGame, LineInputRoomEditingAndRefusedKeys) {
  Player p;
  p.strategy = [&](Player& pl) {
    // 22 characters fit after "What was shown: "; the 23rd beeps.
    pl.host.type(std::string(23, 'a'));
    pl.host.check([&](pc::Machine& m) {
      EXPECT_EQ(pl.bells(), 1u);
      // The last two cells: the 22nd "a" and the cursor block.
      EXPECT_EQ(lgtest::pixelRows(m, 4 + 8 * 37, 171, 4 + 8 * 39 - 1, 178),
                "0000000000000000\n"
                "0000000033333333\n"
                "0333300033333333\n"
                "0000330033333333\n"
                "0333330033333333\n"
                "3300330033333333\n"
                "0333033033333333\n"
                "0000000000000000\n");
    });
    pl.host.press(8).type("b").press(key::kEsc).press(8).ext(key::kLeft).press(9).press(key::kEsc).enter();
    pl.host.check([&](pc::Machine&) { EXPECT_EQ(pl.bells(), 3u); });  // Left, Tab
    pl.host.press(key::kCtrlC).press(key::kEsc);
  };
  p.run(game::runGlyphron, {"/o"}, Exit{0});
}

#if LG_WINDOW_KEYS
// Key presses as the window turns them into PC codes (the press's key, modifiers and text), at
// the game's prompts.
struct WindowPress {
  const char* what;
  std::int32_t sym;
  std::uint16_t mod;
  const char* text;
};

void pressInWindow(pc::ScriptedHost& host, const WindowPress& p) {
  std::vector<int> codes;
  if (!pc::sdl::keyCodes(p.sym, p.mod, p.text, codes)) pc::key::textCodes(p.text, pc::CodePage::cp437(), codes);
  for (int c : codes) host.press(c);
}

TEST(WindowKeys, RefusedKeysBeepAndChangeNothing) {
  const std::vector<WindowPress> atAnswer = {
      {"typed heart (3)", SDLK_UNKNOWN, 0, "\u2665"},    {"typed note (13)", SDLK_UNKNOWN, 0, "\u266a"},
      {"AltGr+Z left arrow (27)", SDLK_z, KMOD_RALT, "\u2190"}, {"typed inverse bullet (8)", SDLK_UNKNOWN, 0, "\u25d8"},
      {"Alt+A", SDLK_a, KMOD_LALT, "a"},                 {"Alt+1", SDLK_1, KMOD_LALT, "1"},
      {"Alt+Backspace", SDLK_BACKSPACE, KMOD_LALT, ""},  {"Ctrl+A (1)", SDLK_a, KMOD_LCTRL, ""},
      {"Ctrl+] (29)", SDLK_RIGHTBRACKET, KMOD_LCTRL, ""}, {"keypad 4, Num Lock off", SDLK_KP_4, 0, ""},
      {"Menu", SDLK_APPLICATION, 0, ""},                 {"Shift+F3", SDLK_F3, KMOD_LSHIFT, ""}};
  const std::vector<WindowPress> atAgain = {
      {"Shift+F3", SDLK_F3, KMOD_LSHIFT, ""}, {"Ctrl+F3", SDLK_F3, KMOD_LCTRL, ""},
      {"Alt+F3", SDLK_F3, KMOD_LALT, ""},     {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, ""},
      {"typed left arrow", SDLK_UNKNOWN, 0, "\u2190"}};
  Player p;
  int step = 0;
  p.strategy = [&](Player& pl) {
    if (step++) return;
    pl.host.type("1");
    std::size_t bells = 0;
    for (const auto& press : atAnswer) {
      pressInWindow(pl.host, press);
      pl.host.check([&, what = press.what, want = ++bells](pc::Machine& m) {
        EXPECT_EQ(pl.bells(), want) << what;
        EXPECT_EQ(readText(m, 4, 171, 19), "Give ascii codes: 1") << what;  // the game goes on
      });
    }
    // Ctrl+Backspace is code 127, a character at the answer prompt (⌂); Backspace takes it away.
    pressInWindow(pl.host, {"Ctrl+Backspace", SDLK_BACKSPACE, KMOD_LCTRL, ""});
    pl.host.check([&](pc::Machine& m) { EXPECT_EQ(readText(m, 4, 171, 20), "Give ascii codes: 1\x7F"); });
    pressInWindow(pl.host, {"Backspace", SDLK_BACKSPACE, 0, ""});
    // Ctrl+H is Backspace's code, 8, as on the PC: it takes a typed 2 away.
    auto line = std::make_shared<std::string>();
    pl.host.check([&, line](pc::Machine& m) { *line = readText(m, 4, 171, 24); });
    pressInWindow(pl.host, {"2", SDLK_2, 0, "2"});
    pl.host.check([&, line](pc::Machine& m) { EXPECT_NE(readText(m, 4, 171, 24), *line); });
    pressInWindow(pl.host, {"Ctrl+H", SDLK_h, KMOD_LCTRL, ""});
    pl.host.check([&, line, want = bells](pc::Machine& m) {
      EXPECT_EQ(pl.bells(), want);
      EXPECT_EQ(readText(m, 4, 171, 24), *line);
    });
    pressInWindow(pl.host, {"Ctrl-C", SDLK_c, KMOD_LCTRL, ""});
    for (const auto& press : atAgain) {
      pressInWindow(pl.host, press);
      pl.host.check([&, what = press.what, want = ++bells](pc::Machine& m) {
        EXPECT_EQ(pl.bells(), want) << what;
        EXPECT_EQ(readText(m, 15, 51, 9), "AGAIN: F3") << what;
        EXPECT_EQ(pl.rows.size(), 1u) << what;  // no new game
      });
    }
    pressInWindow(pl.host, {"Ctrl+[, Esc's code", SDLK_LEFTBRACKET, KMOD_LCTRL, ""});
  };
  p.run(game::runGlyphron, {"/n"}, Exit{0});
  EXPECT_EQ(p.host.keysLeft(), 0u);
}

TEST(WindowKeys, LetterAndCombiningAccentTypeTheAccentedLetter) {
  Player p;
  p.strategy = [&](Player& pl) {
    if (!pl.host.keysLeft() && pl.rows.size() == 1) {
      pressInWindow(pl.host, {"e and combining acute", SDLK_UNKNOWN, 0, "e\u0301"});
      pressInWindow(pl.host, {"A and combining ring", SDLK_UNKNOWN, 0, "A\u030a"});
      pl.host.check([&](pc::Machine& m) { EXPECT_EQ(readText(m, 4, 171, 18), "What was shown: \x82\x8F"); });
      pl.host.press(key::kCtrlC).press(key::kEsc);
    }
  };
  p.run(game::runGlyphron, {"/o"}, Exit{0});
}
#endif  // LG_WINDOW_KEYS

TEST(Sequences, CharacterSetsAndShowTimes) {
  auto draw = [](std::vector<std::string> args) {
    Sim s;
    game::GameRun g(s.m);
    s.m.args = args;
    game::GETSWITCHES(g);
    s.m.seedRandom(7);
    std::array<int, 256> seen{};
    for (int i = 0; i < 4000; ++i)
      for (unsigned char c : game::RANDSEQFN(g, 7)) ++seen[c];
    return seen;
  };
  auto complete = draw({"/d", "/n"});
  EXPECT_EQ(complete[32], 0);
  EXPECT_EQ(complete[255], 0);
  EXPECT_GT(complete[0], 0);
  EXPECT_GT(complete[7], 0);
  EXPECT_GT(complete[200], 0);
  auto ascii = draw({"/n"});
  for (int c = 0; c < 256; ++c) EXPECT_EQ(ascii[c] > 0, c >= 33 && c <= 126) << c;
  auto dflt = draw({});
  for (int c : {134, 132, 148, 143, 142, 153}) EXPECT_GT(dflt[c], 180) << c;  // about 280 each
  EXPECT_EQ(dflt[127] + dflt[128] + dflt[200], 0);

  Sim s;
  game::GameRun g(s.m);
  EXPECT_EQ(game::RNDRANGEFN(g, 5, 4), 0);
  EXPECT_EQ(game::RNDRANGEFN(g, 7, 7), 7);
  EXPECT_EQ(game::RANDSEQFN(g, 0), "");
  const std::vector<std::array<int, 3>> table = {{1, 0, 2000}, {2, 1, 2450}, {4, 3, 3350}, {7, 6, 4700}, {1, 40, 1000}};
  for (const auto& [L, A, t] : table) EXPECT_EQ(game::showTime_ms(L, A), t);
}

TEST(Sequences, DifficultSetDrawsEveryCodeButTheBlankAnd255) {
  // /d draws from 0..31 and 33..254, and from all of them; with /n as well (the complete set
  // decides first).
  for (std::vector<std::string> args : {std::vector<std::string>{"/d"}, {"/n", "/D"}}) {
    Sim s;
    game::GameRun g(s.m);
    s.m.args = args;
    game::GETSWITCHES(g);
    s.m.seedRandom(11);
    std::set<int> drawn;
    for (int i = 0; i < 3000; ++i)
      for (unsigned char c : game::RANDSEQFN(g, 7)) drawn.insert(c);
    std::set<int> complete;
    for (int c = 0; c <= 254; ++c)
      if (c != 32) complete.insert(c);
    EXPECT_EQ(drawn, complete) << args[0];
  }
}

TEST(Parsecodes, Forms) {
  Sim s;
  game::GameRun g(s.m);
  auto parse = [&](const std::string& text) {
    std::string codes;
    bool ok;
    game::PARSECODES(g, text, codes, ok);
    return ok ? codes : std::string("FAIL");
  };
  const std::pair<const char*, std::string> read[] = {
      {"87,91,57", "W[9"}, {"87 91 57", "W[9"}, {",87, 91,,57,", "W[9"},
      {"$57", "W"},        {"$5a", "Z"},        {"$5f", "_"},  // the last hexadecimal digit,
      {"$5F", "_"},        {"$aF", "\xAF"},     {"$A0", "\xA0"},  // in either case
      {"+87", "W"},        {"-0", std::string(1, '\0')}, {"0,255", std::string("\0\xFF", 2)}};
  for (const auto& [text, codes] : read) EXPECT_EQ(parse(text), codes) << text;
  for (const char* bad : {"", " , ", "256", "-1", "2147483648", "87;91", "$", "+", "8a", "$G"})
    EXPECT_EQ(parse(bad), "FAIL") << bad;
  EXPECT_EQ(s.bells(), 6u);  // only the parts that are not numbers beep
}

}  // namespace
