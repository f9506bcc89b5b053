// The word store and the vocabulary loader: name resolution, devices, open errors, the line
// format (titles, pairs, comments, 64-character words, at most 1000 pairs).
#include "exam/exam.h"
#include "platform/cp437.h"
#include "shared/textutil.h"

namespace exam {

using namespace shared;

namespace {

// An empty line, the message lines, the bell, the stop with the given status.
[[noreturn]] void fileStop(ExamRun& r, int status, const Str& message, const Str& second = {}) {
  r.pc.writeLn();
  r.pc.writeLn(message);
  if (!second.empty()) r.pc.writeLn(second);
  OPTBEEP(r);
  r.pc.halt(status);
}

}  // namespace

void RESERVEWORDS(ExamRun& r) {
  r.pc.writeLn();
  if (r.pc.largestFreeBlock() <= kReserveNeed) {
    OPTBEEP(r);
    r.pc.writeLn("OUT OF MEMORY");
    r.pc.halt(pc::kExitNoMemory);
  }
  auto& s = r.store;
  r.pc.allocate(kWordListBytes);
  s.firstWords.assign(kStoreEntries, Str());
  r.pc.allocate(kWordListBytes);
  s.secondWords.assign(kStoreEntries, Str());
  r.pc.allocate(kWordListBytes);
  s.spareWords.assign(kStoreEntries, Str());
  r.pc.allocate(kStoreEntries);
  s.askable.assign(kStoreEntries, false);
}

void OPENVOC(ExamRun& r, Str& name, pc::TextFile& file) {
  const Str typed = name;
  // The system's bytes of the name as typed; the system resolves it, and the messages show the
  // full name it resolved (in CP437, "?" where a character has no CP437 form).
  std::string host = r.pc.hostName(typed);
  const std::string& cwd = r.pc.currentDirectory;
  if (ISDEVICEFN(typed) || pc::isDeviceFile(cwd, host))
    fileStop(r, pc::kExitNoInput, "FILE NAME " + typed + " NOT ACCEPTABLE");
  // ".voc" goes to a last component without an extension; a name that ends in "/" (or is empty,
  // ".", "..") names no file of its own and gets none.
  const std::size_t slash = host.rfind('/');
  const std::string base = host.substr(slash == std::string::npos ? 0 : slash + 1);
  if (!base.empty() && base.find('.') == std::string::npos) host += ".voc";
  const pc::OpenStatus st = file.open(cwd, host);
  name = pc::systemToCp437(st.fullName);
  const Str dir = pc::systemToCp437(st.dirName);
  switch (st.kind) {
    case pc::OpenStatus::kOk:
      return;
    case pc::OpenStatus::kNotAFile:
      fileStop(r, pc::kExitNoInput, "FILE NAME " + typed + " NOT ACCEPTABLE");
    case pc::OpenStatus::kFileNotFound:
      fileStop(r, pc::kExitNoInput, "FILE " + name + " NOT FOUND");
    case pc::OpenStatus::kPathNotFound:
      fileStop(r, pc::kExitNoInput, "PATH " + dir + " NOT FOUND");
    case pc::OpenStatus::kIsDirectory:
      fileStop(r, pc::kExitNoInput, name + " IS A DIRECTORY");
    case pc::OpenStatus::kOther:
      fileStop(r, pc::kExitNoInput, "FILE " + name + " IS NOT AVAILABLE",
               "MERIDIAN 5.0 RUN-TIME ERROR NUMBER " + std::to_string(st.sysErrno));
  }
}

int LOADVOC(ExamRun& r, const Str& nameIn) {
  Str name = nameIn;
  pc::TextFile file(kShortMax);
  OPENVOC(r, name, file);
  auto& s = r.store;
  int L = -1, n = 0;
  while (!file.atEnd() && n < kMaxPairs + 1) {
    Str line = RTRIMFN(LTRIMFN(file.readLine()));
    if (line.empty() || line[0] == '*') continue;
    ++L;
    n = L / 2;
    if (static_cast<int>(line.size()) > kWordMax) s.askable[n] = false;
    (L % 2 ? s.secondWords : s.firstWords)[n] = line.substr(0, kWordMax);
  }
  file.close();
  if (L >= 0 && L % 2 == 0) --n;
  if (n < 1) fileStop(r, pc::kExitDataError, "File " + name + " (nearly) empty");
  s.n = n;
  return n;
}

}  // namespace exam
