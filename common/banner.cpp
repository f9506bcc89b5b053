// Banner lines. The author's name, notices, address and e-mail lines come from the build
// (CMake cache variables) and are composed here each time a banner is written.
#include "common/banner.h"
#include "common/buildtexts.h"


namespace common {

Str AUTHORFN() { return Str(LG_AUTHOR_NAME).substr(0, 10); }

Str EMAILFN(const Run& run) { return run.id.emailLine; }

void BANNER(Run& run, const Str& title, const Str& version, const Str& date) {
  run.pc.writeLn(title + LG_NOTICE_SHORT + AUTHORFN() + ", (Ver. " + version + ") " + date);
  run.pc.writeLn(LG_ADDRESS_LINE);
}

void BANNERLN(Run& run, const Str& title, const Str& version, const Str& date) {
  run.pc.writeLn();
  BANNER(run, title, version, date);
}

void TITLELINES(Run& run, const Str& title, const Str& version, const Str& date) {
  run.pc.writeLn("  " + title + ", Ver " + version + LG_NOTICE_LONG + AUTHORFN());
  run.pc.write(Str("  ") + LG_ADDRESS_LINE + ", " + date);
}

}  // namespace common
