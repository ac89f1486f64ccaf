// selvara-autostart: starts the tray program at the user's login with a
// place of the user's, or no longer starts it, by writing or removing the
// user's own autostart entry. The tray program itself reads no file: the
// place travels on the entry's command line.
//
// The entry is written in a folder of the user's own (made 0700 where it is
// missing), through a new file beside it that is renamed over the old one,
// so a session reading the folder sees the old entry or the new one, never
// half of one. Where the entry's name is taken by anything but a plain file
// (a symbolic link, a folder), nothing is written or removed. The new file
// is written without a name where the file system allows it (O_TMPFILE)
// and named only for the rename; the signals that could end the program
// are held back from its making to its rename or removal, so that no
// signal and no error leaves it behind (SIGKILL aside, which nothing can
// hold back; only the brief named moment is open to it).
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "cli/desktop_entry.h"
#include "cli/escaped_text.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "report/core/place.h"

#ifndef SELVARA_VERSION
#define SELVARA_VERSION "0"
#endif

namespace selvara {
namespace {

constexpr const char* Program = "selvara-autostart";
constexpr const char* TrayProgram = "selvara";
constexpr int SystemError = 1;
constexpr int UsageError = 2;

// What was done to the entry, for the error when the message about it
// cannot be written: empty when nothing was.
std::string Done;

void PrintHelp() {
  // clang-format off
  std::cout <<
      "Usage: selvara-autostart [--] NAME... LATITUDE LONGITUDE\n"
      "       selvara-autostart --off\n"
      "\n"
      "Starts Selvara at your login with your place, or no longer starts it. It\n"
      "writes (or, with --off, removes) your own autostart entry,\n"
      "$XDG_CONFIG_HOME/autostart/org.selvara.Selvara.desktop (by default\n"
      "~/.config/autostart), whose command is selvara with the place as its\n"
      "arguments. Other users are not affected. Selvara shows its \"Location\" box\n"
      "at every start, also at login.\n"
      "\n"
      "The place is read as selvara reads it: a name of one or more words, then the\n"
      "latitude (north positive) and the longitude (WEST positive, east negative), in\n"
      "degrees, with your locale's decimal separator; the session that starts Selvara\n"
      "should use the same locale. A latitude or longitude that selvara would not\n"
      "read, or a word with a line break or another control character, is refused\n"
      "and nothing is written.\n"
      "\n"
      "  --off      remove the entry (nothing to do when there is none)\n"
      "  --help     print this help and exit\n"
      "  --version  print the version and exit\n"
      "  --         what follows is the place, also words that start with -\n"
      "(--off, --help and --version only as the one argument)\n"
      "\n"
      "Examples:\n"
      "  selvara-autostart Home 59.91 -10.75\n"
      "  selvara-autostart Old Harbour Light 40.71 74.01\n"
      "  selvara-autostart --off\n"
      "\n"
      "Exit status: 0 on success, 1 when the entry cannot be written or removed, 2 for\n"
      "bad input.\n";
  // clang-format on
}

std::string Shown(const std::string& text) { return EscapeControls(text, LocaleIsUtf8()); }

// The place's caption as selvara shows it. Its words hold no control
// character (they are refused before), so a backslash in them stands for
// itself, as in selvara's box; only what a terminal could still act on (a
// bidirectional mark, a line separator) is written out, and then the whole
// caption as Shown writes it, so that its escapes can be read back.
std::string ShownCaption(const std::string& caption) {
  std::string doubled;
  for (const char c : caption) doubled += c == '\\' ? std::string("\\\\") : std::string(1, c);
  const std::string shown = Shown(caption);
  return shown == doubled ? caption : shown;
}

int Fail(int status, const std::string& message) {
  std::cerr << Program << ": " << Shown(message) << "\n";
  if (status == UsageError) std::cerr << "Try '" << Program << " --help' for more information.\n";
  return status;
}

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

// Makes each missing folder of path, mode 0700 as the XDG base directory
// rules ask for folders a program creates there.
bool MakeFolders(const std::string& path, std::string* why) {
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    const std::string folder = path.substr(0, at);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = Reason("cannot make the folder " + folder);
      return false;
    }
  }
  return true;
}

