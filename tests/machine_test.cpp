// The emulated PC's text console and the CP437 conversions, and the scripted host's account of
// a script the program did not use up.
#include <gtest/gtest-spi.h>

#include <memory>

#include "harness.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;

TEST(Console, WindowRelativeCursorWrapAndScroll) {
  Sim s;
  s.m.setWindow(11, 3, 14, 4);  // 4 columns, 2 rows
  s.m.write("abcdefghij");
  EXPECT_EQ(s.text(10, 2, 15, 5),  // "abcd" scrolled away; nothing outside the window
            "\n"
            " efgh\n"
            " ij\n"
            "\n");
  EXPECT_EQ(s.m.whereX(), 3);
  EXPECT_EQ(s.m.whereY(), 2);
  s.m.gotoXY(5, 1);                     // outside: ignored
  EXPECT_EQ(s.m.whereX(), 3);
}

TEST(Console, InsertAndDeleteLineStayInsideTheWindow) {
  Sim s;
  for (int r = 1; r <= 5; ++r) s.m.gotoXY(1, r), s.m.write(std::string(1, static_cast<char>('0' + r)));
  s.m.setWindow(1, 2, 80, 4);
  s.m.gotoXY(1, 1);
  s.m.deleteLine();
  EXPECT_EQ(s.text(1, 1, 1, 5), "1\n3\n4\n\n5\n");
  s.m.insertLine();
  EXPECT_EQ(s.text(1, 1, 1, 5), "1\n\n3\n4\n5\n");
}

TEST(Console, ControlCodesActAndBellsAreRecorded) {
  Sim s;
  s.m.write("ab\bX\r\nc\a");
  EXPECT_EQ(s.row(1), "aX");
  EXPECT_EQ(s.row(2), "c");
  EXPECT_EQ(s.bells(), 1u);
  s.m.dosStdio();
  s.m.writeLn("to stdout\a");
  EXPECT_EQ(s.out(), "to stdout<BEL>\n");
  EXPECT_EQ(s.row(3), "");
}

TEST(Console, ColoursMakeTheAttribute) {
  Sim s;
  s.m.setTextColour(14);
  s.m.setTextBackground(1);
  EXPECT_EQ(s.m.textAttr(), 0x1E);
  s.m.setTextColour(4);
  EXPECT_EQ(s.m.textAttr(), 0x14);
}

TEST(Keyboard, FlushDropsTypeAheadAndExtendedKeysComeInTwoCodes) {
  Sim s;
  s.m.pushKey('a');
  s.m.flushKeyboard();
  s.host.ext(pc::key::kF3);
  EXPECT_EQ(s.m.readKey(), 0);
  EXPECT_TRUE(s.m.keyPressed());
  EXPECT_EQ(s.m.readKey(), 61);
  EXPECT_THROW(s.m.readKey(), pc::ScriptExhausted);
}

TEST(ScriptedHost, AProgramThatStopsEarlyFailsItsRun) {
  // Reads one key, then stops as a range check does: exit code 0, the rest of the script unread.
  auto stopsEarly = [](pc::Machine& m) {
    return pc::runProgram(m, [](pc::Machine& mm) {
      mm.readKey();
      mm.halt(0);
      return 5;
    });
  };
  {
    Sim s;
    s.host.type("ab").check([](pc::Machine&) {}).enter();
    EXPECT_NONFATAL_FAILURE(s.run(stopsEarly, {}, Exit{0}),
                            "2 unread key code(s) (98 13), 1 unrun check(s)");
  }
  {
    Sim s;
    s.host.type("a").check([](pc::Machine&) {});
    EXPECT_NONFATAL_FAILURE(s.run(stopsEarly, {}, Exit{0}), "1 unrun check(s)");
  }
  {
    Sim s;  // the script used up, but the exit code is not the one named
    s.host.type("a");
    EXPECT_NONFATAL_FAILURE(s.run(stopsEarly, {}, Exit{5}), "exit code");
  }
  {
    // A check added after the end would never run: the end of the test reports it.
    auto s = std::make_unique<Sim>();
    s->host.type("a");
    s->run(stopsEarly, {}, Exit{0});
    s->host.check([](pc::Machine&) {});
    EXPECT_NONFATAL_FAILURE(s.reset(), "the test ended with 1 check(s) added after the end");
  }
  {
    // Keys a routine left unread are reported at the end of the test too.
    auto s = std::make_unique<Sim>();
    s->host.type("xy");
    EXPECT_EQ(s->m.readKey(), 'x');
    EXPECT_NONFATAL_FAILURE(s.reset(), "the test ended with 1 unread key code(s) (121)");
  }
}

