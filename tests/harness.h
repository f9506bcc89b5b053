// Test helpers: a machine on the scripted host, whole-program runs that must end with the exit
// code the test names and with the script used up, screen regions as text and pixel pictures
// (compared whole, so a failure shows the picture), golden files, temporary vocabulary files,
// and reading the game's rows back from the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/picture/pixels.h"
#include "platform/testing/scripted_host.h"

namespace lgtest {

namespace fs = std::filesystem;
using pc::key::kEnter;

// The exit code a whole-program run must end with.
struct Exit {
  int code;
};

// Lines y1..y2 of a character grid, columns x1..x2 of each, as UTF-8 text with trailing blanks
// dropped, every line ending in "\n".
inline std::string textRegion(const std::function<std::uint8_t(int x, int y)>& charAt, int x1, int y1, int x2,
                              int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    std::string line;
    for (int x = x1; x <= x2; ++x) line += static_cast<char>(charAt(x, y));
    line = pc::CodePage::cp437().toUtf8(line, true);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

// A fresh machine with a scripted host and a plain 80x25 screen; relative file names start from
// the process's current directory. When the test ends, every key of the script must have been
// read and every check run.
struct Sim {
  pc::ScriptedHost host;
  pc::Machine m{host};
  Sim() = default;
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;
  ~Sim() {
    const std::string left = host.leftOver();
    if (left != reported_) ADD_FAILURE() << "the test ended with " << left;
  }
  // Runs a whole program (or a part of one, as a function of the machine returning its exit
  // code), its arguments CP437; it must end with the exit code expected and
  // with the script used up: a program that stops early leaves keys unread or checks unrun.
  template <typename Program>
  void run(Program program, std::vector<std::string> args, Exit expected) {
    m.args = std::move(args);  // CP437; file names are made UTF-8 for the system
    m.hostArgs.clear();
    const int code = pc::runProgram(m, program);  // a part of a program stops as a whole one does
    host.end();
    EXPECT_EQ(code, expected.code) << "exit code";
    reported_ = host.leftOver();
    EXPECT_EQ(reported_, "") << "the program ended before its script";
  }
  // The console text as a person reads it (UTF-8), bells shown as "<BEL>".
  std::string console() const { return readable(m.consoleLog()); }
  std::string out() const { return readable(m.stdoutLog()); }
  static std::string readable(const std::string& cp437) {
    std::string s;
    for (char c : cp437) {
      if (c == '\a') s += "<BEL>";
      else s += pc::CodePage::cp437().toUtf8(std::string(1, c));
    }
    return s;
  }
  std::size_t bells() const { return m.bells().size(); }
  // Screen rows as UTF-8 text, trailing blanks dropped.
  std::string row(int r) const {
    std::string s = pc::CodePage::cp437().toUtf8(m.rowText(r), true);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string screen() const { return text(1, 1, pc::kCols, pc::kRows); }
  // The text of a screen region, columns x1..x2 of rows y1..y2, a line each.
  std::string text(int x1, int y1, int x2, int y2) const {
    return textRegion([this](int x, int y) { return m.charAt(x, y); }, x1, y1, x2, y2);
  }
  // Text of the interior row r (1-based) of a screen rectangle: columns x1..x2.
  std::string cells(int x1, int x2, int y) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(m.charAt(x, y));
    return pc::CodePage::cp437().toUtf8(s, true);
  }

 private:
  std::string reported_;  // what run() has already reported left of the script
};

// CP437 text from UTF-8 source literals.
inline std::string cp(const std::string& utf8) { return pc::CodePage::cp437().fromUtf8(utf8); }

// A temporary directory, removed at the end of the test.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "lgtest-XXXXXX").string();
    path = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream f(path / name, std::ios::binary);
    f << bytes;
    return (path / name).string();
  }
};

// A vocabulary file in CP437 with CR LF line ends from lines.
inline std::string vocText(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string s;
  for (const auto& l : lines) s += l + eol;
  return s;
}

// n pairs "w1".."wn" / "t1".."tn" with the titles First and Second.
inline std::vector<std::string> numberedPairs(int n) {
  std::vector<std::string> lines = {"First", "Second"};
  for (int i = 1; i <= n; ++i) lines.push_back("w" + std::to_string(i)), lines.push_back("t" + std::to_string(i));
  return lines;
}

// n characters drawn from screen (x, y) at the given magnification, read back through the font;
// a blank cell reads as ' ', a picture that is no character's as '?'.
inline std::string readText(const pc::Machine& m, int x, int y, int n, int size = 1) {
  return pc::glyphText(m, x, y, n, size);
}

// The graphics pixels of a screen region as rows of digits 0..3, a line each.
inline std::string pixelRows(const pc::Machine& m, int x1, int y1, int x2, int y2) {
  std::string out;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) out += static_cast<char>('0' + m.pixel(x, y));
    out += '\n';
  }
  return out;
}

// The pixel values that occur in a screen region, as digits in order ("03": black and white).
inline std::string pixelValues(const pc::Machine& m, int x1, int y1, int x2, int y2) {
  bool seen[4] = {};
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) seen[m.pixel(x, y) & 3] = true;
  std::string out;
  for (int v = 0; v < 4; ++v)
    if (seen[v]) out += static_cast<char>('0' + v);
  return out;
}

// A golden file in tests/golden. With LG_UPDATE_GOLDEN set in the environment, expectGolden
// writes what it was given instead of comparing (to record a screen that changed on purpose).
inline std::string goldenPath(const std::string& name) { return std::string(LG_SOURCE_DIR) + "/tests/golden/" + name; }
inline std::string golden(const std::string& name) {
  std::ifstream f(goldenPath(name), std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}
inline void expectGolden(const std::string& name, const std::string& actual) {
  if (std::getenv("LG_UPDATE_GOLDEN")) {
    std::ofstream(goldenPath(name), std::ios::binary) << actual;
    return;
  }
  EXPECT_EQ(actual, golden(name)) << "golden file tests/golden/" << name;
}

// The row of a go as shown in window 4 (double size from screen (17, 132)), blanks dropped.
inline std::string shownRow(const pc::Machine& m) {
  std::string s = readText(m, 17, 132, 9, 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace lgtest
