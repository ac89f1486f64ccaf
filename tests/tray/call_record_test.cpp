// One record of each platform call, three readers: a whole life of the tray
// program on the scripted surface with SELVARA_TRACE and SELVARA_RECORD set,
// and the trace file, the record file and the surface's own record compared.
// A program of its own: the two files are opened once per process, at the
// first call, so no call may come before the child of RunLife sets them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/tray/life.h"
#include "tray/tray.h"

namespace selvara {
namespace {

using platform::ScriptedSurface;
using Action = ScriptedSurface::Action;
using testing::Life;

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The platform calls of the surface's record, without what the surface
// showed and what the user or the script did ("surface.", "user.", ...).
std::vector<platform::Recorded> PlatformCalls(const std::vector<platform::Recorded>& record) {
  std::vector<platform::Recorded> calls;
  for (const platform::Recorded& entry : record)
    if (entry.Name.find('.') == std::string::npos) calls.push_back(entry);
  return calls;
}

std::string WithNames(const platform::Recorded& entry) {
  std::string text = platform::Describe(entry) + " [";
  for (const platform::CallArg& arg : entry.Args) text += arg.Name + " ";
  return text + "]";
}

struct Files {
  std::string Trace, Record;
};

// Location closed, the menu at 1.5 s with About chosen and its box closed,
// the menu again at 2.5 s with Exit chosen.
Life RunWithFiles(const Files& files) {
  setenv("SELVARA_TRACE", files.Trace.c_str(), 1);
  setenv("SELVARA_RECORD", files.Record.c_str(), 1);
  const Life life = testing::RunLife({}, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, AboutCommand));
    s.Add(ScriptedSurface::WhenBox("About"));
    s.Add(ScriptedSurface::At(2500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, ExitCommand));
  });
  unsetenv("SELVARA_TRACE");
  unsetenv("SELVARA_RECORD");
  return life;
}

TEST(CallRecord, TraceRecordFileAndSurfaceHoldTheSameCalls) {
  const std::string folder = testing::MakeRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  const Files files{folder + "/trace", folder + "/record"};
  const Life life = RunWithFiles(files);
  ASSERT_EQ(life.Status, 0) << life.Dump();

  // The record file, read back, is the surface's record of platform calls:
  // names, arguments by name, results (results that came after other calls
  // included) and times.
  const std::vector<platform::Recorded> surface = PlatformCalls(life.Record);
  const std::vector<platform::Recorded> file = platform::ReadRecord(files.Record);
  ASSERT_GT(surface.size(), 100u) << life.Dump();
  ASSERT_EQ(file.size(), surface.size());
  for (std::size_t i = 0; i < surface.size(); ++i) {
    EXPECT_EQ(WithNames(file[i]), WithNames(surface[i])) << i;
    EXPECT_EQ(file[i].Result.has_value(), surface[i].Result.has_value()) << WithNames(surface[i]);
  }
  // Every line of it is one JSON object.
  for (const std::string& line : Lines(files.Record)) {
    const auto value = nlohmann::json::parse(line, nullptr, false);
    EXPECT_TRUE(value.is_object() && value.contains("call")) << line;
  }

  // The trace: one line a call, in the order they started, with the time.
  const std::vector<std::string> trace = Lines(files.Trace);
  ASSERT_EQ(trace.size(), surface.size());
  for (std::size_t i = 0; i < trace.size(); ++i)
    EXPECT_EQ(trace[i].rfind(std::to_string(surface[i].AtMs) + " " + surface[i].Name + "(", 0), 0u) << trace[i];
  std::remove(files.Trace.c_str());
  std::remove(files.Record.c_str());
  std::remove(folder.c_str());
}

// Each kind of call as the trace has always written it: texts quoted, words
// bare, named fields, "extra=0/0", a result known at the start, line breaks
// as "\n".
TEST(CallRecord, TraceWritesEachCallInItsForm) {
  const std::string folder = testing::MakeRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  const Files files{folder + "/trace", folder + "/record"};
  const Life life = RunWithFiles(files);
  ASSERT_EQ(life.Status, 0) << life.Dump();
  std::string trace;
  for (const std::string& line : Lines(files.Trace)) trace += line.substr(line.find(' ') + 1) + "\n";
  const std::string menu = std::to_string(life.ResultOf(life.Find("CreatePopupMenu")));
  const std::string lines[] = {
      "FindWindowA(\"Selvara 2004\", null)",
      "RegisterClassA(\"Selvara 2004\", style=0, extra=0/0, icon=0, cursor=0, background=0, menu=null)",
      "MessageBoxA(0, \"Harlsend 55.03N 1.25W\", \"Location\", 0)",
      "CreateWindowExA(0, \"Selvara 2004\", \"Selvara 2004\", 13565952, -2147483648, -2147483648, -2147483648, "
      "-2147483648, 0, 0, 1, null)",
      "LoadIconA(\"MAINICON\")",
      "Shell_NotifyIconA(NIM_ADD, size=88, window=256, id=1, flags=7, callback=1024, icon=257, tip=\"Selvara 2004\")",
      "SetTimer(256, 1, 1000, null)",
      "ShowWindow(256, 0)",
      "PostMessageA(256, 1024, 1, 516)",
      "GetCursorPos()",
      "CreatePopupMenu() = " + menu,
      "AppendMenuA(" + menu + ", 0, 1, \"Gibbous moon 73% \")",
      "AppendMenuA(" + menu + ", 2048, 0, null)",
      "SetMenuDefaultItem(" + menu + ", 1, 0)",
      "LoadImageA(\"MOON\", 0, 12, 12, 0)",
      "SetForegroundWindow(256)",
      "TrackPopupMenu(" + menu + ", 0, 640, 700, 256)",
      "DestroyMenu(" + menu + ")",
      "PostMessageA(256, 273, 254, 0)",
      "\\n(c) The Selvara developers\\n\\nLocation: Harlsend 55.03N 1.25W\", \"About Selvara 2004\", 0)",
      "PostMessageA(256, 273, 255, 0)",
      "DestroyWindow(256)",
      "KillTimer(256, 1)",
      "Shell_NotifyIconA(NIM_DELETE, size=88, window=256, id=1, flags=7, callback=1024, icon=258, "
      "tip=\"Gibbous moon 73% \")",
      "PostQuitMessage(0)",
      "ExitProcess(0)",
  };
  for (const std::string& line : lines) EXPECT_NE(trace.find(line + "\n"), std::string::npos) << line << "\n" << trace;
  EXPECT_NE(trace.find("SetMenuItemBitmaps(" + menu + ", 1, 0, "), std::string::npos);
  EXPECT_NE(trace.find("MessageBoxA(256, \"Selvara 2004, version "), std::string::npos);
  std::remove(files.Trace.c_str());
  std::remove(files.Record.c_str());
  std::remove(folder.c_str());
}

}  // namespace
}  // namespace selvara
