// The whole life of the tray program on the scripted surface: start-up,
// the icon and its timer, the menu and its commands, and every way out.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/desktop/instance_identity.h"
#include "report/core/status_lines.h"
#include "report/cycle/update_status.h"
#include "tests/platform/environment.h"
#include "tests/tray/life.h"
#include "tray/tray.h"

namespace selvara {
namespace {

using platform::ScriptedSurface;
using Action = platform::ScriptedSurface::Action;
using testing::Life;
using testing::LifeOptions;
using testing::RunLife;

LifeOptions At(std::vector<std::string> arguments, const char* zone = "UTC") {
  LifeOptions options;
  options.Arguments = std::move(arguments);
  options.Zone = zone;
  return options;
}

// Closes the "Location" box, right-clicks the icon at `menuAtMs` and exits
// through the menu.
void CloseLocationThenExitAt(ScriptedSurface& s, std::uint64_t menuAtMs) {
  s.Add(ScriptedSurface::WhenBox("Location"));
  s.Add(ScriptedSurface::At(menuAtMs, Action::RightButtonOnIcon));
  s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, ExitCommand));
}

TEST(TrayLife, StartUpOrderAndTheFirstTick) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 3500); });
  ASSERT_EQ(life.Status, 0) << life.Dump();
  const int find = life.Find("FindWindowA(\"Selvara 2004\", null)");
  const int reg = life.Find("RegisterClassA(\"Selvara 2004\", style=0, extra=0/0, icon=0, cursor=0, background=0, menu=null)");
  const int box = life.Find("surface: open box \"Location\" \"Harlsend 55.03N 1.25W\"");
  const int create = life.Find("CreateWindowExA(0, \"Selvara 2004\", \"Selvara 2004\", 13565952, -2147483648, "
                               "-2147483648, -2147483648, -2147483648, 0, 0, 1, null)");
  const int mainIcon = life.Find("LoadIconA(\"MAINICON\")");
  const int add = life.Find("Shell_NotifyIconA(NIM_ADD, size=88, window=");
  const int timer = life.Find("SetTimer(");
  const int hide = life.Find("ShowWindow(");
  ASSERT_TRUE(find == 0 && reg > find && box > reg && create > box && mainIcon > create && add > mainIcon &&
              timer > add && hide > timer)
      << life.Dump();
  EXPECT_NE(life.Log[static_cast<std::size_t>(add)].find("id=1, flags=7, callback=1024, icon="), std::string::npos);
  EXPECT_NE(life.Log[static_cast<std::size_t>(add)].find("tip=\"Selvara 2004\")"), std::string::npos);
  EXPECT_NE(life.Log[static_cast<std::size_t>(timer)].find(", 1, 1000, null)"), std::string::npos);
  EXPECT_NE(life.Log[static_cast<std::size_t>(hide)].find(", 0)"), std::string::npos);
  EXPECT_NE(life.Find("surface: add icon", add), -1);

  // The first tick comes one period after the icon was added and shows the
  // phase icon and line; the icon and tip before it are the start-up ones.
  const int modify = life.Find("Shell_NotifyIconA(NIM_MODIFY");
  ASSERT_GT(modify, add);
  EXPECT_EQ(life.TimeOf(modify) - life.TimeOf(add), 1000);
  EXPECT_NE(life.Log[static_cast<std::size_t>(modify)].find("tip=\"Gibbous moon 73% \")"), std::string::npos);
  EXPECT_GT(life.Find("LoadIconA(\"PHASE13\")"), add);
  EXPECT_NE(life.Find("image=PHASE13 tip=\"Gibbous moon 73% \""), -1);
  // Within a few seconds the rounded percentage stays the same: one refresh.
  EXPECT_EQ(life.Count("Shell_NotifyIconA(NIM_MODIFY"), 1);
}

