// The system calls of the C library, answered from the run's files in memory (MemFiles) in
// place of the module's JavaScript file system, and what the page calls to hand the files over.
// Each run has a module instance of its own, so each starts with an empty tree.
#include <emscripten.h>
#include <fcntl.h>
#include <wasi/api.h>

#include <cstdarg>
#include <cstdint>

#include "hosts/web/memfiles.h"
#include "hosts/web/web_host.h"

namespace {

pc::web::MemFiles& files() {
  static pc::web::MemFiles f(pc::web::kWorkDir);
  return f;
}

const char* str(long p) { return reinterpret_cast<const char*>(p); }
struct stat* statOf(long p) { return reinterpret_cast<struct stat*>(p); }

}  // namespace

extern "C" {

// The page puts a file of `size` bytes at `path` (UTF-8, under the working directory) and fills
// the bytes returned; 0 when the path cannot hold a file.
EMSCRIPTEN_KEEPALIVE std::uint8_t* lgPlaceFile(const char* path, std::size_t size) {
  std::vector<std::uint8_t>* bytes = files().addFile(path, size);
  static std::uint8_t none;  // where an empty file's no bytes go
  return !bytes ? nullptr : bytes->empty() ? &none : bytes->data();
}

// The page makes the folder `path` (a folder of the site that a command line names).
EMSCRIPTEN_KEEPALIVE int lgPlaceDir(const char* path) { return files().addDir(path) ? 1 : 0; }

long __syscall_open(long path, long flags, ...) { return files().open(AT_FDCWD, str(path), static_cast<int>(flags)); }
long __syscall_openat(long dirfd, long path, long flags, ...) {
  return files().open(static_cast<int>(dirfd), str(path), static_cast<int>(flags));
}
long __syscall_stat64(long path, long buf) { return files().stat(AT_FDCWD, str(path), statOf(buf), 0); }
long __syscall_lstat64(long path, long buf) { return files().stat(AT_FDCWD, str(path), statOf(buf), 0); }
long __syscall_fstat64(long fd, long buf) { return files().fstat(static_cast<int>(fd), statOf(buf)); }
long __syscall_fstatat64(long dirfd, long path, long buf, long flags) {
  return files().stat(static_cast<int>(dirfd), str(path), statOf(buf), static_cast<int>(flags));
}
long __syscall_readlink(long path, long buf, long size) {
  return files().readlink(str(path), reinterpret_cast<char*>(buf), static_cast<std::size_t>(size));
}
long __syscall_fcntl64(long fd, long cmd, ...) {
  va_list ap;
  va_start(ap, cmd);
  const long arg = va_arg(ap, long);
  va_end(ap);
  return files().fcntl(static_cast<int>(fd), static_cast<int>(cmd), arg);
}

__wasi_errno_t __wasi_fd_read(__wasi_fd_t fd, const __wasi_iovec_t* iovs, size_t iovs_len, __wasi_size_t* nread) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < iovs_len; ++i) {
    const long n = files().read(static_cast<int>(fd), iovs[i].buf, iovs[i].buf_len);
    if (n < 0) return static_cast<__wasi_errno_t>(-n);
    total += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < iovs[i].buf_len) break;
  }
  *nread = total;
  return 0;
}

__wasi_errno_t __wasi_fd_close(__wasi_fd_t fd) {
  const int rc = files().close(static_cast<int>(fd));
  return static_cast<__wasi_errno_t>(rc < 0 ? -rc : 0);
}

}  // extern "C"
