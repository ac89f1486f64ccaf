// The class identity behind the single-instance test, within one user: where
// its lock lives for each state of the runtime folder, that every copy with a
// window holds it, and that it is taken again when its file goes. Other
// users' traps and copies as separate processes are in
// tests/tray/instance_guard_test.sh.
#include "platform/core/instance_identity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
const std::string Class = "Selvara 2004";

// A private tree with a runtime folder and a home folder, set as
// XDG_RUNTIME_DIR and HOME for the length of a case.
class Identity : public ::testing::Test {
 protected:
  void SetUp() override {
    char root[] = "/tmp/selvara-identity-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    fs::create_directory(root_ + "/run");
    fs::create_directory(root_ + "/home");
    chmod((root_ + "/run").c_str(), 0700);
    chmod((root_ + "/home").c_str(), 0700);
    Keep("XDG_RUNTIME_DIR", runtime_);
    Keep("HOME", home_);
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    setenv("HOME", Home().c_str(), 1);
  }
  void TearDown() override {
    Restore("XDG_RUNTIME_DIR", runtime_);
    Restore("HOME", home_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static void Keep(const char* name, std::optional<std::string>& kept) {
    if (const char* value = std::getenv(name)) kept = value;
  }
  static void Restore(const char* name, const std::optional<std::string>& kept) {
    if (kept)
      setenv(name, kept->c_str(), 1);
    else
      unsetenv(name);
  }
  std::string Runtime() const { return root_ + "/run"; }
  std::string Home() const { return root_ + "/home"; }
  std::string HomeLock() const {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    std::string name;
    for (const char* c = host; *c != '\0'; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return Home() + "/.cache/selvara/Selvara_2004@" + name + ".window";
  }
  std::string RuntimeLock() const { return Runtime() + "/selvara/Selvara_2004.window"; }

  // Whether another process sees the identity held.
  static bool HeldElsewhere() {
    const pid_t child = fork();
    if (child == 0) _exit(platform::ClassIdentityHeld(Class) ? 1 : 0);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
  }

  std::string root_;
  std::optional<std::string> runtime_, home_;
};

bool SameFile(int descriptor, const std::string& path) {
  struct stat a {
  }, b{};
  return descriptor >= 0 && fstat(descriptor, &a) == 0 && stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Two copies that both passed the check before either had its window: the
// identity is held while either has its window, whichever ends first.
TEST_F(Identity, HeldWhileAnyCopyHasItsWindow) {
  EXPECT_FALSE(platform::ClassIdentityHeld(Class));
  const int a = platform::ClaimClassIdentity(Class);
  const int b = platform::ClaimClassIdentity(Class);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_TRUE(platform::ClassIdentityHeld(Class));
  EXPECT_TRUE(HeldElsewhere());
  platform::ReleaseClassIdentity(Class, a);
  EXPECT_TRUE(HeldElsewhere()) << "the second copy's window still exists";
  platform::ReleaseClassIdentity(Class, b);
  EXPECT_FALSE(HeldElsewhere());
  EXPECT_FALSE(platform::ClassIdentityHeld(Class));
}

// A lock file removed while held (a cleaner of old files): nobody finds the
// identity until the next tick takes it anew.
TEST_F(Identity, TakenAgainWhenItsFileIsRemoved) {
  const int held = platform::ClaimClassIdentity(Class);
  ASSERT_TRUE(SameFile(held, RuntimeLock()));
  EXPECT_EQ(platform::KeepClassIdentity(Class, held), held);
  fs::remove(RuntimeLock());
  EXPECT_FALSE(HeldElsewhere());
  const int again = platform::KeepClassIdentity(Class, held);
  EXPECT_NE(again, held);
  EXPECT_TRUE(SameFile(again, RuntimeLock()));
  EXPECT_TRUE(HeldElsewhere());
  // Nothing held before: taken on the tick too.
  platform::ReleaseClassIdentity(Class, again);
  const int late = platform::KeepClassIdentity(Class, -1);
  EXPECT_GE(late, 0);
  EXPECT_TRUE(HeldElsewhere());
  platform::ReleaseClassIdentity(Class, late);
}

// Where the lock lives for each state of the runtime folder: there when it is
// this user's and closed to others, else in the home folder.
TEST_F(Identity, LivesInTheRuntimeFolderOnlyWhenItIsPrivate) {
  struct Case {
    const char* What;
    std::function<void(const std::string& runtime)> Prepare;
    bool InRuntime;
  };
  const Case cases[] = {
      {"mode 0700", [](const std::string&) {}, true},
      {"mode 0755 (others may look, not write)", [](const std::string& r) { chmod(r.c_str(), 0755); }, true},
      {"mode 0777", [](const std::string& r) { chmod(r.c_str(), 0777); }, false},
      {"mode 1777", [](const std::string& r) { chmod(r.c_str(), 01777); }, false},
      {"unset", [](const std::string&) { unsetenv("XDG_RUNTIME_DIR"); }, false},
      {"a relative path", [](const std::string&) { setenv("XDG_RUNTIME_DIR", "run", 1); }, false},
      {"its selvara folder mode 0755",
       [](const std::string& r) {
         fs::create_directory(r + "/selvara");
         chmod((r + "/selvara").c_str(), 0755);
       },
       false},
      {"its selvara a link to a private folder",
       [](const std::string& r) {
         fs::create_directory(r + "/elsewhere");
         chmod((r + "/elsewhere").c_str(), 0700);
         fs::create_directory_symlink(r + "/elsewhere", r + "/selvara");
       },
       false},
      {"its selvara a plain file", [](const std::string& r) { std::ofstream(r + "/selvara") << "x"; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::error_code ignored;
    fs::remove_all(Runtime(), ignored);
    fs::remove_all(Home() + "/.cache", ignored);
    fs::create_directory(Runtime());
    chmod(Runtime().c_str(), 0700);
    setenv("XDG_RUNTIME_DIR", Runtime().c_str(), 1);
    c.Prepare(Runtime());
    const int held = platform::ClaimClassIdentity(Class);
    EXPECT_TRUE(SameFile(held, c.InRuntime ? RuntimeLock() : HomeLock()));
    EXPECT_TRUE(HeldElsewhere());
    if (!c.InRuntime) {
      struct stat st {};
      ASSERT_EQ(stat((Home() + "/.cache/selvara").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u);
      EXPECT_FALSE(fs::exists(Runtime() + "/elsewhere/Selvara_2004.window"));
    }
    platform::ReleaseClassIdentity(Class, held);
    EXPECT_FALSE(HeldElsewhere());
  }
}

// A link, a pipe or a folder at the lock file's own name is never opened
// through: the identity is not taken, and a link's target is not made.
TEST_F(Identity, NeverOpensThroughSomethingElseAtTheLockName) {
  const std::string folder = Runtime() + "/selvara";
  fs::create_directory(folder);
  chmod(folder.c_str(), 0700);
  const std::string target = Runtime() + "/target";
  const std::function<void()> traps[] = {
      [&] { fs::create_symlink(target, RuntimeLock()); },
      [&] { mkfifo(RuntimeLock().c_str(), 0600); },
      [&] { fs::create_directory(RuntimeLock()); },
  };
  for (const auto& trap : traps) {
    std::error_code ignored;
    fs::remove_all(RuntimeLock(), ignored);
    trap();
    EXPECT_EQ(platform::ClaimClassIdentity(Class), -1);
    EXPECT_FALSE(platform::ClassIdentityHeld(Class));
    EXPECT_FALSE(fs::exists(target));
  }
}

}  // namespace
