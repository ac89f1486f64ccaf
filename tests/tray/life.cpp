/*
 * Runs the whole tray program in a forked child on a scripted surface and turns the log the child
 * leaves into a Life that tests can question. RunLife prepares the child's zone, locale, arguments
 * and virtual clock, then waits for it and reads the log back. Tests find a call's index with Find
 * and pass it to the other lookups, which accept the -1 of a failed search.
 */
#include "tests/tray/life.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/core/last_resort.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/datetime.h"
#include "tray/tray.h"

namespace selvara::testing {

namespace {

// VirtualClock takes no arguments, so it reads its inputs from these two variables. Only the child
// sets them, before it installs the clock.
platform::ScriptedSurface* TheSurface = nullptr;
LifeOptions TheOptions;

platform::DateTime VirtualClock() {
  const double ms = static_cast<double>(TheSurface->Now());
  // A negative NanAfterMs turns this off.
  if (TheOptions.NanAfterMs >= 0 && ms >= TheOptions.NanAfterMs) return std::numeric_limits<double>::quiet_NaN();
  // Surface milliseconds become days: with ClockSpeed 60, 1500 ms move the clock 90000 / 86400000
  // of a day, or 90 seconds.
  return TheOptions.StartLocal + ms * TheOptions.ClockSpeed / 86400000.0;
}

}  // namespace

std::string MakeRuntimeFolder() {
  char folder[] = "/tmp/selvara-life-XXXXXX";
  if (mkdtemp(folder) == nullptr) return std::string();
  chmod(folder, 0700);
  return folder;
}

// The entry at from is itself tested, so a search for the next match starts at i + 1. A negative
// from searches the whole record.
int Life::Find(std::string_view name, const std::vector<platform::Arg>& args, int from) const {
  for (int i = std::max(from, 0); i < static_cast<int>(Record.size()); ++i)
    if (platform::Matches(Record[static_cast<std::size_t>(i)], name, args)) return i;
  return -1;
}

int Life::Count(std::string_view name, const std::vector<platform::Arg>& args) const {
  int n = 0;
  for (const platform::Recorded& entry : Record) n += platform::Matches(entry, name, args);
  return n;
}

// An index outside the record gives a shared empty entry, static so that the reference stays
// valid.
const platform::Recorded& Life::operator[](int i) const {
  static const platform::Recorded none;
  return i >= 0 && i < static_cast<int>(Record.size()) ? Record[static_cast<std::size_t>(i)] : none;
}

long Life::TimeOf(int i) const {
  if (i < 0 || i >= static_cast<int>(Record.size())) return -1;
  return static_cast<long>(Record[static_cast<std::size_t>(i)].AtMs);
}

std::int64_t Life::Number(int i, std::string_view name) const {
  return platform::NumberOf(platform::ArgOf((*this)[i], name));
}

std::string Life::Text(int i, std::string_view name) const {
  return platform::TextOf(platform::ArgOf((*this)[i], name));
}

// 0 stands for a missing entry and a call without a result as well as for a real result of 0.
std::int64_t Life::ResultOf(int i) const {
  const platform::Recorded& entry = (*this)[i];
  return entry.Result ? platform::NumberOf(*entry.Result) : 0;
}

std::vector<platform::Recorded> Life::MenuAt(int i) const {
  std::vector<platform::Recorded> entries;
  if (!platform::Matches((*this)[i], "surface.OpenMenu")) return entries;
  const std::int64_t count = Number(i, "entries");
  // Other records between the menu's entries are skipped; a record that ends early gives fewer
  // than count.
  for (int k = i + 1; k < static_cast<int>(Record.size()) && static_cast<std::int64_t>(entries.size()) < count; ++k) {
    const platform::Recorded& entry = Record[static_cast<std::size_t>(k)];
    if (entry.Name == "surface.MenuEntry" || entry.Name == "surface.MenuSeparator") entries.push_back(entry);
  }
  return entries;
}

std::string Life::Dump() const {
  std::string text;
  for (const platform::Recorded& entry : Record) text += platform::Describe(entry) + "\n";
  return text;
}

Life RunLife(const LifeOptions& options, const std::function<void(platform::ScriptedSurface&)>& script) {
  const std::string folder = options.RuntimeFolder.empty() ? MakeRuntimeFolder() : options.RuntimeFolder;
  const std::string logPath = folder + "/life.log";
  // Output still buffered at the fork would be held by both processes and could be written twice.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // A program that never ends fails its test instead of holding up the suite.
    alarm(30);
    setenv("TZ", options.Zone, 1);
    tzset();
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    std::setlocale(LC_ALL, options.Locale);
    platform::LoadRegionalSettings();

    TheOptions = options;
    auto surface = std::make_unique<platform::ScriptedSurface>();
    // The plain pointer outlives the move into SetSurface below and keeps serving VirtualClock.
    TheSurface = surface.get();
    TheSurface->LogPath = logPath;
    script(*TheSurface);
    platform::SetClock(VirtualClock);

    std::vector<std::string> args = {"selvara"};
    args.insert(args.end(), options.Arguments.begin(), options.Arguments.end());
    // argv points into the strings of args, so args must not change from here on.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    platform::SetProgramArguments(static_cast<int>(argv.size()), argv.data());

    platform::SetSurface(std::move(surface));
    const int code = platform::RunWithLastResortHandler(RunTrayProgram, ProgramTitle);
    // The child must end here, or it would go on into the parent's half.
    platform::ExitProcess(static_cast<platform::UINT>(code));
  }
  Life life;
  int status = 0;
  waitpid(child, &status, 0);
  // A death by signal becomes 128 plus its number: the alarm's SIGALRM, 14, gives 142.
  life.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  life.Record = platform::ReadRecord(logPath);
  std::remove(logPath.c_str());
  // A folder the caller supplied stays, without the log, and can serve another life.
  if (options.RuntimeFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return life;
}

}  // namespace selvara::testing
