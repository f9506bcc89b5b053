// The progress store of --learn in the browser page: the browser's own storage (IndexedDB), kept
// per site and never sent anywhere. The page holds the database (Module.lg.progress*, page.js);
// the program waits for each of its answers (ASYNCIFY), as it waits for a key, so an answer is
// stored, in a transaction of its own, before the next word is asked.
//
// A vocabulary is known on the page by what names its file to the person: a picked file by its
// name, a file by address or of the page's site by its address (the page maps the run's name of
// the file to that).
#include <emscripten.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "exam/progress.h"
#include "hosts/web/web_host.h"

// ---- the page's side ----
// Each call answers with bytes that lgProgressTake then copies into the program's memory: the
// result when it returns n >= 0 (n bytes), the reason of a failure (UTF-8) when it returns
// -1 - n.
// clang-format off
EM_ASYNC_JS(int, lgProgressOpen, (), {
  const got = Module.lg.progressOpen ? await Module.lg.progressOpen()
                                     : { ok: false, bytes: new TextEncoder().encode("no store here") };
  Module.lgProgressBytes = got.bytes;
  return got.ok ? got.bytes.length : -1 - got.bytes.length;
});
EM_ASYNC_JS(int, lgProgressLoad, (const char* vocabulary), {
  const got = await Module.lg.progressLoad(UTF8ToString(vocabulary));
  Module.lgProgressBytes = got.bytes;
  return got.ok ? got.bytes.length : -1 - got.bytes.length;
});
EM_ASYNC_JS(int, lgProgressSave, (const char* vocabulary, const char* first, const char* second, int box,
                                  double answered), {
  const got = await Module.lg.progressSave(UTF8ToString(vocabulary), UTF8ToString(first), UTF8ToString(second),
                                           box, answered);
  Module.lgProgressBytes = got.bytes;
  return got.ok ? got.bytes.length : -1 - got.bytes.length;
});
EM_JS(void, lgProgressTake, (std::uint8_t* into), {
  HEAPU8.set(Module.lgProgressBytes, into);
  Module.lgProgressBytes = null;
});
// clang-format on

namespace exam {

namespace {

// What a call of the page answered: its bytes, and whether it went well.
bool answer(int n, std::string& bytes) {
  const bool ok = n >= 0;
  bytes.assign(static_cast<std::size_t>(ok ? n : -1 - n), '\0');
  lgProgressTake(reinterpret_cast<std::uint8_t*>(bytes.data()));
  return ok;
}

// The name of the vocabulary's file as the page placed it (relative to the run's folder).
std::string placedName(const std::string& vocabulary) {
  const std::string dir = std::string(pc::web::kWorkDir) + "/";
  return vocabulary.compare(0, dir.size(), dir) == 0 ? vocabulary.substr(dir.size()) : vocabulary;
}

// Reads the records the page gives for a vocabulary: for each pair a line "box answered n1 n2"
// and then the n1 bytes of its first text and the n2 of its second. False when they do not
// read so.
bool readRecords(const std::string& bytes, std::map<PairKey, leitner::Progress>& into) {
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    long long box = 0, answered = 0;
    std::size_t n1 = 0, n2 = 0;
    auto number = [&](auto& value, char after) {
      const auto [next, ec] = std::from_chars(at, end, value);
      if (ec != std::errc() || next == end || *next != after) return false;
      at = next + 1;
      return true;
    };
    if (!number(box, ' ') || !number(answered, ' ') || !number(n1, ' ') || !number(n2, '\n')) return false;
    if (static_cast<std::size_t>(end - at) < n1 || static_cast<std::size_t>(end - at) - n1 < n2) return false;
    leitner::Progress p;
    p.box = box < leitner::kNew || box > leitner::kBoxes ? 1 : static_cast<int>(box);
    p.answered = answered;
    into[{std::string(at, n1), std::string(at + n1, n2)}] = p;
    at += n1 + n2;
  }
  return true;
}

class WebStore final : public ProgressStore {
 public:
  explicit WebStore(std::string vocabulary) : vocabulary_(std::move(vocabulary)) {}

  bool load(const std::vector<PairKey>&, std::map<PairKey, leitner::Progress>& into, std::string& why) override {
    std::string bytes;
    if (!answer(lgProgressLoad(placedName(vocabulary_).c_str()), bytes)) {
      why = bytes;
      return false;
    }
    if (readRecords(bytes, into)) return true;
    why = "its store gave what cannot be read";
    return false;
  }

  bool save(const PairKey& pair, const leitner::Progress& p, std::string& why) override {
    std::string bytes;
    if (answer(lgProgressSave(placedName(vocabulary_).c_str(), pair.first.c_str(), pair.second.c_str(), p.box,
                              static_cast<double>(p.answered)),
               bytes))
      return true;
    why = bytes;
    return false;
  }

 private:
  std::string vocabulary_;
};

}  // namespace

StoreOpening openProgressStore(const std::string& dataHome) { return openProgressStoreFor(dataHome, ""); }

StoreOpening openProgressStoreFor(const std::string&, const std::string& vocabulary) {
  StoreOpening o;
  std::string bytes;
  if (answer(lgProgressOpen(), bytes))
    o.store = std::make_unique<WebStore>(vocabulary);
  else
    o.message = "Progress not kept: " + bytes;
  return o;
}

}  // namespace exam
