// The program's side of exam/module/module.h: KVTML and card packages through the readers' shared
// object, the progress store through the store's, each loaded the first time a run needs it.
// Delimited text needs no library and is read here. An object is looked for beside the program (a
// build tree), then where an installation puts it relative to the program (LG_MODULE_RELDIR):
// never on a search path, so no other folder's file can stand in for it.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

#include "exam/module/module.h"
#include "exam/progress.h"
#include "exam/readers/readers.h"
#include "exam/readers/words_block.h"

#ifndef LG_MODULE_RELDIR
#define LG_MODULE_RELDIR "../lib/lexidril"
#endif

namespace {

// One of the shared objects, loaded, with the calls the program makes of it bound; or why not.
struct Module {
  void* handle = nullptr;
  std::string problem;
  decltype(&lg_module_free) free = nullptr;
  template <typename F>
  bool bind(F& to, const char* name) {
    to = reinterpret_cast<F>(dlsym(handle, name));
    return to != nullptr;
  }
};

struct Readers : Module {
  decltype(&lg_read_words) readWords = nullptr;
  bool bindAll() { return bind(readWords, "lg_read_words"); }
};

struct Store : Module {
  decltype(&lg_store_open) open = nullptr;
  decltype(&lg_store_load) load = nullptr;
  decltype(&lg_store_save) save = nullptr;
  decltype(&lg_store_notice) notice = nullptr;
  decltype(&lg_store_close) close = nullptr;
  bool bindAll() {
    return bind(open, "lg_store_open") && bind(load, "lg_store_load") && bind(save, "lg_store_save") &&
           bind(notice, "lg_store_notice") && bind(close, "lg_store_close");
  }
};

std::string programFolder() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

// The object `name`, from beside the program or from where an installation puts it.
template <typename M>
M load(const char* name) {
  M m;
  const std::string folder = programFolder();
  std::string tried = name;
  for (const std::string& dir : {folder, folder + "/" LG_MODULE_RELDIR}) {
    const std::string file = dir + "/" + name;
    std::error_code ec;
    if (folder.empty() || !std::filesystem::exists(file, ec)) {
      tried = std::filesystem::path(file).lexically_normal().string();
      continue;
    }
    m.handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m.handle) {
      const char* why = dlerror();
      m.problem = why ? why : file + ": cannot be loaded";
      return m;
    }
    decltype(&lg_module_version) version = nullptr;
    if (!m.bind(version, "lg_module_version") || version() != kLgModuleVersion || !m.bind(m.free, "lg_module_free") ||
        !m.bindAll()) {
      m.problem = file + " is of another version of LEXIDRIL";
      m.handle = nullptr;  // left loaded, never called
    }
    return m;
  }
  m.problem = tried + " is not installed";
  return m;
}

const Readers& readersObject() {
  static const Readers m = load<Readers>(LG_READERS_FILE);
  return m;
}

const Store& storeObject() {
  static const Store m = load<Store>(LG_STORE_FILE);
  return m;
}

// A string the store allocated, taken over and freed.
std::string taken(char* p) {
  std::string s = p ? p : "";
  if (p) storeObject().free(p);
  return s;
}

class ModuleStore final : public exam::ProgressStore {
 public:
  explicit ModuleStore(LgStore* store) : store_(store) {}
  ~ModuleStore() override { storeObject().close(store_); }
  ModuleStore(const ModuleStore&) = delete;
  ModuleStore& operator=(const ModuleStore&) = delete;

  bool load(const std::vector<exam::PairKey>& pairs, std::map<exam::PairKey, exam::leitner::Progress>& into,
            std::string& why) override {
    std::string keys;
    for (const exam::PairKey& key : pairs) {
      lgmodule::putText(keys, key.first);
      lgmodule::putText(keys, key.second);
    }
    char* rows = nullptr;
    char* whyNot = nullptr;
    std::size_t size = 0;
    if (!storeObject().load(store_, keys.data(), keys.size(), &rows, &size, &whyNot)) {
      why = taken(whyNot);
      return false;
    }
    const char* at = rows;
    const char* end = rows + size;
    while (at < end) {
      exam::PairKey key;
      std::int32_t box = 0;
      std::int64_t answered = 0;
      if (!lgmodule::getText(at, end, key.first) || !lgmodule::getText(at, end, key.second) ||
          !lgmodule::get(at, end, box) || !lgmodule::get(at, end, answered))
        break;
      into[std::move(key)] = {box, answered};
    }
    storeObject().free(rows);
    return true;
  }

  bool save(const exam::PairKey& pair, const exam::leitner::Progress& p, std::string& why) override {
    char* whyNot = nullptr;
    if (storeObject().save(store_, pair.first.data(), pair.first.size(), pair.second.data(), pair.second.size(), p.box,
                     p.answered, &whyNot))
      return true;
    why = taken(whyNot);
    return false;
  }

  std::string takeNotice() override { return taken(storeObject().notice(store_)); }

 private:
  LgStore* store_;
};

}  // namespace

namespace exam::readers {

Words read(Format format, std::span<const std::uint8_t> bytes, std::string_view name, std::size_t pairsWanted) {
  if (format == Format::kVocabulary) return {};
  if (format == Format::kDelimited) return readDelimited(bytes, name, pairsWanted);
  Words w;
  const Readers& m = readersObject();
  if (!m.handle) {
    w.error = std::string(formatPhrase(format)) + ", and LEXIDRIL cannot read it: " + m.problem;
    w.missing = true;
    return w;
  }
  std::uint32_t* block = m.readWords(static_cast<int>(format), bytes.data(), bytes.size(), std::string(name).c_str(),
                                     pairsWanted);
  if (block) {
    auto got = unpackWords(block, block[0]);
    m.free(block);
    if (got) return std::move(*got);
  }
  w.error = std::string(formatPhrase(format)) + " too large to read";
  return w;
}

}  // namespace exam::readers

namespace exam {

StoreOpening openProgressStoreFor(const std::string& dataHome, const std::string&) {
  return openProgressStore(dataHome);
}

StoreOpening openProgressStore(const std::string& dataHome) {
  StoreOpening o;
  const Store& m = storeObject();
  if (!m.handle) {
    o.message = "--learn cannot keep progress:\n" + m.problem;
    o.missing = true;
    return o;
  }
  char* message = nullptr;
  char* setAside = nullptr;
  LgStore* opened = m.open(dataHome.c_str(), &message, &setAside);
  o.message = taken(message);
  o.setAside = taken(setAside);
  if (opened) o.store = std::make_unique<ModuleStore>(opened);
  return o;
}

}  // namespace exam