TEST(TrayLife, MenuEntriesIdsBitmapsAndDefault) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 1500); });
  ASSERT_EQ(life.Status, 0);
  const int open = life.Find("surface: open menu at 640,700");
  ASSERT_NE(open, -1) << life.Dump();
  const char* entries[] = {
      "1 default [MOON] \"Gibbous moon 73% \"",
      "2 [MOON] \"Age: 9 days, 15 hours, 15 minutes.\"",
      "----",
      "3 [MOON] \"Last new moon: 12/12/04 01:30:02\"",
      "4 [MOON] \"First quarter:       12/18/04 16:40:46\"",
      "5 [MOON] \"Full moon:          12/26/04 15:07:22\"",
      "6 [MOON] \"Last quarter:       01/03/05 17:46:41\"",
      "7 [MOON] \"New new moon: 01/10/05 12:03:49\"",
      "----",
      "8 [MOON] \"Rise:                   12/21/04 12:54:51\"",
      "9 [MOON] \"Transit:                12/21/04 20:18:54\"",
      "10 [MOON] \"Set:                     12/21/04 02:45:53\"",
      "----",
      "11 [SUN] \"Rise:                   12/21/04 08:28:27\"",
      "12 [SUN] \"Transit:                12/21/04 12:03:16\"",
      "13 [SUN] \"Set:                     12/21/04 15:38:04\"",
      "----",
      "253 [QM] \"Help\"",
      "254 [DIALOG] \"About...\"",
      "----",
      "255 [EXIT] \"Exit\"",
  };
  for (std::size_t i = 0; i < std::size(entries); ++i)
    EXPECT_EQ(life.Log[static_cast<std::size_t>(open) + 1 + i], "1500 surface:   " + std::string(entries[i]));
  EXPECT_NE(life.Find("SetMenuDefaultItem(", 0), -1);
  EXPECT_NE(life.Find(", 1, 0)", life.Find("SetMenuDefaultItem(")), -1);
  EXPECT_EQ(life.Count("LoadImageA(\"MOON\", 0, 12, 12, 0)"), 20);
  EXPECT_EQ(life.Count("LoadImageA(\"SUN\", 0, 12, 12, 0)"), 6);
  EXPECT_EQ(life.Count("LoadImageA(\"EXIT\", 0, 12, 12, 0)"), 2);
  EXPECT_LT(life.Find("SetForegroundWindow("), life.Find("TrackPopupMenu("));
  EXPECT_GT(life.Find("DestroyMenu("), life.Find("surface: close menu"));
}

TEST(TrayLife, MenuBeforeTheFirstTickHasEmptyStatusEntries) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 500); });
  ASSERT_EQ(life.Status, 0);
  const int open = life.Find("surface: open menu");
  ASSERT_NE(open, -1);
  EXPECT_EQ(life.Log[static_cast<std::size_t>(open) + 1], "500 surface:   1 default [MOON] \"\"");
  EXPECT_EQ(life.Log[static_cast<std::size_t>(open) + 16], "500 surface:   13 [SUN] \"\"");
  EXPECT_EQ(life.Find("NIM_MODIFY"), -1) << "no tick before the exit";
}

TEST(TrayLife, ExitRemovesTheIconAndEndsWithZero) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 2500); });
  EXPECT_EQ(life.Status, 0);
  const int post = life.Find("PostMessageA(256, 16, 0, 0)", life.Find("user: chooses menu entry 255"));
  const int destroy = life.Find("DestroyWindow(", post);
  const int kill = life.Find("KillTimer(", destroy);
  const int remove = life.Find("Shell_NotifyIconA(NIM_DELETE", kill);
  const int gone = life.Find("surface: delete icon", remove);
  const int quit = life.Find("PostQuitMessage(0)", gone);
  EXPECT_TRUE(post != -1 && destroy > post && kill > destroy && remove > kill && gone > remove && quit > gone)
      << life.Dump();
  EXPECT_EQ(life.Count("NIM_ADD"), 1);
  EXPECT_EQ(life.Count("NIM_DELETE"), 1);
}

