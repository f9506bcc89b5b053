// The shared objects' side of exam/module/module.h: the readers (built with LG_MODULE_READERS) or
// the progress store (LG_MODULE_STORE), each call handed to them as the program itself would call
// them.
#include "exam/module/module.h"

#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "exam/progress.h"
#include "exam/readers/readers.h"
#include "exam/readers/words_block.h"

// Keeps a call visible to the program even when the object is built with symbols hidden by
// default.
#define LG_EXPORT __attribute__((visibility("default")))

namespace {

// Allocated with malloc because lg_module_free gives the memory back with free. The extra byte
// takes the closing zero; the result is null when there is no memory.
[[maybe_unused]] char* copied(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

}  // namespace

#ifdef LG_MODULE_STORE
struct LgStore {
  std::unique_ptr<exam::ProgressStore> store;
};
#endif

extern "C" {

LG_EXPORT int lg_module_version(void) { return kLgModuleVersion; }

LG_EXPORT void lg_module_free(void* p) { std::free(p); }

#ifdef LG_MODULE_READERS
LG_EXPORT std::uint32_t* lg_read_words(int format, const std::uint8_t* bytes, std::size_t size, const char* name,
                                       std::size_t pairsWanted) {
  const exam::readers::Words w = exam::readers::read(static_cast<exam::readers::Format>(format),
                                                     std::span<const std::uint8_t>(bytes, size), name, pairsWanted);
  const std::vector<std::uint32_t> block = exam::readers::packWords(w);
  // Each element of the block is 4 bytes. The copy outlives the vector, and the caller gives it
  // back through lg_module_free.
  auto* out = static_cast<std::uint32_t*>(std::malloc(block.size() * 4));
  if (out) std::memcpy(out, block.data(), block.size() * 4);
  return out;
}

#endif

#ifdef LG_MODULE_STORE
LG_EXPORT LgStore* lg_store_open(const char* dataHome, char** message, char** setAside) {
  exam::StoreOpening o = exam::openProgressStore(dataHome);
  *message = copied(o.message);
  *setAside = copied(o.setAside);
  // The two texts are already set here, so the caller gets them even when there is no store.
  if (!o.store) return nullptr;
  return new LgStore{std::move(o.store)};
}

LG_EXPORT int lg_store_load(LgStore* store, const char* keys, std::size_t keysSize, char** rows, std::size_t* size,
                            char** why) {
  std::vector<exam::PairKey> pairs;
  // getText moves at past each text, at least its 4 length bytes, so the loop ends. The pair "ab"
  // and "c" takes 4 + 2 + 4 + 1 = 11 bytes.
  for (const char *at = keys, *end = keys + keysSize; at < end;) {
    exam::PairKey key;
    if (!lgmodule::getText(at, end, key.first) || !lgmodule::getText(at, end, key.second)) return 0;
    pairs.push_back(std::move(key));
  }
  std::map<exam::PairKey, exam::leitner::Progress> known;
  std::string whyNot;
  *rows = nullptr;
  *size = 0;
  *why = nullptr;
  if (!store->store->load(pairs, known, whyNot)) {
    *why = copied(whyNot);
    return 0;
  }
  std::string out;
  for (const auto& [key, p] : known) {
    lgmodule::putText(out, key.first);
    lgmodule::putText(out, key.second);
    // The casts fix the widths at 4 and 8 bytes whatever types Progress uses, so the row of "ab"
    // and "c" is 11 + 12 = 23 bytes.
    lgmodule::put(out, static_cast<std::int32_t>(p.box));
    lgmodule::put(out, static_cast<std::int64_t>(p.answered));
  }
  *rows = static_cast<char*>(std::malloc(out.size() + 1));
  // The extra byte asked for above keeps the size from being 0, so null here means no memory even
  // when no pair has a row.
  if (!*rows) {
    *why = copied("out of memory");
    return 0;
  }
  std::memcpy(*rows, out.data(), out.size());
  *size = out.size();
  return 1;
}

LG_EXPORT int lg_store_save(LgStore* store, const char* first, std::size_t firstSize, const char* second,
                            std::size_t secondSize, int box, std::int64_t answered, char** why) {
  std::string whyNot;
  *why = nullptr;
  // The texts are built from pointer and size, so they need no closing zero.
  if (store->store->save({std::string(first, firstSize), std::string(second, secondSize)}, {box, answered}, whyNot))
    return 1;
  *why = copied(whyNot);
  return 0;
}

LG_EXPORT char* lg_store_notice(LgStore* store) { return copied(store->store->takeNotice()); }

LG_EXPORT void lg_store_close(LgStore* store) { delete store; }
#endif
}
