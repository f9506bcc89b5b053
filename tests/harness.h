// Test helpers: a machine on the scripted host, whole-program runs, screen dumps, temporary
// vocabulary files, and reading the game's rows back from the picture.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/scripted_host.h"

namespace lgtest {

namespace fs = std::filesystem;
using pc::key::kEnter;

// A fresh machine with a scripted host and a plain 80x25 screen; relative file names start from
// the process's current directory.
struct Sim {
  pc::ScriptedHost host;
  pc::Machine m{host};
  template <typename Program>
  int run(Program program, std::vector<std::string> args) {
    m.args = std::move(args);  // CP437; file names are made UTF-8 for the system
    m.hostArgs.clear();
    return program(m);
  }
  // The console text as a person reads it (UTF-8), bells shown as "<BEL>".
  std::string console() const { return readable(m.consoleLog()); }
  std::string out() const { return readable(m.stdoutLog()); }
  static std::string readable(const std::string& cp437) {
    std::string s;
    for (char c : cp437) {
      if (c == '\a') s += "<BEL>";
      else s += pc::cp437ToUtf8(std::string(1, c));
    }
    return s;
  }
  std::size_t bells() const { return m.bells().size(); }
  // Screen rows as UTF-8 text, trailing blanks dropped.
  std::string row(int r) const {
    std::string s = pc::cp437ToUtf8(m.rowText(r), true);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string screen() const {
    std::string s;
    for (int r = 1; r <= pc::kRows; ++r) s += row(r) + "\n";
    return s;
  }
  // Text of the interior row r (1-based) of a screen rectangle: columns x1..x2.
  std::string cells(int x1, int x2, int y) const {
    std::string s;
    for (int x = x1; x <= x2; ++x) s += static_cast<char>(m.charAt(x, y));
    return pc::cp437ToUtf8(s, true);
  }
};

// CP437 text from UTF-8 source literals.
inline std::string cp(const std::string& utf8) { return pc::utf8ToCp437(utf8); }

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
// a blank cell reads as ' '.
inline std::string readText(const pc::Machine& m, int x, int y, int n, int size = 1) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    std::array<std::uint8_t, 8> rows{};
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c)
        if (m.pixel(x + 8 * size * i + size * c, y + size * r) != 0)
          rows[r] = static_cast<std::uint8_t>(rows[r] | (0x80 >> c));
    int found = rows == std::array<std::uint8_t, 8>{} ? ' ' : '?';
    for (int code = 1; code < 256 && found == '?'; ++code)
      if (code != 32 && pc::kFont8x8[code] == rows) found = code;
    s += static_cast<char>(found);
  }
  return s;
}

// The row of a go as shown in window 4 (double size from screen (17, 132)), blanks dropped.
inline std::string shownRow(const pc::Machine& m) {
  std::string s = readText(m, 17, 132, 9, 2);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace lgtest
