// The web host: both programs in a browser page (WebAssembly). The machine's screen is drawn
// into the page's canvas (GLYPHRON's 320x200 picture, LEXIDRIL's 80x25 text screen as 640x400
// pixels in the 8x16 font); keys come from the page's keyboard events; the loudspeaker and the
// bell sound through Web Audio. Waits block the program without using the CPU: the program is
// suspended (ASYNCIFY) until a key event or a timer resumes it. What a terminal shows outside
// the screen goes to the page's text panel, in the order a terminal shows it.
//
// The page's side is Module.lg, set by the page before the module starts (hosts/web/page.js).
// The page makes one run (lgNewRun: a PageRun, whose host and disk hold everything of the run),
// places the run's files on its disk, hands it the keys it translates, and runs the program on it
// (lgRun); the module holds nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/keys.h"
#include "platform/picture/screen_picture.h"

namespace pc {
class Disk;
class MemoryDisk;
}  // namespace pc

namespace pc::web {

// What the page's key handler hands over: a key's name (KeyboardEvent.key) and place
// (KeyboardEvent.code), NUL-ended.
struct KeyExchange {
  char key[64];
  char code[32];
};

class WebHost : public Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  // Runs a program on a fresh machine with this host: the command line as typed (UTF-8, split as
  // a shell splits it); the machine's disk is `files` when given.
  int run(int (*program)(Machine&), const char* commandLine, std::shared_ptr<Disk> files);

  // The page's key handler calls these synchronously (they never wait) to translate an event;
  // the codes wait here until the program asks for keys, so an accent that arrives on its own
  // meanwhile composes with the letter before it.
  KeyExchange& keyExchange() { return exchange_; }
  // The key press in keyExchange() queued: the number of codes it gave; -1: not the program's key.
  int keyCodes(bool ctrl, bool alt, bool shift, bool altGraph);
  // Text (UTF-8, NUL-ended) queued: whether any key waits now.
  bool textCodes(const char* utf8);

  void present(Machine& m) override;
  // The page's Stop is reported as a close request.
  Report waitForKey(Machine& m) override;
  Report pollKeys(Machine& m) override;
  Report sleep(Machine& m, std::int64_t delay_ms) override;
  std::int64_t now_ms() override;
  std::uint64_t timeOfDay_ns() override;
  void tone(int freq_hz) override;
  void bell(Stream to) override;
  // Text to the page's text panel.
  void text(Stream to, std::string_view codes, const CodePage& page) override;
  Report textModeSet() override;
  void screenRestored() override;
  // The screen is cleared and the loudspeaker falls silent.
  void programEnded() override;
  // A halt: the page ends the run with the exit code.
  [[noreturn]] void endRun(int code) override;
  int detectAdapter() override { return kAdapterCga; }
  bool openGraphics() override;
  void closeGraphics() override;
  void graphicsText(int x, int y, int size, int value, std::string_view cp437) override;

 private:
  void clearScreen();
  // The text screen's characters as text for the page (screen readers), when they changed.
  void reportScreenText(const Machine& m);
  // The picture's texts that are still to be seen, as rows of text for the page.
  void reportPictureText(const Machine& m);
  void sendScreenText(const std::string& codeRows, int rowLength, int cursorRow, const CodePage& page);
  // The code page keys are translated in: the running machine's.
  const CodePage& keyPage() const;

  KeyExchange exchange_{};
  key::KeyQueue keys_;
  const Machine* machine_ = nullptr;  // the machine of the run, while it runs
  struct DrawnText {
    int x, y, size, value;
    std::string cp437;
  };
  std::vector<DrawnText> drawnTexts_;  // texts drawn on the picture, the newest last

  enum class Screen { kNone, kText, kGraphics } screen_ = Screen::kNone;
  ScreenPicture picture_{PixelOrder::kRgbaBytes};  // what the canvas shows, RGBA in memory order
  std::string screenText_;            // the text screen as last reported to the page
  int screenTextCursor_ = 0;
};

// The working directory of a run: the page puts the files a run may open here.
inline constexpr const char* kWorkDir = "/home/web_user";

// One run on the page: its host, and the disk the page puts the run's files on (lgPlaceFile,
// lgPlaceDir; web_files.cpp), whose working directory is kWorkDir.
struct PageRun {
  WebHost host;
  std::shared_ptr<MemoryDisk> disk;
  PageRun();
};

}  // namespace pc::web
