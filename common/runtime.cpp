// Failure report, memory guard, screen save and restore, keyboard flush, bells, standard I/O.
#include "common/runtime.h"

#include <cstring>

#include "common/banner.h"

namespace common {

void PROGFAIL(Run& run, const Str& module) {
  run.pc.writeLn("PROGRAM FAILURE IN MODULE " + module);
  run.pc.writeLn("PLEASE DOCUMENT THE DETAILS AND NOTIFY THE AUTHOR, #7");
  run.pc.halt(pc::kExitSoftware);
}

// Refuses to go on when the largest free block is kMemGuardNeed (12 194) bytes or less, so a block
// of exactly that size is refused too. Only past this test does SAVEDSCRN stop being null, so a
// program must run this before it passes *SAVEDSCRN to SAVESCRN.
void MEMGUARD(Run& run) {
  if (run.pc.largestFreeBlock() <= kMemGuardNeed) {
    const auto& id = run.id;
    if (id.bannerLeadingEmpty)
      BANNERLN(run, id.title, id.version, id.date);
    else
      BANNER(run, id.title, id.version, id.date);
    run.pc.writeLn(EMAILFN(run));
    if (id.guardBellAlways)
      BEEP(run);
    else
      OPTBEEP(run);
    run.pc.writeLn();
    run.pc.writeLn("OUT OF MEMORY");
    run.pc.halt(pc::kExitNoMemory);
  }
  run.pc.allocate(kScrnRecSize);
  run.savedStorage_ = std::make_unique<SCRNREC>();
  // A plain pointer into the record that savedStorage_ owns: it is valid as long as the Run lives
  // and must not be deleted.
  run.SAVEDSCRN = run.savedStorage_.get();
}

void SAVESCRN(Run& run, SCRNREC& rec) {
  const std::uint8_t* mem = run.pc.segment(run.pc.textSegment());
  std::memcpy(rec.data(), mem, kScrnRecSize);
  // The copy above fills all 4002 bytes, so the cursor is stored after it; stored earlier, it
  // would be overwritten.
  rec[4000] = static_cast<std::uint8_t>(run.pc.whereX());
  rec[4001] = static_cast<std::uint8_t>(run.pc.whereY());
}

void RESTSCRN(Run& run, const SCRNREC& rec) {
  std::memcpy(run.pc.segment(run.pc.textSegment()), rec.data(), kScrnRecSize);
  run.pc.gotoXY(rec[4000], rec[4001]);
  run.pc.screenRestored();
}

void FLUSHKBD(Run& run) { run.pc.flushKeyboard(); }

void BEEP(Run& run) { run.pc.write("\a"); }

void OPTBEEP(Run& run) {
  if (!run.SOUNDOFF) BEEP(run);
}

void DOSSTDIO(Run& run) { run.pc.dosStdio(); }

}  // namespace common
