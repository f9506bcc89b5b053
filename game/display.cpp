// Display checks: the adapter, the graphics font of codes 128..255, the built-in driver, and
// entering and leaving graphics mode.
#include <cstring>

#include "game/game.h"
#include "common/banner.h"

namespace game {

using namespace common;

// Gates the game on a usable display: the adapter, font, driver and mode steps each return when
// satisfied, or print a message and halt with kExitNoScreen. The main procedure runs them in that
// order, and CLOSEGRAF leaves graphics mode at the end. CHKADAPTER compares and prints the names
// made here, so changing a name changes which adapters pass.
Str ADAPTERFN(GameRun& g) {
  switch (g.pc.detectAdapter()) {
    case -2: return "NO GRAPHICS";
    case 1: return "CGA";
    case 2: return "MCGA";
    case 3: return "EGA";
    case 4: return "EGA64";
    case 5: return "EGAMono";
    case 6: return "IBM8514";
    case 7: return "HercMono";
    case 8: return "ATT400";
    case 9: return "VGA";
    case 10: return "PC3270";
    default: return "ERROR";
  }
}

void CHKADAPTER(GameRun& g) {
  const Str name = ADAPTERFN(g);
  // The match is on the exact name, so EGA64 and EGAMono do not pass as EGA, and an unknown code
  // stops the program as ERROR.
  if (name == "CGA" || name == "EGA" || name == "VGA" || name == "IBM8514") return;
  auto& m = g.pc;
  DOSSTDIO(g);
  BANNERLN(g, "GLYPHRON", "1.0", "9-Mar-90");
  m.writeLn(EMAILFN(g));
  OPTBEEP(g);
  m.writeLn();
  m.writeLn("Program aborted: The graphics adapter on your computer is " + name + ".");
  m.writeLn("This program uses CGA graphics, and requires a compatible CGA, EGA or VGA");
  m.writeLn("adapter.");
  m.halt(pc::kExitNoScreen);
}

bool GRAFTABLFN(GameRun& g) {
  // Without a loaded font the vector points at the interrupt table, which never holds the glyph.
  if (!g.pc.upperFont) return false;
  // The font starts at code 128 with 8 bytes to a character, so code 132 lies at (132 - 128) * 8 =
  // 32.
  return std::memcmp(g.pc.upperFont->data() + 32, kReferenceGlyph132.data(), 8) == 0;
}

void CHKGRAFTABL(GameRun& g) {
  if (GRAFTABLFN(g)) return;
  auto& m = g.pc;
  for (int i = 0; i < 6; ++i) m.writeLn();
  DOSSTDIO(g);
  BANNERLN(g, "Mnemoglyph", "1.0", "9-Mar-90");
  m.writeLn(EMAILFN(g));
  m.writeLn();
  // The lengths equal the text between the side bars, 40 and 47 characters; a reworded message
  // needs its line changed too.
  const Str line40(40, '\xC4'), line47(47, '\xC4');
  m.writeLn("\xDA" + line40 + "\xBF");
  m.writeLn("\xB3 MsDos graftabl.com has not been loaded.\xB3");
  m.writeLn("\xC0" + line40 + "\xD9");
  m.writeLn();
  m.writeLn("In order to be able to display the entire ascii character set in a graphics");
  m.writeLn("mode, you must first load the standard MsDos graftabl utility. There are some");
  m.writeLn("device drivers that may replace this need, and therefore you have a /g option");
  m.writeLn("available to bypass graftabl checking.");
  m.writeLn();
  m.writeLn("\xDA" + line47 + "\xBF");
  m.writeLn("\xB3 Apply GLYPHRON ? for the general instructions \xB3");
  m.writeLn("\xC0" + line47 + "\xD9");
  m.halt(pc::kExitNoScreen);
}

void REGCGADRV(GameRun& g) {
  if (g.pc.registerDriver() >= 0) return;
  g.pc.writeLn(Str("CGA") + ": " + pc::Machine::graphErrorMsg(g.pc.graphResult()));
  g.pc.halt(pc::kExitNoScreen);
}

void INITGRAF(GameRun& g) {
  const int result = g.pc.initGraph();
  if (result == 0) return;
  auto& m = g.pc;
  BANNERLN(g, "GLYPHRON", "1.0", "9-Mar-90");
  m.writeLn(EMAILFN(g));
  OPTBEEP(g);
  m.writeLn();
  m.writeLn(Str("Graphics init error: ") + pc::Machine::graphErrorMsg(result));
  m.halt(pc::kExitNoScreen);
}

void CLOSEGRAF(GameRun& g) {
  // The caller puts the saved text screen back after this, once graphics mode has been left.
  g.pc.restoreCrtMode();
  g.pc.closeGraph();
}

}  // namespace game
