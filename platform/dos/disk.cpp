// Names walked as the system walks them.
#include "platform/dos/disk.h"

#include <utility>

namespace pc {

DiskPath::DiskPath(const std::string& n) : name(n), absolute(!n.empty() && n[0] == '/') {
  std::vector<std::string> parts;
  for (std::size_t i = 0; i <= n.size();) {
    std::size_t j = n.find('/', i);
    if (j == std::string::npos) j = n.size();
    if (j > i) parts.push_back(n.substr(i, j - i));
    i = j + 1;
  }
  // A name ending in "/", ".", ".." names a directory: every component is walked into.
  const bool namesDir =
      n.empty() || n.back() == '/' || parts.empty() || parts.back() == "." || parts.back() == "..";
  if (!namesDir) {
    last = std::move(parts.back());
    parts.pop_back();
  }
  dirs = std::move(parts);
}

namespace {

std::string joinUnder(const std::string& dir, const std::string& rest) {
  if (rest.empty()) return dir;
  return dir == "/" ? dir + rest : dir + "/" + rest;
}

}  // namespace

void DiskPath::nameResult(OpenStatus& st, const std::string& reached, std::size_t done,
                          const std::string& start) const {
  if (name.empty()) {  // nothing to resolve: the name as given
    st.fullName = st.dirName = "";
    return;
  }
  // The directory reached and the rest as given; failing that, the starting directory and the
  // whole name as given; failing that, the name as given.
  auto joined = [&](std::size_t from) {
    std::string t;
    for (std::size_t i = from; i < dirs.size(); ++i) t += (t.empty() ? "" : "/") + dirs[i];
    return t;
  };
  std::string fullDir;
  if (!reached.empty())
    fullDir = joinUnder(reached, joined(done));
  else if (!start.empty())
    fullDir = joinUnder(start, joined(0));
  else
    fullDir = absolute ? "/" + joined(0) : joined(0);
  st.dirName = fullDir.empty() ? std::string() : (fullDir == "/" ? "/" : fullDir + "/");
  st.fullName = last.empty() ? fullDir : st.dirName + last;
}

}  // namespace pc
