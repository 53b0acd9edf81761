/* Preloaded into the game by the crash tests: kills the process with SIGKILL at a chosen moment
 * inside the preference store's writes. SEATMATES_KILL_AT is "sync:N" (the N-th fdatasync or fsync,
 * before it runs) or "write:N" (the N-th pwrite64: half of it is written, then the kill, a torn
 * write). Without the variable every call passes through untouched. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

static long target_sync = -1, target_write = -1, syncs = 0, writes = 0;

static void read_target(void) {
  static int done = 0;
  if (done) return;
  done = 1;
  const char* at = getenv("SEATMATES_KILL_AT");
  if (!at) return;
  if (strncmp(at, "sync:", 5) == 0) target_sync = atol(at + 5);
  if (strncmp(at, "write:", 6) == 0) target_write = atol(at + 6);
}

static void count_sync(void) {
  read_target();
  if (++syncs == target_sync) raise(SIGKILL);
}

int fdatasync(int fd) {
  static int (*real)(int) = 0;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
  count_sync();
  return real(fd);
}

int fsync(int fd) {
  static int (*real)(int) = 0;
  if (!real) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  count_sync();
  return real(fd);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset) {
  static ssize_t (*real)(int, const void*, size_t, off_t) = 0;
  if (!real) real = (ssize_t(*)(int, const void*, size_t, off_t))dlsym(RTLD_NEXT, "pwrite64");
  read_target();
  if (++writes == target_write) {
    real(fd, buf, count / 2, offset);
    raise(SIGKILL);
  }
  return real(fd, buf, count, offset);
}
