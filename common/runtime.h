// The per-run state both programs share (sound-off setting, screen-save record) and the failure
// and exit routines: failure report, memory guard, screen save and restore, keyboard flush, bell
// and the switch of console output to the standard handles.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/exitstatus.h"
#include "platform/machine.h"

namespace common {

using Str = std::string;

// What each program shows in its banners and memory guard.
struct ProgramIdentity {
  Str title, version, date;
  Str emailLine;             // the program's own e-mail line (EMAILFN)
  bool bannerLeadingEmpty;   // MEMGUARD writes BANNERLN (game) or BANNER (exam)
  bool guardBellAlways;      // MEMGUARD rings BEEP (game) or OPTBEEP (exam)
};

// The screen-save record: 4000 bytes of screen image, then the cursor column and row.
inline constexpr int kScrnRecSize = 4002;
inline constexpr std::int64_t kMemGuardNeed = kScrnRecSize + 8192;  // 12 194
using SCRNREC = std::array<std::uint8_t, kScrnRecSize>;

// Program-wide data of one run; a program creates it, so each run starts fresh.
struct Run {
  Run(pc::Machine& m, const ProgramIdentity& ident) : pc(m), id(ident) {}
  pc::Machine& pc;
  const ProgramIdentity& id;
  bool SOUNDOFF = false;
  SCRNREC* SAVEDSCRN = nullptr;

 private:
  friend void MEMGUARD(Run&);
  std::unique_ptr<SCRNREC> savedStorage_;
};

[[noreturn]] void PROGFAIL(Run& run, const Str& module);
void MEMGUARD(Run& run);
void SAVESCRN(Run& run, SCRNREC& rec);
void RESTSCRN(Run& run, const SCRNREC& rec);
void FLUSHKBD(Run& run);
void BEEP(Run& run);
void OPTBEEP(Run& run);
void DOSSTDIO(Run& run);

}  // namespace common