TEST(TrayLife, StatusEntriesAndOtherMouseMessagesDoNothing) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1100, Action::MouseOnIcon, platform::WM_LBUTTONDOWN));
    s.Add(ScriptedSurface::At(1200, Action::MouseOnIcon, platform::WM_LBUTTONDBLCLK));
    s.Add(ScriptedSurface::At(1300, Action::MouseOnIcon, platform::WM_RBUTTONDBLCLK));
    s.Add(ScriptedSurface::At(1400, Action::MouseOnIcon, platform::WM_RBUTTONUP));
    s.Add(ScriptedSurface::At(1500, Action::MouseOnIcon, platform::WM_MOUSEMOVE));
    s.Add(ScriptedSurface::At(2000, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, 5));
    s.Add(ScriptedSurface::At(3000, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  EXPECT_EQ(life.Count("surface: open menu"), 1) << life.Dump();
  EXPECT_EQ(life.TimeOf(life.Find("surface: open menu")), 2000);
  // Entry 5 reaches the window as a command and nothing follows from it.
  const int command = life.Find("PostMessageA(", life.Find("user: chooses menu entry 5"));
  EXPECT_NE(life.Log[static_cast<std::size_t>(command)].find(", 273, 5, 0)"), std::string::npos);
  EXPECT_EQ(life.Find("open box", command), -1);
  EXPECT_EQ(life.Find("open help", command), -1);
  EXPECT_EQ(life.TimeOf(life.Find("DestroyWindow(")), 3000);
}

TEST(TrayLife, AboutBoxWithoutTimeZoneLine) {
  const Life life = RunLife(At({}, "UTC"), [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, AboutCommand));
    s.Add(ScriptedSurface::WhenBox("About"));
    s.Add(ScriptedSurface::At(2500, Action::RequestClose));
  });
  const int box = life.Find("MessageBoxA(", life.Find("user: chooses menu entry 254"));
  ASSERT_NE(box, -1) << life.Dump();
  const std::string& line = life.Log[static_cast<std::size_t>(box)];
  EXPECT_NE(line.find("\\n\\nLocation: Harlsend 55.03N 1.25W\", \"About Selvara 2004\", 0)"), std::string::npos) << line;
  EXPECT_EQ(line.find("Time zone"), std::string::npos);
  EXPECT_EQ(line.find("MessageBoxA(0,"), std::string::npos) << "owned by the hidden window";
}

TEST(TrayLife, AboutBoxNamesTheZoneInForceAtStart) {
  // The name is the one in force at the program's clock, winter or summer.
  const struct {
    double StartLocal;
    const char* Zone;
  } cases[] = {{38342.0, "CET"}, {38169.0, "CEST"}};  // 2004-12-21, 2004-07-01
  for (const auto& c : cases) {
    LifeOptions options = At({"Home", "59.91", "-10.75"}, "Europe/Berlin");
    options.StartLocal = c.StartLocal;
    const Life life = RunLife(options, [](ScriptedSurface& s) {
      s.Add(ScriptedSurface::WhenBox("Location"));
      s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
      s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, AboutCommand));
      s.Add(ScriptedSurface::WhenBox("About"));
      s.Add(ScriptedSurface::At(2500, Action::RequestClose));
    });
    EXPECT_NE(life.Find("\\n\\nLocation: Home 59.91N 10.75E\\n\\nTime zone: " + std::string(c.Zone) +
                        "\", \"About Selvara 2004\""),
              -1)
        << c.Zone << "\n" << life.Dump();
  }
}

TEST(TrayLife, TicksGoOnWhileTheMenuOrABoxIsOpen) {
  // Local time runs 3 hours a second, so the percentage changes on most ticks.
  LifeOptions options;
  options.ClockSpeed = 10800;
  const Life life = RunLife(options, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::At(6500, Action::ChooseMenuEntry, AboutCommand));
    s.Add(ScriptedSurface::At(12500, Action::CloseBox));
    s.Add(ScriptedSurface::At(13000, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  const int menuOpen = life.Find("surface: open menu"), menuClosed = life.Find("surface: close menu");
  const int boxOpen = life.Find("surface: open box \"About"), boxClosed = life.Find("surface: close box", boxOpen);
  ASSERT_TRUE(menuOpen != -1 && menuClosed > menuOpen && boxOpen > menuClosed && boxClosed > boxOpen) << life.Dump();
  int duringMenu = 0, duringBox = 0;
  for (int i = menuOpen; i < menuClosed; ++i) duringMenu += life.Log[static_cast<std::size_t>(i)].find("NIM_MODIFY") != std::string::npos;
  for (int i = boxOpen; i < boxClosed; ++i) duringBox += life.Log[static_cast<std::size_t>(i)].find("NIM_MODIFY") != std::string::npos;
  EXPECT_GE(duringMenu, 2);
  EXPECT_GE(duringBox, 2);
}

TEST(TrayLife, HelpOpensTheHelpFileAtItsContents) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, HelpCommand));
    s.Add(ScriptedSurface::WhenHelp());
    s.Add(ScriptedSurface::At(2500, Action::RequestClose));
  });
  EXPECT_NE(life.Find("WinHelpA(0, \"Selvara.hlp\", 3, 0)"), -1) << life.Dump();
  EXPECT_NE(life.Find("surface: open help \"Selvara.hlp\" found"), -1) << life.Dump();
}

