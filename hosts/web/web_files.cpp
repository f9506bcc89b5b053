// The files of LEXIDRIL's runs in the browser: what the page hands over (the vocabulary, the
// folders a command line names), placed on the run's disk in memory (PageRun), which the run's
// machine has as its own.
#include <emscripten.h>

#include <cstdint>

#include "hosts/web/web_host.h"
#include "platform/dos/memorydisk.h"

extern "C" {

// The page puts a file of `size` bytes at `path` (UTF-8, under the working directory) and fills
// the bytes returned; 0 when the path cannot hold a file.
EMSCRIPTEN_KEEPALIVE std::uint8_t* lgPlaceFile(pc::web::PageRun* run, const char* path, std::size_t size) {
  std::vector<std::uint8_t>* bytes = run->disk->addFile(path, size);
  static std::uint8_t none;  // where an empty file's no bytes go
  return !bytes ? nullptr : bytes->empty() ? &none : bytes->data();
}

// The page makes the folder `path` (a folder of the site that a command line names).
EMSCRIPTEN_KEEPALIVE int lgPlaceDir(pc::web::PageRun* run, const char* path) { return run->disk->addDir(path) ? 1 : 0; }

}  // extern "C"
