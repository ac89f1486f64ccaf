#include "platform/core/instance_identity.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform {

namespace {

// A descriptor closed when it goes out of scope, unless given away.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.Release()) {}
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// A folder nobody but this user (and the administrator) can change: a real
// folder, this user's, whose mode gives none of the forbidden bits. 022:
// others may look but not create, rename or remove; 077: others may not
// even look.
bool OwnFolder(int fd, mode_t forbidden) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & forbidden) == 0;
}

// The folder named by an absolute path of the user's own settings. Links in
// the path are followed; what was opened is then checked, so a folder that
// is somebody else's or open to others is refused whatever led to it.
Descriptor OpenBase(const char* path, mode_t forbidden) {
  if (path == nullptr || path[0] != '/') return Descriptor();
  Descriptor fd(open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!OwnFolder(fd.Get(), forbidden)) return Descriptor();
  return fd;
}

// The folder of that name inside an already trusted one, made with mode 0700
// when missing. A link, a file, a pipe or a socket of that name, or a folder
// that is not the user's or is open to others, is refused and left alone.
Descriptor OpenInside(int parent, const char* name, mode_t forbidden) {
  if (parent < 0) return Descriptor();
  if (mkdirat(parent, name, 0700) != 0 && errno != EEXIST) return Descriptor();
  Descriptor fd(openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!OwnFolder(fd.Get(), forbidden)) return Descriptor();
  return fd;
}

// /tmp, where anybody may make names: trusted to hold a folder of ours only
// when it is the administrator's (or ours) and, where others may write in
// it, sticky, so that nobody else can rename or remove what we make there.
Descriptor OpenSharedTemporary() {
  Descriptor fd(open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISDIR(st.st_mode)) return Descriptor();
  if (st.st_uid != 0 && st.st_uid != getuid()) return Descriptor();
  if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0) return Descriptor();
  return fd;
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return std::string();
}

std::string SafeName(const std::string& text) {
  std::string name;
  for (char c : text) name += (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? c : '_';
  return name;
}

struct LockFolder {
  Descriptor Folder;  // -1 when no private folder can be had
  std::string File;   // the lock file's name inside it
};

// The folder of the lock and the file's name: the first place of the list in
// the header that is the user's own. Every process of the user with the same
// settings comes to the same place, and no other user can change which.
LockFolder FindLockFolder(const std::string& className) {
  const std::string file = SafeName(className) + ".window";
  {
    Descriptor runtime = OpenBase(std::getenv("XDG_RUNTIME_DIR"), 022);
    Descriptor folder = OpenInside(runtime.Get(), "selvara", 077);
    if (folder.Get() >= 0) return LockFolder{std::move(folder), file};
  }
  {
    const std::string home = HomeFolder();
    Descriptor base = OpenBase(home.c_str(), 022);
    Descriptor cache = OpenInside(base.Get(), ".cache", 022);
    Descriptor folder = OpenInside(cache.Get(), "selvara", 077);
    if (folder.Get() >= 0) {
      // A home folder may be shared by several machines: one lock for each.
      char host[256] = {};
      if (gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
      return LockFolder{std::move(folder), SafeName(className) + "@" + SafeName(host) + ".window"};
    }
  }
  Descriptor tmp = OpenSharedTemporary();
  const std::string name = "selvara-" + std::to_string(getuid());
  return LockFolder{OpenInside(tmp.Get(), name.c_str(), 077), file};
}

// The lock file, a plain file of this user's (it is created when create is
// set); -1 for anything else of that name.
Descriptor OpenLockFile(const LockFolder& place, bool create) {
  if (place.Folder.Get() < 0) return Descriptor();
  const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | (create ? O_CREAT : 0);
  Descriptor fd(openat(place.Folder.Get(), place.File.c_str(), flags, 0600));
  struct stat st {};
  if (fd.Get() < 0 || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) return Descriptor();
  return fd;
}

// The whole file, for the locks of open files: these belong to the open file
// and not to the process, so no other descriptor of the same file closed
// elsewhere in the program drops them, and a test for a lock sees the locks
// of this process's other opens as well.
struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  lock.l_pid = 0;
  return lock;
}

// The one line saying the guard is off, and why. Where standard error is the
// terminal the program draws on, the line would be drawn over at once: it is
// written when the program ends and the terminal is given back.
void SayGuardIsOff(const std::string& why) {
  static bool said = false;
  if (said) return;
  said = true;
  static std::string line;
  line = "selvara: " + why + "; this copy runs without the single-instance guard\n";
  struct stat out {};
  struct stat err {};
  const bool sameTerminal = isatty(STDERR_FILENO) != 0 && isatty(STDOUT_FILENO) != 0 &&
                            fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 &&
                            out.st_rdev == err.st_rdev;
  if (!sameTerminal || std::atexit([] { std::fputs(line.c_str(), stderr); }) != 0) std::fputs(line.c_str(), stderr);
}

int Claim(const std::string& className, bool sayWhenOff) {
  const LockFolder place = FindLockFolder(className);
  if (place.Folder.Get() < 0) {
    if (sayWhenOff)
      SayGuardIsOff(
          "no private folder for the single-instance lock (tried $XDG_RUNTIME_DIR/selvara, "
          "$HOME/.cache/selvara and /tmp/selvara-" +
          std::to_string(getuid()) + ")");
    return -1;
  }
  Descriptor fd = OpenLockFile(place, true);
  if (fd.Get() < 0) {
    if (sayWhenOff) SayGuardIsOff("the single-instance lock " + place.File + " is not a plain file of this user's");
    return -1;
  }
  struct flock lock = WholeFile(F_RDLCK);
  if (fcntl(fd.Get(), F_OFD_SETLK, &lock) != 0) {
    if (sayWhenOff)
      SayGuardIsOff("the single-instance lock cannot be taken (" + std::string(std::strerror(errno)) + ")");
    return -1;
  }
  return fd.Release();
}

}  // namespace

int ClaimClassIdentity(const std::string& className) { return Claim(className, true); }

int KeepClassIdentity(const std::string& className, int descriptor) {
  if (descriptor >= 0) {
    struct stat st {};
    if (fstat(descriptor, &st) == 0 && st.st_nlink > 0) return descriptor;
  }
  // Nothing held, or a file nobody finds any more: take a part anew, and only
  // then let the old one go, so that the identity is never free between.
  const int fresh = Claim(className, false);
  if (fresh < 0) return descriptor;
  if (descriptor >= 0) close(descriptor);
  return fresh;
}

void ReleaseClassIdentity(const std::string&, int descriptor) {
  if (descriptor >= 0) close(descriptor);
}

bool ClassIdentityHeld(const std::string& className) {
  const LockFolder place = FindLockFolder(className);
  Descriptor fd = OpenLockFile(place, false);
  if (fd.Get() < 0) return false;
  struct flock lock = WholeFile(F_WRLCK);
  return fcntl(fd.Get(), F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace platform
