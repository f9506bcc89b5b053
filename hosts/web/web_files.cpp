// The files of LEXIDRIL's runs in the browser: what the page hands over (the vocabulary, the
// folders a command line names), placed on a disk in memory that the run's machine has as its
// own. Each run has a module instance of its own, so each starts with an empty disk.
#include <emscripten.h>

#include <cstdint>

#include "hosts/web/web_host.h"
#include "platform/dos/memorydisk.h"

namespace pc::web {

std::shared_ptr<MemoryDisk> placedFiles() {
  static const std::shared_ptr<MemoryDisk> disk = std::make_shared<MemoryDisk>(kWorkDir);
  return disk;
}

}  // namespace pc::web

extern "C" {

// The page puts a file of `size` bytes at `path` (UTF-8, under the working directory) and fills
// the bytes returned; 0 when the path cannot hold a file.
EMSCRIPTEN_KEEPALIVE std::uint8_t* lgPlaceFile(const char* path, std::size_t size) {
  std::vector<std::uint8_t>* bytes = pc::web::placedFiles()->addFile(path, size);
  static std::uint8_t none;  // where an empty file's no bytes go
  return !bytes ? nullptr : bytes->empty() ? &none : bytes->data();
}

// The page makes the folder `path` (a folder of the site that a command line names).
EMSCRIPTEN_KEEPALIVE int lgPlaceDir(const char* path) { return pc::web::placedFiles()->addDir(path) ? 1 : 0; }

}  // extern "C"
