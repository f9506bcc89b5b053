// LEXIDRIL in the languages of the other code pages, on the scripted host: the page chosen from
// the vocabulary, the words as the screen shows them (its codes read through that page), answers
// typed as a UTF-8 keyboard sends them (through the terminal's key decoder, in the active page),
// relaxed matching with capitals, the alphabetical order and the exchanged languages. Also the
// files people have: UTF-8 with a bad byte, Windows-1252, non-breaking spaces, typographic
// characters.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "exam/exam.h"
#include "harness.h"
#include "hosts/term/keymap.h"

namespace {

using lgtest::Exit;
using lgtest::Sim;
using lgtest::TempDir;
namespace key = pc::key;

// A vocabulary file written as given (bytes), and the exam screen as the user saw it at the last
// wait for a key, read through the page that was active then.
struct PageSim : Sim {
  TempDir dir;
  std::array<std::uint8_t, 4000> snap{};
  const pc::CodePage* shownPage = nullptr;

  explicit PageSim(const std::string& fileBytes) {
    dir.write("v.voc", fileBytes);
    m.currentDirectory = dir.path.string();
    host.onKeyWait = [this](pc::Machine& mm) {
      std::memcpy(snap.data(), mm.segment(pc::kSegColour), snap.size());
      shownPage = &mm.codePage();
    };
  }
  void run(std::vector<std::string> args, Exit expected) {
    args.push_back("v");
    Sim::run(exam::runLexidril, args, expected);
  }
  // Columns x1..x2 of screen row y as shown, trailing blanks dropped.
  std::string shot(int x1, int x2, int y) const {
    std::string codes;
    for (int x = x1; x <= x2; ++x) codes += static_cast<char>(snap[((y - 1) * 80 + x - 1) * 2]);
    if (!shownPage) {
      ADD_FAILURE() << "the program never waited for a key: no screen was seen";
      return "";
    }
    std::string s = shownPage->toUtf8(codes, true);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  // Window 3 (asked words), window 4 (translations), window 5 (answers), lines 1..n.
  std::string w3(int n) const { return lines(2, 38, 6, n); }
  std::string w4(int n) const { return lines(41, 77, 6, n); }
  std::string w5(int row) const { return shot(2, 58, 21 + row); }
  std::string right() const { return shot(61, 77, 23); }
  std::string lines(int x1, int x2, int top, int n) const {
    std::string s;
    for (int i = 0; i < n; ++i) s += shot(x1, x2, top + i) + "\n";
    return s;
  }
  // UTF-8 as a terminal sends it, decoded by the terminal host's key decoder in the page that is
  // active when the program waits, then Enter.
  PageSim& typeUtf8(const std::string& utf8) {
    host.check([utf8](pc::Machine& mm) {
      pc::term::KeyDecoder decoder;
      pc::key::KeyQueue keys;
      decoder.feed(utf8, 0, mm.codePage(), keys);
      decoder.expire(mm.codePage(), keys);
      for (int c : keys.take()) mm.pushKey(c);
    });
    host.enter();
    return *this;
  }
};

std::string utf8File(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

struct LanguageCase {
  const char* language;
  int page;
  std::vector<std::string> lines;  // the foreign language first
  std::string sorted;              // the foreign words in alphabetical order, a line each
  std::string typed;               // the first pair's foreign word as typed, in capitals
};

void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.language; }

const LanguageCase kLanguages[] = {
    {"Polish", 852,
     {"Polski", "English", "łódź", "boat", "żaba", "frog", "ćma", "moth", "dom", "house", "zima", "winter", "lody",
      "ice cream", "cel", "goal"},
     "cel\nćma\ndom\nlody\nłódź\nzima\nżaba\n", "ŁÓDŹ"},
    {"Czech", 852,
     {"Čeština", "English", "řeka", "river", "čaj", "tea", "cesta", "road", "dům", "house", "rok", "year", "sůl",
      "salt"},
     "cesta\nčaj\ndům\nrok\nřeka\nsůl\n", "ŘEKA"},
    {"Turkish", 857,
     {"Türkçe", "English", "şeker", "sugar", "çay", "tea", "cam", "glass", "dağ", "mountain", "ışık", "light",
      "ot", "grass", "öğretmen", "teacher", "su", "water"},
     "cam\nçay\ndağ\nışık\not\nöğretmen\nsu\nşeker\n", "ŞEKER"},
    {"Russian", 866,
     {"Русский", "English", "щука", "pike", "вода", "water", "ёж", "hedgehog", "яблоко", "apple", "дом", "house",
      "есть", "to eat", "школа", "school"},
     "вода\nдом\nесть\nёж\nшкола\nщука\nяблоко\n", "ЩУКА"},
    {"Greek", 737,
     {"Ελληνικά", "English", "ψωμί", "bread", "νερό", "water", "ώρα", "hour", "σπίτι", "house", "άνθρωπος", "man",
      "βιβλίο", "book"},
     "άνθρωπος\nβιβλίο\nνερό\nσπίτι\nψωμί\nώρα\n", "ΨΩΜΊ"},
    // Letters of U+0080..U+00FF that code page 437 lacks (ã, õ) choose the page too.
    {"Portuguese", 850,
     {"Português", "English", "coração", "heart", "água", "water", "pão", "bread", "limão", "lemon", "maçã",
      "apple", "irmã", "sister", "põe", "puts"},
     "água\ncoração\nirmã\nlimão\nmaçã\npão\npõe\n", "CORAÇÃO"},
};

class Language : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(Language, ListedInItsAlphabetsOrderOnItsPage) {
  const LanguageCase& c = GetParam();
  PageSim s(utf8File(c.lines));
  s.host.press(key::kTab);
  s.run({"/d", "/a"}, Exit{0});
  ASSERT_NE(s.shownPage, nullptr);
  EXPECT_EQ(s.shownPage->number(), c.page);
  EXPECT_EQ(s.shot(2, 20, 4), c.lines[0]);  // window 3's title
  const int n = static_cast<int>(c.lines.size() / 2 - 1);
  EXPECT_EQ(s.w3(n), c.sorted);
}

TEST_P(Language, ATypedAnswerInCapitalsIsRightWithTheLanguagesExchanged) {
  const LanguageCase& c = GetParam();
  PageSim s(utf8File(c.lines));
  s.typeUtf8(c.typed);
  s.host.check([&](pc::Machine&) {
    EXPECT_EQ(s.shot(2, 20, 4), "English");
    EXPECT_EQ(s.w3(1), c.lines[3] + "\n");
    EXPECT_EQ(s.w4(1), c.lines[2] + "\n");  // the foreign word, as stored
    EXPECT_EQ(s.w5(1), "Translate: " + c.typed);
    EXPECT_EQ(s.right().substr(0, 6), "Right:");
    EXPECT_NE(s.right(), "Right:      0.0 %");
  });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run({"/s"}, Exit{0});
  EXPECT_EQ(s.m.tones().size(), 0u);  // no wrong answer
}

INSTANTIATE_TEST_SUITE_P(Table, Language, ::testing::ValuesIn(kLanguages));

TEST(TypedText, ADecomposedAccentComposesAtTheAnswer) {
  // e U+0301, z U+0307 and N U+0303, as some input methods and pastes send them; the last one
  // written that way in the file as well.
  for (auto [file, typed, answer] :
       {std::tuple<std::string, std::string, std::string>{"English\nFrench\nschool\nécole\n", "e\xCC\x81" "cole", "école"},
        {"English\nPolski\nfrog\nżaba\n", "z\xCC\x87" "aba", "żaba"},
        {"English\nSpanish\nSPAIN\nESPAN\u0303A\n", "ESPAN\xCC\x83" "A", "ESPAÑA"}}) {
    PageSim s(file);
    s.typeUtf8(typed);
    s.host.check([&](pc::Machine&) {
      EXPECT_EQ(s.w5(1), "Translate: " + answer);
      EXPECT_EQ(s.w4(1), answer + "\n");  // the stored word, composed
      EXPECT_EQ(s.right(), "Right:    100.0 %");
    });
    s.host.press(key::kTab);
    s.run({}, Exit{0});
  }
}

// The files of the issue reports: what the listing shows.
struct FileCase {
  const char* what;
  std::string bytes;
  std::string words, translations;  // windows 3 and 4 of the listing
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.what; }

const std::string kFrenchUtf8 =
    "English\nFrench\nFrench\nFrançais\nschool\nécole, collège\npupil\nélève\nboy\ngarçon\nwindow\nfenêtre\n"
    "forest\nforêt\nhospital\nhôpital\ncastle\nchâteau\ncream\ncrème\n";
const std::string kFrenchShown = "Français\nécole, collège\nélève\ngarçon\nfenêtre\nforêt\nhôpital\nchâteau\ncrème\n";

class Files : public ::testing::TestWithParam<FileCase> {};

TEST_P(Files, ListedAsWritten) {
  const FileCase& c = GetParam();
  PageSim s(c.bytes);
  s.host.press(key::kTab);
  s.run({"/d"}, Exit{0});
  const int n = static_cast<int>(std::count(c.words.begin(), c.words.end(), '\n'));
  EXPECT_EQ(s.w3(n), c.words);
  EXPECT_EQ(s.w4(n), c.translations);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Files,
    ::testing::Values(
        FileCase{"UTF-8 with one byte that is not: that byte alone is a ?", kFrenchUtf8 + "coffee\ncaf\xE9\nhe\nil\n",
                 "French\nschool\npupil\nboy\nwindow\nforest\nhospital\ncastle\ncream\ncoffee\nhe\n",
                 kFrenchShown + "caf?\nil\n"},
        FileCase{"Windows-1252", "English\r\nFrench\r\ncoffee\r\ncaf\xE9\r\nschool\r\n\xE9" "cole\r\nheart\r\nc\x9Cur\r\n"
                 "today\r\naujourd\x92hui\r\n",
                 "coffee\nschool\nheart\ntoday\n", "café\nécole\ncoeur\naujourd'hui\n"},
        FileCase{"Windows-1252 with the euro sign, which code page 437 writes as EUR",
                 "English\r\nFrench\r\ncoffee\r\ncaf\xE9\r\nprice\r\n2 \x80 the cup\r\nschool\r\n\xE9" "cole\r\n"
                 "heart\r\nc\x9Cur\r\n",
                 "coffee\nprice\nschool\nheart\n", "café\n2 EUR the cup\nécole\ncoeur\n"},
        FileCase{"code page 437 with box characters and its letters",
                 "* \xC9\xCD\xCD\xCD\xCD\xBB\r\n* \xBA vocabulary \xBA\r\n* \xC8\xCD\xCD\xCD\xCD\xBC\r\nEnglish\r\n"
                 "French\r\nschool\r\n\x82" "cole\r\nboy\r\ngar\x87on\r\nbrother\r\nfr\x8Are\r\n",
                 "school\nboy\nbrother\n", "école\ngarçon\nfrère\n"},
        FileCase{"a decomposed file (accents written apart) reads in the page of its letters",
                 "English\nC\u030Ces\u030Ctina\nriver\nr\u030Ceka\ntea\nc\u030Caj\nspoon\nlz\u030Ci\u0301ce\n",
                 "river\ntea\nspoon\n", "\u0159eka\n\u010Daj\nl\u017E\u00EDce\n"},
        FileCase{"a short UTF-8 file with one stray byte stays UTF-8",
                 "English\nFrench\nFrench\nFran\u00E7ais\nschool\n\u00E9cole\nboy\ngar\u00E7on\npupil\n\u00E9l\u00E8ve\n"
                 "window\nfen\u00EAtre\ncoffee\ncaf\xE9\n",
                 "French\nschool\nboy\npupil\nwindow\ncoffee\n",
                 "Fran\u00E7ais\n\u00E9cole\ngar\u00E7on\n\u00E9l\u00E8ve\nfen\u00EAtre\ncaf?\n"},
        FileCase{"Polish in code page 852, as DOS editors wrote it",
                 "English\r\nPolish\r\nbook\r\nksi\xA5\xBEka\r\nwhite\r\nbia\x88y\r\nlittle\r\nma\x88o\r\nfriday\r\npi\xA5tek\r\n",
                 "book\nwhite\nlittle\nfriday\n", "książka\nbiały\nmało\npiątek\n"},
        FileCase{"Czech in Windows-1250",
                 "English\r\nCzech\r\nriver\r\n\xF8" "eka\r\nfour\r\n\xE8ty\xF8i\r\nhorse\r\nk\xF9\xF2\r\nspoon\r\nl\x9E\xED" "ce\r\n",
                 "river\nfour\nhorse\nspoon\n", "řeka\nčtyři\nkůň\nlžíce\n"},
        FileCase{"Russian in code page 866",
                 "English\r\nRussian\r\nwater\r\n\xA2\xAE\xA4\xA0\r\nbook\r\n\xAA\xAD\xA8\xA3\xA0\r\nhouse\r\n\xA4\xAE\xAC\r\nmilk\r\n\xAC\xAE\xAB\xAE\xAA\xAE\r\n",
                 "water\nbook\nhouse\nmilk\n", "вода\nкнига\nдом\nмолоко\n"},
        FileCase{"Russian in Windows-1251",
                 "English\r\nRussian\r\nwater\r\n\xE2\xEE\xE4\xE0\r\nbook\r\n\xEA\xED\xE8\xE3\xE0\r\nhouse\r\n\xE4\xEE\xEC\r\nmilk\r\n\xEC\xEE\xEB\xEE\xEA\xEE\r\n",
                 "water\nbook\nhouse\nmilk\n", "вода\nкнига\nдом\nмолоко\n"},
        FileCase{"Greek in Windows-1253",
                 "English\r\nGreek\r\nsoul\r\n\xF8\xF5\xF7\xDE\r\nwater\r\n\xED\xE5\xF1\xFC\r\nhouse\r\n\xF3\xF0\xDF\xF4\xE9\r\nsea\r\n\xE8\xDC\xEB\xE1\xF3\xF3\xE1\r\nfriend\r\n\xF6\xDF\xEB\xEF\xF2\r\n",
                 "soul\nwater\nhouse\nsea\nfriend\n", "ψυχή\nνερό\nσπίτι\nθάλασσα\nφίλος\n"},
        FileCase{"typographic characters take their plain equivalents",
                 "English\nFrench\ntoday\naujourd’hui\nquote\n“oui” „ja“\ndash\na–b—c‐d\nand so on\netc…\nheart\ncœur, Œuvre\n",
                 "today\nquote\ndash\nand so on\nheart\n",
                 "aujourd'hui\n\"oui\" \"ja\"\na-b-c-d\netc...\ncoeur, OEuvre\n"}));

TEST(Files, ANonBreakingSpaceIsABlank) {
  // U+00A0 inside an answer and after its separator.
  PageSim s("English\nFrench\nthe cat\nle\u00a0chat\nschool\nécole,\u00a0collège\n");
  s.typeUtf8("le chat");
  s.typeUtf8("collège");
  s.host.check([&](pc::Machine&) {
    EXPECT_EQ(s.w4(2), "le chat\nécole, collège\n");
    EXPECT_EQ(s.right(), "Right:    100.0 %");
  });
  s.host.press(key::kTab);
  s.run({}, Exit{0});
}

TEST(Files, TypographicApostropheAnsweredWithAPlainOne) {
  PageSim s("English\nFrench\ntoday\naujourd’hui\n");
  s.typeUtf8("aujourd'hui");
  s.host.check([&](pc::Machine&) { EXPECT_EQ(s.right(), "Right:    100.0 %"); });
  s.host.press(key::kTab);
  s.run({}, Exit{0});
}

// Where the set of an 8-bit file is a guess, or the page taken cannot show every character, the
// person is told before the screen opens.
TEST(Files, AGuessAndCharactersNoPageShowsAreSaid) {
  const struct {
    const char* what;
    std::string bytes;
    std::string said;
  } cases[] = {
      {"a sure guess says nothing", "English\r\nPolish\r\nbook\r\nksi\xA5\xBEka\r\nwhite\r\nbia\x88y\r\n", ""},
      {"one letter twice: \xF1 or \xF1?", "English\r\nSpanish\r\nsir\r\nse\xF1or\r\ntomorrow\r\nma\xF1" "ana\r\n",
       "v.voc: read as Windows-1252 (a guess)\n"},
      {"Polish and Russian: code page 866 holds the most, the Polish letters it lacks are said",
       "Polish\nRussian\nksi\u0105\u017Cka\n\u043A\u043D\u0438\u0433\u0430\nbia\u0142y\n\u0431\u0435\u043B\u044B\u0439\n"
       "\u017C\u00F3\u0142w\n\u0447\u0435\u0440\u0435\u043F\u0430\u0445\u0430\n",
       "v.voc: 6 characters cannot be shown in code page 866 (shown as ?)\n"},
  };
  for (const auto& c : cases) {
    PageSim s(c.bytes);
    s.host.press(key::kTab);
    s.run({"/d"}, Exit{0});
    const std::string& shown = s.host.shownConsole;
    const std::size_t at = shown.find("v.voc:");
    EXPECT_EQ(at == std::string::npos ? "" : shown.substr(at, shown.find('\n', at) + 1 - at), c.said) << c.what;
  }
}

TEST(Files, ACodePage437FileKeepsPage437) {
  // Its codes are taken as they are, 255 included, and no other page is selected.
  PageSim s("English\r\nFrench\r\nschool\r\n\x82" "cole\xFF" "x\r\n");
  s.host.press(key::kTab);
  s.run({"/d"}, Exit{0});
  ASSERT_NE(s.shownPage, nullptr);
  EXPECT_EQ(s.shownPage->number(), 437);
  EXPECT_EQ(s.snap[((6 - 1) * 80 + 41 - 1) * 2], 0x82);
  EXPECT_EQ(s.snap[((6 - 1) * 80 + 46 - 1) * 2], 0xFF);
}

}  // namespace

namespace {

TEST(PagePicture, TheTextScreenIsDrawnInTheActivePagesFont) {
  // A Greek exam drawn as the window and the page draw it: the asked word's letters in code page
  // 737's glyphs (the same codes are other pictures in 437's font).
  PageSim s("Ελληνικά\nEnglish\nψωμί\nbread\n");
  std::vector<std::uint32_t> frame(pc::kTextPixelWidth * pc::kTextPixelHeight);
  s.host.check([&](pc::Machine& m) { pc::textFrame(m, frame.data(), false); });
  s.host.press(key::kCtrlC).press(key::kTab);
  s.run({}, Exit{0});
  const pc::CodePage& greek = *pc::CodePage::byNumber(737);
  const std::uint8_t psi = static_cast<std::uint8_t>(greek.fromUnicode(U'ψ'));
  ASSERT_EQ(s.snap[((6 - 1) * 80 + 2 - 1) * 2], psi);  // window 3, first line, first column
  const std::uint32_t fg = 0xFF000000u | pc::kPcRgb[14], bg = 0xFF000000u | pc::kPcRgb[1];
  auto drawn = [&](const pc::Glyph8x16& g) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (frame[(5 * 16 + y) * pc::kTextPixelWidth + 8 + x] != ((g[y] & (0x80 >> x)) ? fg : bg)) return false;
    return true;
  };
  EXPECT_TRUE(drawn(greek.glyph8x16(psi)));
  EXPECT_FALSE(drawn(pc::CodePage::cp437().glyph8x16(psi)));
}

}  // namespace
