// The in-memory disk: its tree, and names walked through it as the system walks them.
#include "platform/dos/memorydisk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace pc {

namespace {

// The parts of a path, the empty ones (from "//" and an ending "/") left out.
std::vector<std::string_view> partsOf(std::string_view path) {
  std::vector<std::string_view> parts;
  // For "/a//b/" the slashes at 0 and 3 leave j == i and add nothing, so the result is "a", "b".
  // The parts are views into `path`, whose characters must outlive them.
  for (std::size_t i = 0; i < path.size();) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (j > i) parts.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

class BytesReader final : public FileReader {
 public:
  // Sharing ownership keeps the bytes alive after addFile has given the node a new vector, or the
  // disk is gone.
  explicit BytesReader(std::shared_ptr<const std::vector<std::uint8_t>> bytes) : bytes_(std::move(bytes)) {}
  long read(std::span<std::uint8_t> into) override {
    // The subtraction relies on the vector not being shortened below at_ while it is read. At the
    // end n is 0, which the caller sees as the end of the file.
    const std::size_t n = std::min(into.size(), bytes_->size() - at_);
    // An empty vector or span may have a null data(), which memcpy must not be given even for zero
    // bytes.
    if (n > 0) std::memcpy(into.data(), bytes_->data() + at_, n);
    at_ += n;
    return static_cast<long>(n);
  }

 private:
  std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
  std::size_t at_ = 0;
};

}  // namespace

MemoryDisk::MemoryDisk(std::string_view workDir) {
  root_.parent = &root_;
  root_.dir = true;
  // Set before makeDirs, which starts a relative path from work_. It cannot give nullptr here, as
  // the tree holds no files yet.
  work_ = &root_;
  work_ = makeDirs(workDir);
}

// A child already called `name` would be destroyed with its whole subtree, so callers look it up
// first. Nodes live on the heap, so pointers to them stay good as the map grows.
MemoryDisk::Node* MemoryDisk::make(Node* in, std::string_view name, bool dir) {
  auto node = std::make_unique<Node>();
  node->parent = in;
  node->name = std::string(name);
  node->dir = dir;
  Node* made = node.get();
  in->children[std::string(name)] = std::move(node);
  return made;
}

MemoryDisk::Node* MemoryDisk::makeDirs(std::string_view path) {
  // An empty path means the working directory, which addFile uses for a bare name. Folders made
  // before a file blocks the way stay in the tree.
  Node* at = !path.empty() && path[0] == '/' ? &root_ : work_;
  for (std::string_view part : partsOf(path)) {
    if (part == ".") continue;
    if (part == "..") {
      at = at->parent;
      continue;
    }
    auto it = at->children.find(part);
    if (it == at->children.end())
      at = make(at, part, true);
    else if (it->second->dir)
      at = it->second.get();
    else
      return nullptr;
  }
  return at;
}

bool MemoryDisk::addDir(std::string_view path) { return makeDirs(path) != nullptr; }

std::vector<std::uint8_t>* MemoryDisk::addFile(std::string_view path, std::size_t size) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return nullptr;
  // The slash is kept: "/f" must pass "/" and land in the root, since an empty string would land
  // in the working directory.
  Node* dir = makeDirs(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1));
  if (!dir) return nullptr;
  auto it = dir->children.find(name);
  if (it != dir->children.end() && it->second->dir) return nullptr;
  Node* file = it != dir->children.end() ? it->second.get() : make(dir, name, false);
  // A new vector instead of a resize, so open readers keep the old one.
  file->bytes = std::make_shared<std::vector<std::uint8_t>>(size);
  return file->bytes.get();
}

bool MemoryDisk::addFile(std::string_view path, std::string_view bytes) {
  std::vector<std::uint8_t>* into = addFile(path, bytes.size());
  if (into) std::copy(bytes.begin(), bytes.end(), into->begin());
  return into != nullptr;
}

MemoryDisk::Node* MemoryDisk::into(Node* at, const std::string& part, int& err) {
  if (part == ".") return at;
  if (part == "..") return at->parent;
  auto it = at->children.find(part);
  if (it == at->children.end()) {
    err = ENOENT;
    return nullptr;
  }
  if (!it->second->dir) {
    err = ENOTDIR;
    return nullptr;
  }
  return it->second.get();
}

std::string MemoryDisk::fullName(const Node* n) const {
  if (n == &root_) return "/";
  std::string name;
  for (; n != &root_; n = n->parent) name = "/" + n->name + name;
  return name;
}

OpenStatus MemoryDisk::find(const std::string& cwd, const std::string& name, Node*& node) {
  OpenStatus st;
  const DiskPath path(name);
  int err = 0;
  // The starting directory: the root, the working directory or cwd from it.
  Node* at = path.absolute || (!cwd.empty() && cwd[0] == '/') ? &root_ : work_;
  if (!path.absolute)
    for (const std::string_view part : partsOf(cwd))
      if (!(at = into(at, std::string(part), err))) break;
  // Empty when cwd could not be walked; the loop below is then skipped and err still holds the
  // reason.
  const std::string startName = at ? fullName(at) : std::string();
  std::size_t done = 0;
  for (; at && done < path.dirs.size(); ++done) {
    // `at` stays on the last folder reached when a step fails: with folders a, x wanted and only
    // /a present, done is 1 and the name is built from "/a".
    Node* next = into(at, path.dirs[done], err);
    if (!next) break;
    at = next;
  }
  path.nameResult(st, !at ? std::string() : done > 0 ? fullName(at) : startName, done, startName);
  auto fail = [&](OpenStatus::Kind kind, int e) {
    st.kind = kind;
    st.sysErrno = e;
    return st;
  };
  // Tested before err, so an empty name gives kFileNotFound even when cwd is missing.
  if (name.empty()) return fail(OpenStatus::kFileNotFound, ENOENT);
  if (err) return fail(OpenStatus::kPathNotFound, err);
  // With err at 0, `at` cannot be null from here on.
  if (path.last.empty()) return fail(OpenStatus::kIsDirectory, EISDIR);
  auto it = at->children.find(path.last);
  if (it == at->children.end()) return fail(OpenStatus::kFileNotFound, ENOENT);
  if (it->second->dir) return fail(OpenStatus::kIsDirectory, EISDIR);
  node = it->second.get();
  return st;
}

OpenStatus MemoryDisk::look(const std::string& cwd, const std::string& name) {
  Node* node = nullptr;
  return find(cwd, name, node);
}

Disk::Opened MemoryDisk::open(const std::string& cwd, const std::string& name) {
  Opened result;
  Node* node = nullptr;
  result.status = find(cwd, name, node);
  if (result.status.kind == OpenStatus::kOk) result.reader = std::make_unique<BytesReader>(node->bytes);
  return result;
}

}  // namespace pc
