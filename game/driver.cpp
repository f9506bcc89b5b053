// GLYPHRON's main procedure: switches, usage text, start-up checks, the game loop, shutdown.
#include "game/game.h"
#include "common/banner.h"
#include "common/buildtexts.h"
#include "common/textutil.h"

namespace game {

using namespace common;


// Runs one session of the game, from the arguments to the exit status. The switches are read first
// into the flags of GameRun, which then decide whether the font check runs and which of the two
// games is played. A bad switch or a failed display check ends the program through halt, so later
// steps can count on the earlier ones. The text screen is saved before graphics mode starts and
// put back after it closes.
const common::ProgramIdentity kGameIdentity = {"Mnemoglyph", "1.0", "9-Mar-90", LG_EMAIL_GAME,
                                               true, true};

// Sets the defaults, then takes the arguments in order. Those without a leading slash are skipped
// without a message, which lets a lone ? through to runGlyphron.
void GETSWITCHES(GameRun& g) {
  g.SOUNDOFF = g.NOSCAND = g.ORDINARY = g.COMPLETE = false;
  g.GRAFCHECK = true;
  for (const Str& arg : g.pc.args) {
    if (arg.empty() || arg[0] != '/') continue;
    const Str s = LOWERFN(arg);
    if (s == "/d") g.COMPLETE = true;
    else if (s == "/g") g.GRAFCHECK = false;
    else if (s == "/n") g.NOSCAND = true;
    else if (s == "/o") g.ORDINARY = true;
    else if (s == "/s") g.SOUNDOFF = true;
    else {
      g.pc.writeLn();
      g.pc.writeLn("Invalid parameter " + arg);
      OPTBEEP(g);
      g.pc.halt(pc::kExitUsage);
    }
    // Rows of the complete set hold control codes that the ordinary game's line input
    // refuses, so /d and /o together could never be answered right.
    if (g.COMPLETE && g.ORDINARY) {
      // The test follows each switch, so either order stops at the second of the two: /o /d halts
      // on reading /d.
      OPTBEEP(g);
      g.pc.writeLn("The options /d and /o are incompatible");
      g.pc.halt(pc::kExitUsage);
    }
  }
}

void SHOWHELP(GameRun& g) {
  auto& m = g.pc;
  DOSSTDIO(g);
  m.writeLn(), m.writeLn(), m.writeLn();
  BANNERLN(g, "Mnemoglyph", "1.0", "9-Mar-90");
  m.writeLn(EMAILFN(g));
  m.writeLn();
  static const char* const kUsage[] = {
      "GLYPHRON [/d] [/g] [/n] [/o] [/s]",
      "           \xB3    \xB3    \xB3    \xB3    \xC0\xC4 sound off",
      "           \xB3    \xB3    \xB3    \xC0\xC4 ordinary easy memory game without ascii coding",
      "           \xB3    \xB3    \xC0\xC4 no Scandinavian characters",
      "           \xB3    \xC0\xC4 MsDos graftabl loaded checking bypass",
      "           \xC0\xC4 difficult, use the complete ascii set 0..255",
      "",
      "or GLYPHRON ?",
      "",
      "GLYPHRON is a version of the simple, conventional computerized memory game.",
      "You are shown for a moment an increasing number of characters, and you have",
      "to remember what you were shown. The trick in GLYPHRON is that you have to",
      "give the ascii values of the characters instead of the characters themselves.",
      "You are given two attempts at each go, but if the first is wrong, you get no",
      "points. If both the attempts are wrong, the game is over. Have fun and learn.",
  };
  for (const char* l : kUsage) m.writeLn(l);
}

int runGlyphron(pc::Machine& m) {
  return pc::runProgram(m, [](pc::Machine& pcm) {
    GameRun g(pcm);
    GETSWITCHES(g);
    // Help needs ? as the sole argument; with ? /s the game starts. It comes before the display
    // checks, so they cannot stop it.
    if (g.pc.args.size() == 1 && g.pc.args[0] == "?") {
      SHOWHELP(g);
      return 0;
    }
    CHKADAPTER(g);
    if (g.GRAFCHECK) CHKGRAFTABL(g);
    REGCGADRV(g);
    MEMGUARD(g);
    SAVESCRN(g, *g.SAVEDSCRN);
    g.pc.setBreakCheck(false);
    INITGRAF(g);
    g.pc.randomize();
    // Set once outside the loop, so the best score carries over from game to game until the
    // program ends.
    g.TOPSCORE = 0;
    do {
      PLAYSCREEN(g);
      g.pc.setColour(3);
      if (g.ORDINARY)
        PLAINGAME(g);
      else
        CODEGAME(g);
    } while (AGAINFN(g));
    CLOSEGRAF(g);
    RESTSCRN(g, *g.SAVEDSCRN);
    return 0;
  });
}

}  // namespace game