// The autostart folder, opened; it must be a folder of this user's that no
// other user can write in. -1 with *why otherwise.
int OpenOwnFolder(const std::string& path, bool create, std::string* why) {
  if (create && !MakeFolders(path, why)) return -1;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    *why = Reason("cannot open the folder " + path);
    return -1;
  }
  struct stat info {};
  if (fstat(folder, &info) != 0) {
    *why = Reason("cannot read the folder " + path);
  } else if (info.st_uid != geteuid()) {
    *why = "the folder " + path + " belongs to another user; the entry goes only into a folder of your own";
  } else if ((info.st_mode & S_IWOTH) != 0) {
    *why = "the folder " + path + " can be written by every user; the entry goes only into a folder that cannot";
  } else {
    return folder;
  }
  close(folder);
  return -1;
}

// Whether the entry's name in folder is free or a plain file, the only
// things that may be replaced or removed; *exists tells which.
bool EntryReplaceable(int folder, const std::string& shownPath, bool* exists, std::string* why) {
  struct stat info {};
  if (fstatat(folder, AutostartFileName, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) {
      *exists = false;
      return true;
    }
    *why = Reason("cannot read " + shownPath);
    return false;
  }
  *exists = true;
  if (S_ISREG(info.st_mode)) return true;
  *why = shownPath + (S_ISLNK(info.st_mode) ? " is a symbolic link" : " is not a plain file") +
         "; it is left as it is: remove it yourself first";
  return false;
}

bool WriteAll(int file, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = write(file, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A hidden name without the .desktop ending, so that no session reads the
// file under it, and with random letters no one else has.
bool TemporaryName(std::string* name) {
  unsigned char random[8];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
  *name = std::string(".") + AutostartFileName + ".";
  for (unsigned char b : random) {
    static constexpr char Hex[] = "0123456789abcdef";
    *name += Hex[b >> 4];
    *name += Hex[b & 15];
  }
  return true;
}

// A new file in folder: without a name (O_TMPFILE), *name left empty,
// where the file system allows that; else under a new TemporaryName. -1
// when none can be made.
int NewTemporaryFile(int folder, std::string* name) {
  name->clear();
  const int unnamed = openat(folder, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
  if (unnamed >= 0) return unnamed;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!TemporaryName(name)) return -1;
    const int file = openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file >= 0 || errno != EEXIST) return file;
  }
  errno = EEXIST;
  return -1;
}

// Gives the unnamed file a TemporaryName in folder, for the rename.
bool NameTemporaryFile(int folder, int file, std::string* name) {
  const std::string self = "/proc/self/fd/" + std::to_string(file);
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!TemporaryName(name)) return false;
    if (linkat(AT_FDCWD, self.c_str(), folder, name->c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno != EEXIST) break;
  }
  name->clear();
  return false;
}

// Holds back, while it lives, every signal that can be held back, and
// makes a write past the file size limit fail with EFBIG instead of ending
// the program (SIGXFSZ ignored): the temporary file is always removed or
// renamed first. Signals held back arrive when it ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    // SIGXFSZ is ignored, not held back: a signal held back is kept for
    // later even while ignored.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, &fileSize_);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGXFSZ);
    sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() {
    sigprocmask(SIG_SETMASK, &before_, nullptr);
    sigaction(SIGXFSZ, &fileSize_, nullptr);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_{};
  struct sigaction fileSize_ {};
};

int WriteEntry(const std::string& folderPath, const std::string& text) {
  const std::string path = folderPath + "/" + AutostartFileName;
  std::string why;
  const int folder = OpenOwnFolder(folderPath, true, &why);
  if (folder < 0) return Fail(SystemError, why);
  bool exists = false;
  if (!EntryReplaceable(folder, path, &exists, &why)) {
    close(folder);
    return Fail(SystemError, why);
  }
  std::string temporary;
  bool written = false;
  {
    const SignalsHeld held;
    const int file = NewTemporaryFile(folder, &temporary);
    if (file < 0) {
      why = Reason("cannot make a new file in " + folderPath);
      close(folder);
      return Fail(SystemError, why);
    }
    const std::string shown = folderPath + "/" + (temporary.empty() ? "(a new file)" : temporary);
    written = WriteAll(file, text) && fsync(file) == 0;
    if (!written) why = Reason("cannot write " + shown);
    if (written && temporary.empty() && !NameTemporaryFile(folder, file, &temporary)) {
      written = false;
      why = Reason("cannot name the new file in " + folderPath);
    }
    if (close(file) != 0 && written) {
      written = false;
      why = Reason("cannot write " + shown);
    }
    // Checked again just before the rename, which replaces a name and never
    // follows it: a link put there meanwhile is replaced, its target untouched.
    if (written && !EntryReplaceable(folder, path, &exists, &why)) written = false;
    if (written && renameat(folder, temporary.c_str(), folder, AutostartFileName) != 0) {
      written = false;
      why = Reason("cannot put the entry in place as " + path);
    }
    if (!written && !temporary.empty()) unlinkat(folder, temporary.c_str(), 0);
  }
  if (!written) {
    close(folder);
    return Fail(SystemError, why);
  }
  fsync(folder);
  close(folder);
  Done = "the entry " + path + " was written";
  return 0;
}