TEST(TrayLife, BadNumberEndsWithZeroAndNoWindow) {
  const Life life = RunLife(At({"Home", "59.91", "east"}), [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Selvara 2004"));
  });
  EXPECT_EQ(life.Status, 0);
  EXPECT_NE(life.Find("surface: open box \"Selvara 2004\" \"'east' is not a valid floating point value\""), -1)
      << life.Dump();
  EXPECT_EQ(life.Find("Location\""), -1);
  EXPECT_EQ(life.Find("CreateWindowExA"), -1);
  EXPECT_EQ(life.Find("Shell_NotifyIconA"), -1);
}

TEST(TrayLife, SecondCopyIsRefusedWithoutAnyBox) {
  const std::string folder = testing::MakeRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  const int held = platform::ClaimClassIdentity(ProgramTitle);  // the running copy
  ASSERT_GE(held, 0);
  LifeOptions options;
  options.RuntimeFolder = folder;
  const Life life = RunLife(options, [](ScriptedSurface&) {});
  platform::ReleaseClassIdentity(ProgramTitle, held);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(life.Status, 0);
  ASSERT_GE(life.Log.size(), 1u);
  EXPECT_NE(life.Log[0].find("FindWindowA(\"Selvara 2004\", null)"), std::string::npos);
  EXPECT_EQ(life.Find("RegisterClassA"), -1) << life.Dump();
  EXPECT_EQ(life.Find("open box"), -1);
}

TEST(TrayLife, IdentityExistsOnlyFromWindowCreationOn) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    ScriptedSurface::Step whileLocation = ScriptedSurface::WhenBox("Location");
    whileLocation.Before = [](ScriptedSurface& surface) {
      surface.Record(std::string("check: identity while the Location box is open: ") +
                     (platform::ClassIdentityHeld(ProgramTitle) ? "held" : "free"));
    };
    s.Add(whileLocation);
    ScriptedSurface::Step running = ScriptedSurface::At(500, Action::Nothing);
    running.Before = [](ScriptedSurface& surface) {
      surface.Record(std::string("check: identity while running: ") +
                     (platform::ClassIdentityHeld(ProgramTitle) ? "held" : "free"));
    };
    s.Add(running);
    s.Add(ScriptedSurface::At(1000, Action::RequestClose));
  });
  EXPECT_NE(life.Find("check: identity while the Location box is open: free"), -1) << life.Dump();
  EXPECT_NE(life.Find("check: identity while running: held"), -1) << life.Dump();
}

TEST(TrayLife, EscapedErrorEndsWithOneAfterABox) {
  LifeOptions options;
  options.NanAfterMs = 2500;
  const Life life = RunLife(options, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::WhenBox("Selvara 2004"));
  });
  EXPECT_EQ(life.Status, 1) << life.Dump();
  EXPECT_NE(life.Find("surface: open box \"Selvara 2004\" \"Invalid floating point operation\" error"), -1)
      << life.Dump();
  EXPECT_EQ(life.TimeOf(life.Find("error")), 3000);
}

