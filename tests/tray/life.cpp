#include "tests/tray/life.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "platform/desktop/last_resort.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/datetime.h"
#include "tray/tray.h"

namespace selvara::testing {

namespace {

platform::ScriptedSurface* TheSurface = nullptr;
LifeOptions TheOptions;

platform::DateTime VirtualClock() {
  const double ms = static_cast<double>(TheSurface->Now());
  if (TheOptions.NanAfterMs >= 0 && ms >= TheOptions.NanAfterMs) return std::numeric_limits<double>::quiet_NaN();
  return TheOptions.StartLocal + ms * TheOptions.ClockSpeed / 86400000.0;
}

}  // namespace

std::string MakeRuntimeFolder() {
  char folder[] = "/tmp/selvara-life-XXXXXX";
  if (mkdtemp(folder) == nullptr) return std::string();
  chmod(folder, 0700);
  return folder;
}

int Life::Find(const std::string& text, int from) const {
  for (int i = std::max(from, 0); i < static_cast<int>(Log.size()); ++i)
    if (Log[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
  return -1;
}

int Life::Count(const std::string& text) const {
  int n = 0;
  for (const std::string& line : Log) n += line.find(text) != std::string::npos;
  return n;
}

long Life::TimeOf(int i) const {
  if (i < 0 || i >= static_cast<int>(Log.size())) return -1;
  return std::strtol(Log[static_cast<std::size_t>(i)].c_str(), nullptr, 10);
}

std::string Life::Dump() const {
  std::string text;
  for (const std::string& line : Log) text += line + "\n";
  return text;
}

Life RunLife(const LifeOptions& options, const std::function<void(platform::ScriptedSurface&)>& script) {
  const std::string folder = options.RuntimeFolder.empty() ? MakeRuntimeFolder() : options.RuntimeFolder;
  const std::string logPath = folder + "/life.log";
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
    TheSurface = surface.get();
    TheSurface->LogPath = logPath;
    script(*TheSurface);
    platform::SetClock(VirtualClock);

    std::vector<std::string> args = {"selvara"};
    args.insert(args.end(), options.Arguments.begin(), options.Arguments.end());
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    platform::SetProgramArguments(static_cast<int>(argv.size()), argv.data());

    platform::SetSurface(std::move(surface));
    const int code = platform::RunWithLastResortHandler(RunTrayProgram, ProgramTitle);
    platform::ExitProcess(static_cast<platform::UINT>(code));
  }
  Life life;
  int status = 0;
  waitpid(child, &status, 0);
  life.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(logPath);
  for (std::string line; std::getline(in, line);) life.Log.push_back(line);
  std::remove(logPath.c_str());
  if (options.RuntimeFolder.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  return life;
}

}  // namespace selvara::testing