int RemoveEntry() {
  const std::string folderPath = UserAutostartFolder();
  if (folderPath.empty())
    return Fail(SystemError, "neither XDG_CONFIG_HOME nor HOME names a folder, nor does your account");
  const std::string path = folderPath + "/" + AutostartFileName;
  std::string why;
  const int folder = open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    std::cout << "Selvara was not started at login (there is no " << Shown(path) << "); nothing to remove.\n";
    return 0;
  }
  if (folder >= 0) close(folder);
  const int own = OpenOwnFolder(folderPath, false, &why);
  if (own < 0) return Fail(SystemError, why);
  bool exists = false;
  int status = 0;
  if (!EntryReplaceable(own, path, &exists, &why)) {
    status = Fail(SystemError, why);
  } else if (!exists) {
    std::cout << "Selvara was not started at login (there is no " << Shown(path) << "); nothing to remove.\n";
  } else if (unlinkat(own, AutostartFileName, 0) != 0) {
    status = Fail(SystemError, Reason("cannot remove " + path));
  } else {
    fsync(own);
    Done = "the entry " + path + " was removed";
    std::cout << "Selvara no longer starts at login: " << Shown(path) << " removed.\n";
  }
  close(own);
  return status;
}

int Run(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();

  std::vector<std::string> place(argv + 1, argv + argc);
  if (place.size() == 1 && place[0] == "--help") {
    PrintHelp();
    return 0;
  }
  if (place.size() == 1 && place[0] == "--version") {
    std::cout << Program << " " << SELVARA_VERSION << "\n";
    return 0;
  }
  if (place.size() == 1 && place[0] == "--off") return RemoveEntry();
  if (!place.empty() && place[0] == "--") place.erase(place.begin());
  if (place.size() < 3) {
    if (place.size() == static_cast<std::size_t>(argc - 1) && place.size() == 1 && place[0].rfind("-", 0) == 0)
      return Fail(UsageError, "unknown option '" + place[0] + "'");
    return Fail(UsageError, "a place is a name, a latitude and a longitude: NAME... LATITUDE LONGITUDE");
  }

  // The numbers as the tray program reads them, with its message.
  LocationRecord location{};
  try {
    location = PlaceFromArguments(place);
  } catch (const platform::EConvertError& e) {
    return Fail(UsageError, std::string(e.what()) + "; selvara would not start with it");
  }
  for (const std::string& argument : place) {
    const std::string problem = ExecArgumentProblem(argument);
    if (!problem.empty())
      return Fail(UsageError, "'" + argument + "' holds " + problem + ", which the login entry cannot carry");
  }

  const std::string folder = UserAutostartFolder();
  if (folder.empty())
    return Fail(SystemError, "neither XDG_CONFIG_HOME nor HOME names a folder, nor does your account");
  const std::string caption = PlaceCaption(location.Name, location.Latitude, location.Longitude);
  if (const int status = WriteEntry(folder, AutostartEntryText(TrayProgram, place, caption)); status != 0)
    return status;
  std::cout << "Selvara starts at your login at " << ShownCaption(caption) << ".\n"
            << "Entry: " << Shown(folder + "/" + AutostartFileName) << "\n";
  return 0;
}

}  // namespace
}  // namespace selvara

int main(int argc, char** argv) {
  try {
    const int status = selvara::Run(argc, argv);
    if (std::fflush(stdout) != 0 || !std::cout.flush().good()) {
      // Status 1 as for every failure; the error says whether the entry
      // was written (or removed) all the same.
      std::cerr << selvara::Program << ": error writing to standard output"
                << (selvara::Done.empty() ? std::string() : "; " + selvara::Shown(selvara::Done)) << "\n";
      return status == 0 ? 1 : status;
    }
    return status;
  } catch (const std::exception& e) {
    std::cerr << selvara::Program << ": " << selvara::EscapeControls(e.what(), selvara::LocaleIsUtf8()) << "\n";
    return 1;
  }
}
