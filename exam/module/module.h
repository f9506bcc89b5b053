// The parts of LEXIDRIL that need large libraries, each in a shared object of its own that the
// program loads only when a run needs it: the readers of KVTML documents and card packages
// (lexidril-readers.so: expat, libzip and through it libcrypto, zstd, SQLite) and the progress
// store of --learn (lexidril-store.so: SQLite). A run on a vocabulary file, the usual one, loads
// none of them; a run with --learn only the store.
//
// Between the program and the shared object only C calls and plain bytes go: each side has its
// own C++ runtime (the program links its own in). What the object allocates, lg_module_free frees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// The objects' file names, and the version of these calls (an object of another version is not
// used).
#define LG_READERS_FILE "lexidril-readers.so"
#define LG_STORE_FILE "lexidril-store.so"
inline constexpr int kLgModuleVersion = 3;

// The rows and keys the calls pass: values in host order as memcpy writes them, each text as its
// length (4 bytes) and its bytes.
namespace lgmodule {

template <typename T>
void put(std::string& out, const T& v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

inline void putText(std::string& out, const std::string& text) {
  put(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads a value at `at`, moving it on; false when fewer bytes are left before `end`.
template <typename T>
bool get(const char*& at, const char* end, T& v) {
  if (static_cast<std::size_t>(end - at) < sizeof v) return false;
  std::memcpy(&v, at, sizeof v);
  at += sizeof v;
  return true;
}

inline bool getText(const char*& at, const char* end, std::string& text) {
  std::uint32_t n = 0;
  if (!get(at, end, n) || n > static_cast<std::size_t>(end - at)) return false;
  text.assign(at, n);
  at += n;
  return true;
}

}  // namespace lgmodule

extern "C" {

struct LgStore;

// Both objects: kLgModuleVersion, and the free of what they allocate.
int lg_module_version(void);
void lg_module_free(void* p);

// ---- lexidril-readers.so ----

// Reads `size` bytes as the format `format` (exam::readers::Format, not kVocabulary), the file
// named `name` (the extension is a hint): the Words as a block (exam/readers/words_block.h), or
// null when there is no memory for it. A reader may stop after `pairsWanted` pairs.
std::uint32_t* lg_read_words(int format, const std::uint8_t* bytes, std::size_t size, const char* name,
                             std::size_t pairsWanted);

// ---- lexidril-store.so ----
// exam::openProgressStore(dataHome): the store, or null; `message` and `setAside` (never null,
// possibly empty) as StoreOpening's.
LgStore* lg_store_open(const char* dataHome, char** message, char** setAside);
// The stored rows of the pairs in `keys` (`keysSize` bytes, each pair: the first text's length
// (4 bytes, host order) and bytes, then the second's), each row: its pair so written, the box
// (4 bytes) and the day answered (8 bytes). 1 on success; 0 with `why` set otherwise.
int lg_store_load(LgStore* store, const char* keys, std::size_t keysSize, char** rows, std::size_t* size,
                  char** why);
// Stores one pair's progress. 1 on success; 0 with `why` set otherwise.
int lg_store_save(LgStore* store, const char* first, std::size_t firstSize, const char* second,
                  std::size_t secondSize, int box, std::int64_t answered, char** why);
// The store's notice (ProgressStore::takeNotice), never null.
char* lg_store_notice(LgStore* store);
void lg_store_close(LgStore* store);
}
