// Makes pictures of both programs from the emulated PC, so they always match the code: the
// game's play screen (at its first prompt, or with a row shown) and the exam screen mid-exam.
// Used for the README and by the window and page end-to-end tests; game-row also prints the
// row's character codes, as the player types them. exam-first-437 is the first question's screen
// with its codes drawn in code page 437's glyphs whatever page the vocabulary chose (what a host
// that ignored the active page would show).
//   lg_picture game-prompt|game-row OUT.png|OUT.ppm [SECONDS_SINCE_MIDNIGHT [ARGUMENTS...]]
//   lg_picture exam|exam-first|exam-first-437 OUT.png|OUT.ppm [VOCABULARY]
//   lg_picture exam-text OUT.png|OUT.ppm [ARGUMENTS...]   (the text LEXIDRIL leaves in its window:
//                                                       its console, then its standard output)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "exam/exam.h"
#include "game/game.h"
#include "platform/text/codepage.h"
#include "platform/picture/consoleview.h"
#include "platform/picture/pixels.h"
#include "platform/testing/scripted_host.h"

namespace {

struct Image {
  int w, h;
  std::vector<std::uint32_t> rgb;  // 0xFFRRGGBB
};

Image gamePicture(const pc::Machine& m) {
  Image img{pc::kGfxWidth, pc::kGfxHeight, std::vector<std::uint32_t>(pc::kGfxWidth * pc::kGfxHeight)};
  pc::graphicsFrame(m, img.rgb.data());
  return img;
}

// The 80x25 text screen as a VGA card draws it, 640x400 in the 8x16 font.
Image textPicture(const pc::Machine& m) {
  Image img{pc::kTextPixelWidth, pc::kTextPixelHeight,
            std::vector<std::uint32_t>(pc::kTextPixelWidth * pc::kTextPixelHeight)};
  pc::textFrame(m, img.rgb.data(), true);
  return img;
}

// The row of the first go as the player types it ("87,91,57"): read back through the font from
// window 4, where it is drawn double size from screen (17, 132).
std::string rowCodes(const pc::Machine& m) {
  std::string codes;
  for (int i = 0; i < 9; ++i) {
    const int code = pc::glyphAt(m, 17 + 16 * i, 132, 2);
    if (code == ' ') break;
    codes += (codes.empty() ? "" : ",") + std::to_string(code);
  }
  return codes;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n, std::uint32_t c = 0) {
  c = ~c;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

void put32(std::vector<std::uint8_t>& v, std::uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<std::uint8_t>(x >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
  put32(out, static_cast<std::uint32_t>(data.size()));
  std::vector<std::uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32(body.data(), body.size()));
}

// A PNG with the image data in stored (uncompressed) deflate blocks.
std::vector<std::uint8_t> png(const Image& img) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < img.h; ++y) {
    raw.push_back(0);
    for (int x = 0; x < img.w; ++x) {
      const std::uint32_t c = img.rgb[static_cast<std::size_t>(y * img.w + x)];
      raw.push_back(static_cast<std::uint8_t>(c >> 16));
      raw.push_back(static_cast<std::uint8_t>(c >> 8));
      raw.push_back(static_cast<std::uint8_t>(c));
    }
  }
  std::vector<std::uint8_t> z = {0x78, 0x01};
  for (std::size_t off = 0; off < raw.size(); off += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - off);
    z.push_back(off + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n)), z.push_back(static_cast<std::uint8_t>(n >> 8));
    z.push_back(static_cast<std::uint8_t>(~n)), z.push_back(static_cast<std::uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(off),
             raw.begin() + static_cast<std::ptrdiff_t>(off + n));
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  put32(z, (b << 16) | a);
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> ihdr;
  put32(ihdr, static_cast<std::uint32_t>(img.w));
  put32(ihdr, static_cast<std::uint32_t>(img.h));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", ihdr);
  chunk(out, "IDAT", z);
  chunk(out, "IEND", {});
  return out;
}

bool save(const Image& img, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
    f << "P6\n" << img.w << " " << img.h << "\n255\n";
    for (std::uint32_t c : img.rgb) f.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
  } else {
    const auto bytes = png(img);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lg_picture game-prompt|game-row OUT.png|OUT.ppm [SECONDS [ARGUMENTS...]]\n"
                         "       lg_picture exam|exam-first|exam-first-437 OUT.png|OUT.ppm [VOCABULARY]\n"
                         "       lg_picture exam-text OUT.png|OUT.ppm [ARGUMENTS...]\n");
    return 2;
  }
  const std::string what = argv[1], out = argv[2];
  pc::ScriptedHost host;
  pc::Machine m(host);
  Image img{0, 0, {}};
  bool taken = false;
  if (what == "game-prompt" || what == "game-row") {
    const std::uint64_t seconds = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 8 * 3600 + 15 * 60;
    host.timeOfDay = seconds * 1000000000ULL;
    m.setCommandLine({argv + std::min(argc, 4), argv + argc});
    if (what == "game-row") {  // the first go, its row on the screen
      host.onDelay = [&](pc::Machine& mm, std::int64_t) {
        if (!taken) img = gamePicture(mm), taken = true, std::printf("%s\n", rowCodes(mm).c_str());
      };
    } else {
      host.check([&](pc::Machine& mm) { img = gamePicture(mm), taken = true; });
    }
    host.press(pc::key::kCtrlC).press(pc::key::kEsc);
    game::runGlyphron(m);
  } else if (what == "exam-first" || what == "exam-first-437") {  // the exam screen at the first question
    host.check([&](pc::Machine& mm) {
      if (what == "exam-first") {
        img = textPicture(mm);
      } else {
        const pc::CodePage& chosen = mm.codePage();
        mm.setCodePage(pc::CodePage::cp437());
        img = textPicture(mm);
        mm.setCodePage(chosen);
      }
      taken = true;
    });
    host.press(pc::key::kCtrlC).press(pc::key::kTab);
    m.setCommandLine({argc > 3 ? argv[3] : "sample.voc"});
    exam::runLexidril(m);
  } else if (what == "exam-text") {  // what the window shows after a run without the exam screen
    char cwd[4096];
    m.currentDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
    m.setCommandLine({argv + 3, argv + argc});
    exam::runLexidril(m);
    pc::ConsoleView view;
    view.write(m.consoleLog());
    view.write(m.stdoutLog());
    img = Image{pc::kTextPixelWidth, pc::kTextPixelHeight,
                std::vector<std::uint32_t>(pc::kTextPixelWidth * pc::kTextPixelHeight)};
    view.render(m.codePage(), img.rgb.data());
    taken = true;
  } else if (what == "exam") {
    const std::string voc = argc > 3 ? argv[3] : "sample.voc";
    char cwd[4096];
    m.currentDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
    host.type(pc::CodePage::cp437().fromUtf8("école")).enter().type("prof").enter().type("professeur").enter();
    host.type("eleve").enter();
    host.check([&](pc::Machine& mm) { img = textPicture(mm), taken = true; });
    host.press(pc::key::kCtrlC).press(pc::key::kTab);
    m.args = {voc};
    exam::runLexidril(m);
  }
  if (!taken) {
    std::fprintf(stderr, "lg_picture: no picture taken\n");
    return 1;
  }
  return save(img, out) ? 0 : 1;
}