// A close request while a box shows and no window can take it: the box
// closes and the program ends at once, with 0 at start-up (the "Location"
// box, the bad-number box) and with 1 at the box of an escaped error.
TEST(TrayLife, CloseRequestAtABoxWithoutAWindowEndsTheProgram) {
  struct Case {
    const char* Name;
    std::vector<std::string> Arguments;
    double NanAfterMs;
    const char* Caption;
    int Status;
    bool WindowMade;
  };
  const Case cases[] = {
      {"location box", {}, -1, "Location", 0, false},
      {"location box, a place given", {"Home", "59.91", "-10.75"}, -1, "Location", 0, false},
      {"bad number box", {"Home", "59.91", "east"}, -1, "Selvara 2004", 0, false},
      {"escaped error box", {}, 2500, "Selvara 2004", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    LifeOptions options = At(c.Arguments);
    options.NanAfterMs = c.NanAfterMs;
    const Life life = RunLife(options, [&](ScriptedSurface& s) {
      if (c.WindowMade) s.Add(ScriptedSurface::WhenBox("Location"));
      s.Add(ScriptedSurface::WhenBox(c.Caption, Action::RequestClose));
    });
    EXPECT_EQ(life.Status, c.Status) << life.Dump();
    const int asked = life.Find("user: session asks to close");
    EXPECT_EQ(life.Count("user: session asks to close"), 1) << life.Dump();
    ASSERT_NE(asked, -1) << life.Dump();
    const int closed = life.Find("surface: close box", asked);
    EXPECT_NE(closed, -1) << life.Dump();
    EXPECT_NE(life.Find("ExitProcess(" + std::to_string(c.Status) + ")", closed), -1) << life.Dump();
    // The request itself ended it: the script did not have to close the box.
    EXPECT_EQ(life.Find("script: nothing left to do"), -1) << life.Dump();
    EXPECT_EQ(life.Find("CreateWindowExA") != -1, c.WindowMade) << life.Dump();
    EXPECT_EQ(life.Find("NIM_ADD") != -1, c.WindowMade) << life.Dump();
  }
}

TEST(TrayLife, SouthernObserversSeeTheMirroredPicture) {
  const Life life = RunLife(At({"Southport", "-33.87", "-151.21"}), [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RequestClose));
  });
  // 73 per cent waxing is icon 13; seen from the south it is drawn as 17.
  EXPECT_NE(life.Find("LoadIconA(\"PHASE17\")"), -1) << life.Dump();
  EXPECT_EQ(life.Find("LoadIconA(\"PHASE13\")"), -1);
  EXPECT_NE(life.Find("tip=\"Gibbous moon 73% \""), -1);
}

TEST(TrayLife, NoNotificationAreaRunsOnWithoutAnIcon) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    s.RefuseIcons = true;
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(3500, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  EXPECT_NE(life.Find("(refused)"), -1);
  EXPECT_GE(life.Count("NIM_MODIFY"), 1);  // tried once, as the first tick changes the percentage
  EXPECT_EQ(life.Count("surface: modify icon"), 0);
}

}  // namespace
}  // namespace selvara

namespace selvara {
namespace {

// Every command returns 0, whatever its id; the status entries and unknown
// ids do nothing at all.
TEST(WindowProc, EveryCommandReturnsZero) {
  auto surface = std::make_unique<platform::ScriptedSurface>();
  platform::ScriptedSurface* s = surface.get();
  platform::SetSurface(std::move(surface));
  // The first, a middle and the last status entry, the id after them, the
  // one before Help, and ids whose low 16 bits are a status entry or none.
  const platform::WPARAM lastStatus = LineMenuId(StatusLine::SunSet);
  const platform::WPARAM ids[] = {LineMenuId(StatusLine::Phase), LineMenuId(StatusLine::ThisFullMoon), lastStatus,
                                  lastStatus + 1, 252, 0x10005, 0xFFFF};
  for (platform::WPARAM id : ids)
    EXPECT_EQ(WindowProc(platform::HWND{0x777}, platform::WM_COMMAND, id, 0), 0) << id;
  for (const std::string& line : s->Log()) {
    EXPECT_EQ(line.find("MessageBoxA"), std::string::npos) << line;
    EXPECT_EQ(line.find("WinHelpA"), std::string::npos) << line;
    EXPECT_EQ(line.find("PostMessageA"), std::string::npos) << line;
  }
  platform::SetSurface(nullptr);
}

}  // namespace
}  // namespace selvara
