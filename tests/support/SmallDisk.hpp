#pragma once
// A small disk for tests of a full or read-only store: a fresh tmpfs in a mount namespace of a child's
// own (it goes with the child), and a filler that takes the room left on it. Linux only.
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// Runs `body` in a child with a fresh tmpfs of `kib` KiB mounted at `dir` (made first if need be); the
// child's exit code (`body`'s result), 77 when this machine gives no right to make such a disk, 99 when
// the child did not exit.
template <class Body>
int OnASmallDisk(const std::filesystem::path& dir, int kib, const Body& body) {
  std::filesystem::create_directories(dir);
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string options = "size=" + std::to_string(kib) + "k";
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0)
      _exit(77);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

// Writes `file` until the disk has no room left.
inline void FillDisk(const std::filesystem::path& file) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return;
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

}  // namespace testsupport