TEST(Sound, ThePictureIsShownBeforeEachToneAndEachDelay) {
  // A real host's drawing takes time: done before a tone starts, it never lengthens the tone.
  struct Recorder : pc::ScriptedHost {
    std::vector<std::string> calls;
    void present(pc::Machine&) override { calls.push_back("present"); }
    void tone(int freq_hz) override { calls.push_back("tone " + std::to_string(freq_hz)); }
    pc::Report sleep(pc::Machine& m, std::int64_t delay_ms) override {
      calls.push_back("sleep " + std::to_string(delay_ms));
      return ScriptedHost::sleep(m, delay_ms);
    }
  } host;
  pc::Machine m(host);
  m.sound(300);
  m.delay(80);
  m.sound(300);  // no change: nothing to do
  m.noSound();
  EXPECT_EQ(host.calls, (std::vector<std::string>{"present", "tone 300", "present", "sleep 80", "present", "tone 0"}));
}

TEST(Cp437, RoundTripsAndConversions) {
  for (int c = 1; c < 256; ++c) EXPECT_EQ(pc::CodePage::cp437().fromUnicode(pc::CodePage::cp437().toUnicode(static_cast<std::uint8_t>(c))), c) << c;
  EXPECT_EQ(pc::CodePage::cp437().toUtf8("\x82" "cole \xAE\xCD\xBC"), "école «═╝");
  EXPECT_EQ(pc::CodePage::cp437().fromUtf8("école"), "\x82" "cole");
  EXPECT_EQ(pc::CodePage::cp437().fromUtf8("e\xCC\x81"), "\x82");  // e + combining acute
  EXPECT_EQ(pc::CodePage::cp437().fromUtf8("€\xFF"), "??");
  EXPECT_EQ(pc::CodePage::cp437().fromUtf8("å"), "\x86");
  EXPECT_EQ(pc::CodePage::cp437().glyph8x8(static_cast<std::uint8_t>(132)), (std::array<std::uint8_t, 8>{0x66, 0x00, 0x3C, 0x06, 0x3E, 0x66, 0x3F, 0x00}));
  EXPECT_EQ(pc::CodePage::cp437().glyph8x8(static_cast<std::uint8_t>(0)), (std::array<std::uint8_t, 8>{}));
  // The C locale's plain ASCII goes by several names (glibc's, emscripten's); all read as UTF-8.
  for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "ASCII", "US-ASCII"}) EXPECT_TRUE(pc::readsAsUtf8(name)) << name;
  for (const char* name : {"ISO-8859-1", "GB18030", ""}) EXPECT_FALSE(pc::readsAsUtf8(name)) << name;
}

TEST(Utf8Decoder, RejectsOverlongSurrogatesAndStrayBytes) {
  auto decode = [](const std::string& bytes) {
    pc::Utf8Decoder d;
    std::u32string out;
    for (unsigned char b : bytes) {
      char32_t c;
      auto r = d.feed(b, c);
      if (r == pc::Utf8Decoder::Result::kChar) out += c;
      if (r == pc::Utf8Decoder::Result::kInvalid) out += U'!';
    }
    return out;
  };
  EXPECT_EQ(decode("a\xC3\xA9"), U"aé");
  EXPECT_EQ(decode("\xC0\xAF"), U"!!");      // C0 never starts a sequence
  EXPECT_EQ(decode("\xED\xA0\x80"), U"!");   // a surrogate
  EXPECT_EQ(decode("\x80"), U"!");
  EXPECT_EQ(decode("\xF0\x9F\x98\x80"), U"\U0001F600");
}

}  // namespace
