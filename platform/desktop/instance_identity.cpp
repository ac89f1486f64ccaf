#include "platform/desktop/instance_identity.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

namespace {

// A folder owned by this user that nobody else may enter.
bool PrivateFolder(const std::string& path) {
  struct stat st{};
  if (lstat(path.c_str(), &st) != 0) {
    if (errno != ENOENT || mkdir(path.c_str(), 0700) != 0) return false;
    if (lstat(path.c_str(), &st) != 0) return false;
  }
  return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

// The lock file's path, or empty when no private folder can be had.
std::string LockPath(const std::string& className) {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime)) {
    folder = std::string(runtime) + "/selvara";
  } else {
    folder = "/tmp/selvara-" + std::to_string(getuid());
  }
  if (!PrivateFolder(folder)) return std::string();
  std::string name;
  for (char c : className) name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return folder + "/" + name + ".window";
}

}  // namespace

int ClaimClassIdentity(const std::string& className) {
  const std::string path = LockPath(className);
  if (path.empty()) return -1;
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return -1;
  // Another process may be testing the lock for a moment; try a few times.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    if (errno != EWOULDBLOCK) break;
    usleep(2000);
  }
  close(fd);
  return -1;
}

void ReleaseClassIdentity(const std::string& className, int descriptor) {
  if (descriptor < 0) return;
  const std::string path = LockPath(className);
  if (!path.empty()) unlink(path.c_str());
  close(descriptor);
}

bool ClassIdentityHeld(const std::string& className) {
  const std::string path = LockPath(className);
  if (path.empty()) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st{};
  bool held = false;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()) {
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
      flock(fd, LOCK_UN);  // a leftover of a copy that died
    } else {
      held = errno == EWOULDBLOCK;
    }
  }
  close(fd);
  return held;
}

}  // namespace platform
