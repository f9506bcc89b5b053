// The progress store where the system has no database library (the browser page's build): there
// is no store, and --learn runs without progress.
#include "exam/progress.h"

namespace exam {

std::string progressFile(const std::string& dataHome) { return dataHome + "/lexidril/progress.db"; }

StoreOpening openProgressStore(const std::string&) {
  StoreOpening o;
  o.message = "Progress not kept: no store here";
  return o;
}

}  // namespace exam
