// The disk the DOS file services reach files through: what a name names, seen from a directory,
// and a regular file opened for reading. RealDisk is today's file system (the system resolves the
// names: "..", links, any length); MemoryDisk (memorydisk.h) is a tree held in memory that
// resolves them by the same rules. Names are the system's own bytes, not CP437.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace pc {

// What a name names, and the full name it resolved to.
struct OpenStatus {
  // kOk: a regular file. kNotAFile: a device, FIFO or socket (never opened for reading).
  // kFileNotFound: the directory is there, the name in it is not. kPathNotFound: a directory on
  // the way is missing, or is a file.
  enum Kind { kOk, kFileNotFound, kPathNotFound, kIsDirectory, kNotAFile, kOther } kind = kOk;
  int sysErrno = 0;
  // The name as the system resolved it: the full name of the directory reached, then the rest
  // of the name as given. Where the directory has no name (deleted, or too long to name), the
  // full name of the starting directory and the name as given, or else the name as given.
  std::string fullName;
  std::string dirName;  // the directory part of fullName, with its closing "/"
};

// A file open for reading.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Reads up to into.size() bytes: how many were read, 0 at the end of the file, -1 on a fault.
  virtual long read(std::span<std::uint8_t> into) = 0;
};

class Disk {
 public:
  virtual ~Disk() = default;

  // Names are looked up from the directory cwd (empty: the disk's own working directory: for a
  // RealDisk the process's, even when it has no name any more or one longer than PATH_MAX); a
  // name beginning with "/" from the root. An empty name is kFileNotFound with no full names.

  // What `name` names (kOk: a regular file), with its full names.
  virtual OpenStatus look(const std::string& cwd, const std::string& name) = 0;

  struct Opened {
    OpenStatus status;
    std::unique_ptr<FileReader> reader;  // set when status.kind is kOk
  };
  // Opens a regular file for reading; anything else is not opened (its kind says why).
  virtual Opened open(const std::string& cwd, const std::string& name) = 0;
};

// Today's file system, through the system's calls.
class RealDisk final : public Disk {
 public:
  OpenStatus look(const std::string& cwd, const std::string& name) override;
  Opened open(const std::string& cwd, const std::string& name) override;
};

// A name split the way the system walks it: the directories gone into in turn, then the last
// component (none when the name ends in "/", ".", ".." and so names a directory itself). Both
// disks walk names by it and put their full names together by it.
struct DiskPath {
  explicit DiskPath(const std::string& name);

  std::string name;
  bool absolute = false;
  std::vector<std::string> dirs;  // the components walked into ("", "//" left out)
  std::string last;               // empty when the name names a directory

  // The full names of `st`: `reached` is the full name of the directory reached after `done` of
  // dirs ("" when it has none), `start` that of the starting directory ("" when it has none).
  void nameResult(OpenStatus& st, const std::string& reached, std::size_t done, const std::string& start) const;
};

}  // namespace pc
