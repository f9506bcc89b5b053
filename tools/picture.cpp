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
#include <png.h>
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

bool save(const Image& img, const std::string& path) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".ppm") == 0) {
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << img.w << " " << img.h << "\n255\n";
    for (std::uint32_t c : img.rgb) f.put(static_cast<char>(c >> 16)).put(static_cast<char>(c >> 8)).put(static_cast<char>(c));
    return static_cast<bool>(f);
  }
  // A PNG, written by libpng from 8-bit RGB rows.
  std::vector<std::uint8_t> rows;
  rows.reserve(img.rgb.size() * 3);
  for (std::uint32_t c : img.rgb)
    rows.insert(rows.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c)});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(img.w);
  image.height = static_cast<png_uint_32>(img.h);
  image.format = PNG_FORMAT_RGB;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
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
    m.placeTextLeft();
    img = Image{pc::kTextPixelWidth, pc::kTextPixelHeight,
                std::vector<std::uint32_t>(pc::kTextPixelWidth * pc::kTextPixelHeight)};
    pc::textFrame(m, img.rgb.data(), false);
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
