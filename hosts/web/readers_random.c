/* getrandom for expat's hash salt in the page's readers module: our emscripten's C library
   declares it but has only getentropy (the browser's crypto.getRandomValues). */
#include <stddef.h>
#include <sys/types.h>
#include <unistd.h>

ssize_t getrandom(void* buf, size_t len, unsigned flags);

ssize_t getrandom(void* buf, size_t len, unsigned flags) {
  (void)flags;
  if (len > 256) len = 256; /* the most getentropy gives at once; a short read is allowed */
  return getentropy(buf, len) == 0 ? (ssize_t)len : -1;
}
