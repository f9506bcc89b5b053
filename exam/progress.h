// The progress store of --learn: each pair's Leitner box, kept between runs in one file under
// the user's data folder. A pair is known by its two texts as written (UTF-8, after decoding),
// whatever file holds it: what a learner knows, they know in any file, so a vocabulary renamed,
// moved, copied or opened through a link keeps its progress, and a pair in two files is one.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "exam/leitner.h"

namespace exam {

using PairKey = std::pair<std::string, std::string>;  // first and second text

class ProgressStore {
 public:
  virtual ~ProgressStore() = default;
  // The progress of those of `pairs` the store knows. False when it could not be read; `why`
  // then says why.
  virtual bool load(const std::vector<PairKey>& pairs, std::map<PairKey, leitner::Progress>& into,
                    std::string& why) = 0;
  // Stores one pair's progress at once, in a transaction of its own (waiting while another run
  // writes). False when it could not; `why` then says why.
  virtual bool save(const PairKey& pair, const leitner::Progress& p, std::string& why) = 0;
  // What the store did on its own since it was last asked, for the user (a damaged file set
  // aside and a new one started); empty when nothing.
  virtual std::string takeNotice() { return {}; }
};

// The layout version the code writes (PRAGMA user_version). Layout 1 knew a pair by its file and
// its texts; a store of it is carried over once, in one transaction (where two files held the
// same pair, its later answer is kept).
inline constexpr int kProgressLayout = 2;

// The store's file in the data folder dataHome: dataHome/lexidril/progress.db.
std::string progressFile(const std::string& dataHome);

// What opening the store gave: the store, or none and the lines of a message for the user (a
// store that could not be read or is of a newer layout is set aside, renamed to `setAside`).
struct StoreOpening {
  std::unique_ptr<ProgressStore> store;
  std::string message;   // empty when the store is there
  std::string setAside;  // the name the unusable file was given, when one was set aside
  bool missing = false;  // the store is a part of the program that is not installed (see message)
};

// Opens the store in dataHome (empty: there is none), creating the folder and the file on first
// use. A file it cannot read, or of a later layout than kProgressLayout, is renamed aside (never
// deleted or written to), and a new store takes its place; so is a file found damaged later in
// the run, when reading or storing meets the damage (takeNotice then says so).
StoreOpening openProgressStore(const std::string& dataHome);
// The same for the vocabulary `vocabulary` (its full name): the browser page keeps its progress
// per vocabulary still; elsewhere the store is the same for every vocabulary.
StoreOpening openProgressStoreFor(const std::string& dataHome, const std::string& vocabulary);

// How a run opens its store for its vocabulary: openProgressStoreFor, or what a test gives.
using StoreOpener = std::function<StoreOpening(const std::string& dataHome, const std::string& vocabulary)>;

}  // namespace exam
