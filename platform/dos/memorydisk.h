// A disk held in memory: a tree of folders and files made by its owner (the page's files, a
// test's vocabularies), its names resolved by the rules the system resolves them by on
// today's file system (see RealDisk): ".." from the folder reached (the root is its own
// parent), "//" and "./" passed over, a trailing "/" or a file used as a folder naming no file,
// full names from the root. Nothing reaches the system; nothing is written through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/disk.h"

namespace pc {

class MemoryDisk final : public Disk {
 public:
  // An empty tree with the working directory `workDir` (absolute), its folders made.
  explicit MemoryDisk(std::string_view workDir = "/");
  MemoryDisk(const MemoryDisk&) = delete;
  MemoryDisk& operator=(const MemoryDisk&) = delete;

  // Makes a file of `size` zero bytes at `path` (absolute, or under the working directory), with
  // the folders above it, and returns its bytes for the caller to fill; nullptr when a part of
  // the path is a file or the path names a folder. A file there before is replaced (a reader of
  // it keeps the bytes it had).
  std::vector<std::uint8_t>* addFile(std::string_view path, std::size_t size);
  // The same, filled with `bytes`; false where addFile gives nullptr.
  bool addFile(std::string_view path, std::string_view bytes);
  // Makes the folder `path` and those above it; false when a part of it is a file.
  bool addDir(std::string_view path);

  OpenStatus look(const std::string& cwd, const std::string& name) override;
  Opened open(const std::string& cwd, const std::string& name) override;

 private:
  struct Node {
    Node* parent = nullptr;  // the root's is itself
    std::string name;
    bool dir = false;
    std::shared_ptr<std::vector<std::uint8_t>> bytes;  // a file's
    std::map<std::string, std::unique_ptr<Node>, std::less<>> children;
  };
  Node* make(Node* in, std::string_view name, bool dir);
  // The folder `path` names, made as needed; nullptr when a part of it is a file.
  Node* makeDirs(std::string_view path);
  // The child `part` of the folder `at` as a folder is gone into: "." and "..", or 0 with errno
  // ENOENT (missing) or ENOTDIR (a file).
  static Node* into(Node* at, const std::string& part, int& err);
  // What the name names (kOk: a regular file), with the node.
  OpenStatus find(const std::string& cwd, const std::string& name, Node*& node);
  std::string fullName(const Node* n) const;

  Node root_;
  Node* work_;
};

}  // namespace pc
