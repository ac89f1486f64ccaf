// The whole life of the tray program on the scripted surface: start-up,
// the icon and its timer, the menu and its commands, and every way out.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/instance_identity.h"
#include "report/core/status_lines.h"
#include "report/cycle/update_status.h"
#include "tests/platform/environment.h"
#include "tests/tray/life.h"
#include "tray/tray.h"

namespace selvara {
namespace {

using platform::Arg;
using platform::ScriptedSurface;
using Action = platform::ScriptedSurface::Action;
using testing::Life;
using testing::LifeOptions;
using testing::RunLife;

// Runs the tray program through scripted user actions and checks the record that comes back. A
// test builds its options, often with At, hands RunLife a script of timed or awaited steps, and
// then searches the returned Life for calls by name and leading arguments. Order is proved by
// comparing entry indexes, timing by the virtual milliseconds of the entries. The last test
// differs: it calls WindowProc directly in the test process on a scripted surface of its own. The
// expected Moon and Sun values belong to the default start instant, so changing that instant
// changes them.
LifeOptions At(std::vector<std::string> arguments, const char* zone = "UTC") {
  LifeOptions options;
  options.Arguments = std::move(arguments);
  options.Zone = zone;
  return options;
}

// The hidden window: what CreateWindowExA returned.
std::int64_t WindowOf(const Life& life) { return life.ResultOf(life.Find("CreateWindowExA")); }

// The size check has to come first: the sizes are unsigned, so with a text of 3 characters and an
// ending of 5 the subtraction would wrap round to a huge position.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Closes the "Location" box, right-clicks the icon at `menuAtMs` and exits
// through the menu.
void CloseLocationThenExitAt(ScriptedSurface& s, std::uint64_t menuAtMs) {
  // The program makes its window and icon only after this box is closed, so without this step
  // there would be no icon to click at menuAtMs.
  s.Add(ScriptedSurface::WhenBox("Location"));
  s.Add(ScriptedSurface::At(menuAtMs, Action::RightButtonOnIcon));
  // Waits for the menu to open instead of naming a time, so it follows the right click whatever
  // menuAtMs is.
  s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, ExitCommand));
}

TEST(TrayLife, StartUpOrderAndTheFirstTick) {
  // The menu comes at 3500 ms so that several ticks, one each 1000 ms, fit in before the exit; the
  // refresh count at the end depends on that.
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 3500); });
  ASSERT_EQ(life.Status, 0) << life.Dump();
  // Indexes into one record, so a larger index means a later call. The identity look-up has to be
  // entry 0, ahead of whatever else the program does.
  const int find = life.Find("FindWindowA", {"Selvara 2004", nullptr});
  const int reg = life.Find("RegisterClassA", {"Selvara 2004", 0, 0, 0, 0, 0, 0, nullptr});
  const int box = life.Find("surface.OpenBox", {"Location", "Harlsend 55.03N 1.25W"});
  const int create = life.Find("CreateWindowExA", {0,
                                                   "Selvara 2004",
                                                   "Selvara 2004",
                                                   platform::WS_OVERLAPPEDWINDOW,
                                                   platform::CW_USEDEFAULT,
                                                   platform::CW_USEDEFAULT,
                                                   platform::CW_USEDEFAULT,
                                                   platform::CW_USEDEFAULT,
                                                   0,
                                                   0,
                                                   {"param", nullptr}});
  // The handles differ from run to run, so they are read from the results and used as expected
  // arguments in the later searches.
  const std::int64_t window = life.ResultOf(create);
  const int mainIcon = life.Find("LoadIconA", {"MAINICON"});
  const std::int64_t startIcon = life.ResultOf(mainIcon);
  const int add = life.Find("Shell_NotifyIconA",
                            {"NIM_ADD", 88, window, 1, platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP,
                             platform::WM_USER, startIcon, "Selvara 2004"});
  const int timer = life.Find("SetTimer", {window, 1, 1000, nullptr});
  const int hide = life.Find("ShowWindow", {window, platform::SW_HIDE});
  // A result of 0 means that no window or icon was made; the later matches would then compare one
  // zero with another.
  ASSERT_TRUE(window != 0 && startIcon != 0) << life.Dump();
  // Besides the order, this chain proves that the calls were found: find must be 0, and each later
  // index must be greater than the one before, which a -1 can't be.
  ASSERT_TRUE(find == 0 && reg > find && box > reg && create > box && mainIcon > create && add > mainIcon &&
              timer > add && hide > timer)
      << life.Dump();
  EXPECT_NE(life.Find("surface.AddIcon", {window, 1, "MAINICON", "Selvara 2004"}, add), -1) << life.Dump();

  // The first tick comes one period after the icon was added and shows the
  // phase icon and line; the icon and tip before it are the start-up ones.
  const int modify = life.Find("Shell_NotifyIconA", {"NIM_MODIFY"});
  // Stops here if no tick changed the icon, as the time difference below needs two real entries.
  ASSERT_GT(modify, add);
  EXPECT_EQ(life.TimeOf(modify) - life.TimeOf(add), 1000);
  const int phaseIcon = life.Find("LoadIconA", {"PHASE13"});
  EXPECT_GT(phaseIcon, add);
  // The search starts from the beginning again with named arguments. Getting the same index as
  // modify shows that the very first change already carries the phase icon and line, not just some
  // later one.
  EXPECT_EQ(modify, life.Find("Shell_NotifyIconA", {{"action", "NIM_MODIFY"},
                                                    {"window", window},
                                                    {"id", 1},
                                                    {"icon", life.ResultOf(phaseIcon)},
                                                    {"tip", "Gibbous moon 73% "}}))
      << life.Dump();
  EXPECT_NE(life.Find("surface.ModifyIcon", {window, 1, "PHASE13", "Gibbous moon 73% "}), -1);
  // Within a few seconds the rounded percentage stays the same: one refresh.
  EXPECT_EQ(life.Count("Shell_NotifyIconA", {"NIM_MODIFY"}), 1);
}

// An entry of the menu as the surface shows it; id 0 is a separator.
struct EntryShown {
  // For a separator only this 0 is looked at; the other three fields are fillers and aren't
  // compared.
  int Id;
  bool Default;
  const char* Bitmap;
  const char* Text;
};

// Compares the menu entry by entry, in order. The size assertion keeps expected[i] and menu[i] in
// step and within range; when it fails it leaves only this function, and the calling test goes on.
void ExpectMenu(const std::vector<platform::Recorded>& menu, const std::vector<EntryShown>& expected) {
  ASSERT_EQ(menu.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const EntryShown& e = expected[i];
    if (e.Id == 0)
      EXPECT_EQ(menu[i].Name, "surface.MenuSeparator") << i;
    else
      EXPECT_TRUE(platform::Matches(menu[i], "surface.MenuEntry", {e.Id, e.Text, e.Bitmap, e.Default}))
          << i << ": " << platform::Describe(menu[i]);
  }
}

TEST(TrayLife, MenuEntriesIdsBitmapsAndDefault) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 1500); });
  ASSERT_EQ(life.Status, 0);
  // The two arguments are the position where the menu opened.
  const int open = life.Find("surface.OpenMenu", {640, 700});
  ASSERT_NE(open, -1) << life.Dump();
  EXPECT_EQ(life.TimeOf(open), 1500);
  ExpectMenu(life.MenuAt(open), {
                                    {1, true, "MOON", "Gibbous moon 73% "},
                                    {2, false, "MOON", "Age: 9 days, 15 hours, 15 minutes."},
                                    {0, false, "", ""},
                                    {3, false, "MOON", "Last new moon: 12/12/04 01:30:02"},
                                    {4, false, "MOON", "First quarter:       12/18/04 16:40:46"},
                                    {5, false, "MOON", "Full moon:          12/26/04 15:07:22"},
                                    {6, false, "MOON", "Last quarter:       01/03/05 17:46:41"},
                                    {7, false, "MOON", "New new moon: 01/10/05 12:03:49"},
                                    {0, false, "", ""},
                                    {8, false, "MOON", "Rise:                   12/21/04 12:54:51"},
                                    {9, false, "MOON", "Transit:                12/21/04 20:18:54"},
                                    {10, false, "MOON", "Set:                     12/21/04 02:45:53"},
                                    {0, false, "", ""},
                                    {11, false, "SUN", "Rise:                   12/21/04 08:28:27"},
                                    {12, false, "SUN", "Transit:                12/21/04 12:03:16"},
                                    {13, false, "SUN", "Set:                     12/21/04 15:38:04"},
                                    {0, false, "", ""},
                                    {253, false, "QM", "Help"},
                                    {254, false, "DIALOG", "About..."},
                                    {0, false, "", ""},
                                    {255, false, "EXIT", "Exit"},
                                });
  // The menu shown is one the program made, with entry 1 its default.
  const int track = life.Find("TrackPopupMenu");
  ASSERT_NE(track, -1) << life.Dump();
  // The handle passed to TrackPopupMenu ties the checks below to the menu that was really shown,
  // as the program may make more than one.
  const std::int64_t menu = life.Number(track, "menu");
  EXPECT_NE(menu, 0);
  EXPECT_NE(life.Find("CreatePopupMenu"), -1);
  // As many menus are destroyed as are made, so opening the menu leaves no handle behind.
  EXPECT_EQ(life.Count("CreatePopupMenu"), life.Count("DestroyMenu"));
  bool made = false;
  // Looks at every CreatePopupMenu entry, not just the first, because the shown menu may be a
  // later one. The result is optional and is tested before it is read.
  for (const platform::Recorded& entry : life.Record)
    made = made || (entry.Name == "CreatePopupMenu" && entry.Result && platform::NumberOf(*entry.Result) == menu);
  EXPECT_TRUE(made) << life.Dump();
  // The last argument, 0, makes the 1 a command id and not a position in the menu.
  EXPECT_NE(life.Find("SetMenuDefaultItem", {menu, 1, 0}), -1) << life.Dump();
  // Each entry's picture is loaded twice. The menu has 10 MOON entries, 3 SUN entries and one EXIT
  // entry, which gives 20, 6 and 2.
  EXPECT_EQ(life.Count("LoadImageA", {"MOON", platform::IMAGE_BITMAP, 12, 12, 0}), 20);
  EXPECT_EQ(life.Count("LoadImageA", {"SUN", platform::IMAGE_BITMAP, 12, 12, 0}), 6);
  EXPECT_EQ(life.Count("LoadImageA", {"EXIT", platform::IMAGE_BITMAP, 12, 12, 0}), 2);
  EXPECT_LT(life.Find("SetForegroundWindow", {WindowOf(life)}), track);
  EXPECT_GT(life.Find("DestroyMenu", {menu}), life.Find("surface.CloseMenu"));
}

TEST(TrayLife, MenuBeforeTheFirstTickHasEmptyStatusEntries) {
  // At 500 ms the first tick, due 1000 ms after the icon was added, hasn't come yet, so no status
  // line has been worked out.
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 500); });
  ASSERT_EQ(life.Status, 0);
  const int open = life.Find("surface.OpenMenu");
  ASSERT_NE(open, -1);
  EXPECT_EQ(life.TimeOf(open), 500);
  // Every status entry is there with its line's picture and no text.
  int status = 0;
  for (const platform::Recorded& entry : life.MenuAt(open)) {
    if (entry.Name != "surface.MenuEntry") continue;
    const std::int64_t id = platform::NumberOf(platform::ArgOf(entry, "id"));
    for (const StatusLineEntry& line : StatusLineTable) {
      // Matches the shown entry to its row by id. An entry that has no row, such as Help with 253,
      // isn't counted.
      if (line.MenuId != id) continue;
      ++status;
      const char* picture = line.Body == StatusBody::Sun ? "SUN" : "MOON";
      // The default mark belongs to the phase line alone, and it is there even while the text is
      // still empty.
      EXPECT_TRUE(platform::Matches(entry, "surface.MenuEntry", {id, "", picture, line.Line == StatusLine::Phase}))
          << platform::Describe(entry);
    }
  }
  // Without this count the loop would also pass on a menu that lacks some or all of its status
  // entries.
  EXPECT_EQ(status, UsedStatusLineCount);
  EXPECT_EQ(life.Find("Shell_NotifyIconA", {"NIM_MODIFY"}), -1) << "no tick before the exit";
}

TEST(TrayLife, ExitRemovesTheIconAndEndsWithZero) {
  const Life life = RunLife({}, [](ScriptedSurface& s) { CloseLocationThenExitAt(s, 2500); });
  EXPECT_EQ(life.Status, 0);
  const std::int64_t window = WindowOf(life);
  // Each search from here on starts at the entry found before it, so the chain follows one exit:
  // the chosen entry posts a close message, the window is destroyed, and the timer, the icon and
  // the message loop are ended in that order.
  const int post =
      life.Find("PostMessageA", {window, platform::WM_CLOSE, 0, 0}, life.Find("user.ChooseMenuEntry", {255}));
  const int destroy = life.Find("DestroyWindow", {window}, post);
  const int kill = life.Find("KillTimer", {window, 1}, destroy);
  const int remove = life.Find("Shell_NotifyIconA", {{"action", "NIM_DELETE"}, {"window", window}, {"id", 1}}, kill);
  const int gone = life.Find("surface.DeleteIcon", {window, 1}, remove);
  const int quit = life.Find("PostQuitMessage", {0}, gone);
  // The timer stops before the icon goes, so no tick can fall between the two and try to change a
  // removed icon. The quit message comes last, once the icon has left the surface.
  EXPECT_TRUE(window != 0 && post != -1 && destroy > post && kill > destroy && remove > kill && gone > remove &&
              quit > gone)
      << life.Dump();
  // One addition and one removal: nothing puts the icon back, and it isn't deleted a second time
  // during the shutdown.
  EXPECT_EQ(life.Count("Shell_NotifyIconA", {"NIM_ADD"}), 1);
  EXPECT_EQ(life.Count("Shell_NotifyIconA", {"NIM_DELETE"}), 1);
}

TEST(TrayLife, StatusEntriesAndOtherMouseMessagesDoNothing) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    // Five mouse messages, each at a time of its own before the real right click at 2000 ms. If
    // one of them opened a menu, the count or the opening time below would show it.
    s.Add(ScriptedSurface::At(1100, Action::MouseOnIcon, platform::WM_LBUTTONDOWN));
    s.Add(ScriptedSurface::At(1200, Action::MouseOnIcon, platform::WM_LBUTTONDBLCLK));
    s.Add(ScriptedSurface::At(1300, Action::MouseOnIcon, platform::WM_RBUTTONDBLCLK));
    s.Add(ScriptedSurface::At(1400, Action::MouseOnIcon, platform::WM_RBUTTONUP));
    s.Add(ScriptedSurface::At(1500, Action::MouseOnIcon, platform::WM_MOUSEMOVE));
    s.Add(ScriptedSurface::At(2000, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, 5));
    // Ends the run from outside the menu, since entry 5 isn't expected to end it.
    s.Add(ScriptedSurface::At(3000, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  EXPECT_EQ(life.Count("surface.OpenMenu"), 1) << life.Dump();
  EXPECT_EQ(life.TimeOf(life.Find("surface.OpenMenu")), 2000);
  // Entry 5 reaches the window as a command and nothing follows from it.
  const int chosen = life.Find("user.ChooseMenuEntry", {5});
  // Takes the first message of whatever kind after the choice. The comparison below then shows
  // that it is the command for entry 5, with nothing posted ahead of it.
  const int command = life.Find("PostMessageA", {}, chosen);
  ASSERT_NE(chosen, -1) << life.Dump();
  EXPECT_EQ(command, life.Find("PostMessageA", {WindowOf(life), platform::WM_COMMAND, 5, 0}, chosen)) << life.Dump();
  EXPECT_EQ(life.Find("surface.OpenBox", {}, command), -1);
  EXPECT_EQ(life.Find("surface.OpenHelp", {}, command), -1);
  // The window lives until the close request at 3000 ms, so choosing entry 5 didn't end the
  // program.
  EXPECT_EQ(life.TimeOf(life.Find("DestroyWindow")), 3000);
}

TEST(TrayLife, AboutBoxWithoutTimeZoneLine) {
  const Life life = RunLife(At({}, "UTC"), [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, AboutCommand));
    s.Add(ScriptedSurface::WhenBox("About"));
    s.Add(ScriptedSurface::At(2500, Action::RequestClose));
  });
  // The search starts at the choice of entry 254, which leaves out the Location box shown at the
  // start.
  const int box = life.Find("MessageBoxA", {}, life.Find("user.ChooseMenuEntry", {254}));
  ASSERT_NE(box, -1) << life.Dump();
  const std::string text = life.Text(box, "text");
  EXPECT_TRUE(EndsWith(text, "\n\nLocation: Harlsend 55.03N 1.25W")) << text;
  EXPECT_EQ(text.find("Time zone"), std::string::npos);
  EXPECT_EQ(life.Text(box, "caption"), "About Selvara 2004");
  // Type 0 is a plain box with an OK button and no icon.
  EXPECT_EQ(life.Number(box, "type"), 0);
  EXPECT_EQ(life.Number(box, "owner"), WindowOf(life)) << "owned by the hidden window";
  // Needed beside the comparison above, which two zeros would also satisfy.
  EXPECT_NE(life.Number(box, "owner"), 0);
}

TEST(TrayLife, AboutBoxNamesTheZoneInForceAtStart) {
  // The name is the one in force at the program's clock, winter or summer.
  const struct {
    // Counted in days, with the whole number at local midnight. The two dates lie 173 days apart,
    // one in winter time and one in summer time.
    double StartLocal;
    const char* Zone;
  } cases[] = {{38342.0, "CET"}, {38169.0, "CEST"}};  // 2004-12-21, 2004-07-01
  for (const auto& c : cases) {
    // West is positive in the arguments, so -10.75 is shown as 10.75E. The zone is independent of
    // the place: only the zone given here decides the name in the box.
    LifeOptions options = At({"Home", "59.91", "-10.75"}, "Europe/Berlin");
    options.StartLocal = c.StartLocal;
    const Life life = RunLife(options, [](ScriptedSurface& s) {
      s.Add(ScriptedSurface::WhenBox("Location"));
      s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
      s.Add(ScriptedSurface::WhenMenu(Action::ChooseMenuEntry, AboutCommand));
      s.Add(ScriptedSurface::WhenBox("About"));
      s.Add(ScriptedSurface::At(2500, Action::RequestClose));
    });
    const int box = life.Find("MessageBoxA", {{"caption", "About Selvara 2004"}});
    EXPECT_TRUE(
        EndsWith(life.Text(box, "text"), "\n\nLocation: Home 59.91N 10.75E\n\nTime zone: " + std::string(c.Zone)))
        << c.Zone << "\n"
        << life.Dump();
  }
}

TEST(TrayLife, TicksGoOnWhileTheMenuOrABoxIsOpen) {
  // Local time runs 3 hours a second, so the percentage changes on most ticks.
  LifeOptions options;
  // 10800 seconds are 3 hours, so the 5 virtual seconds of the open menu cover 15 hours of local
  // time. At normal speed the rounded percentage would stay the same and no refresh could be seen.
  options.ClockSpeed = 10800;
  const Life life = RunLife(options, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RightButtonOnIcon));
    // Uses a fixed time where other tests use WhenMenu, which keeps the menu open from 1500 to
    // 6500 ms so that about five ticks fall inside.
    s.Add(ScriptedSurface::At(6500, Action::ChooseMenuEntry, AboutCommand));
    // The box stays open from 6500 to 12500 ms, long enough for about six ticks.
    s.Add(ScriptedSurface::At(12500, Action::CloseBox));
    s.Add(ScriptedSurface::At(13000, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  const int menuOpen = life.Find("surface.OpenMenu"), menuClosed = life.Find("surface.CloseMenu");
  const int boxOpen = life.Find("surface.OpenBox", {"About Selvara 2004"});
  // Starts at the About box, because the Location box has already left a CloseBox entry earlier in
  // the record.
  const int boxClosed = life.Find("surface.CloseBox", {}, boxOpen);
  ASSERT_TRUE(menuOpen != -1 && menuClosed > menuOpen && boxOpen > menuClosed && boxClosed > boxOpen) << life.Dump();
  auto refreshesBetween = [&](int from, int to) {
    int n = 0;
    // Matches gives true or false, which adds 1 or 0. Entry `to` itself isn't counted.
    for (int i = from; i < to; ++i) n += platform::Matches(life[i], "Shell_NotifyIconA", {"NIM_MODIFY"});
    return n;
  };
  const int duringMenu = refreshesBetween(menuOpen, menuClosed), duringBox = refreshesBetween(boxOpen, boxClosed);
  // Asks for two and not for one per tick, since a tick that leaves the rounded percentage
  // unchanged makes no call.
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
  // The owner is 0, so the help isn't tied to the hidden window as the About box is.
  EXPECT_NE(life.Find("WinHelpA", {0, "Selvara.hlp", platform::HELP_CONTENTS, 0}), -1) << life.Dump();
  EXPECT_NE(life.Find("surface.OpenHelp", {"Selvara.hlp", 1}), -1) << life.Dump();
}

TEST(TrayLife, BadNumberEndsWithZeroAndNoWindow) {
  // The third argument is the longitude and isn't a number. The error box takes the place of the
  // Location box, so the script waits for the program's title.
  const Life life = RunLife(At({"Home", "59.91", "east"}),
                            [](ScriptedSurface& s) { s.Add(ScriptedSurface::WhenBox("Selvara 2004")); });
  EXPECT_EQ(life.Status, 0);
  EXPECT_NE(life.Find("surface.OpenBox", {"Selvara 2004", "'east' is not a valid floating point value"}), -1)
      << life.Dump();
  EXPECT_EQ(life.Find("surface.OpenBox", {"Location"}), -1);
  // Checks the call as well as the surface: the Location box wasn't even asked for.
  EXPECT_EQ(life.Find("MessageBoxA", {{"caption", "Location"}}), -1);
  // The error ends the start-up before there is a window or an icon, so there is nothing to remove
  // on the way out.
  EXPECT_EQ(life.Find("CreateWindowExA"), -1);
  EXPECT_EQ(life.Find("Shell_NotifyIconA"), -1);
}

TEST(TrayLife, SecondCopyIsRefusedWithoutAnyBox) {
  // This process and the child have to share one folder, so it is made here and not left to
  // RunLife, which would take a fresh one and find no running copy.
  const std::string folder = testing::MakeRuntimeFolder();
  ASSERT_FALSE(folder.empty());
  // The claim below is made in this process, so its environment has to name the private folder as
  // well. The last argument replaces a value already set, which keeps the user's own folder out of
  // the test.
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  const int held = platform::ClaimClassIdentity(ProgramTitle);  // the running copy
  ASSERT_GE(held, 0);
  LifeOptions options;
  options.RuntimeFolder = folder;
  // The script is empty because the program is expected to end by itself, with no box to close.
  const Life life = RunLife(options, [](ScriptedSurface&) {});
  platform::ReleaseClassIdentity(ProgramTitle, held);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(life.Status, 0);
  // The first call finds the running copy's window; nothing else is made.
  EXPECT_EQ(life.Find("FindWindowA", {"Selvara 2004", nullptr}), 0) << life.Dump();
  // The claim alone makes FindWindowA give a window; this process holds the identity but has made
  // no window.
  EXPECT_NE(life.ResultOf(0), 0);
  EXPECT_EQ(life.Find("RegisterClassA"), -1) << life.Dump();
  EXPECT_EQ(life.Find("surface.OpenBox"), -1);
}

TEST(TrayLife, IdentityExistsOnlyFromWindowCreationOn) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    ScriptedSurface::Step whileLocation = ScriptedSurface::WhenBox("Location");
    // Runs in the middle of the child's life, where a test assertion wouldn't reach this process.
    // The answer is written into the record as an entry and checked after the run.
    whileLocation.Before = [](ScriptedSurface& surface) {
      surface.Note({"check.IdentityHeld",
                    {{"when", platform::CallValue{"while the Location box is open"}},
                     {"held", platform::CallValue{std::int64_t{platform::ClassIdentityHeld(ProgramTitle)}}}},
                    {}});
    };
    s.Add(whileLocation);
    // A step without an action, there only to run its check at 500 ms, when the window exists and
    // the program is in its message loop.
    ScriptedSurface::Step running = ScriptedSurface::At(500, Action::Nothing);
    running.Before = [](ScriptedSurface& surface) {
      surface.Note({"check.IdentityHeld",
                    {{"when", platform::CallValue{"while running"}},
                     {"held", platform::CallValue{std::int64_t{platform::ClassIdentityHeld(ProgramTitle)}}}},
                    {}});
    };
    s.Add(running);
    s.Add(ScriptedSurface::At(1000, Action::RequestClose));
  });
  // The identity isn't held yet, so a second copy started while the first still shows its Location
  // box isn't refused.
  EXPECT_NE(life.Find("check.IdentityHeld", {"while the Location box is open", false}), -1) << life.Dump();
  EXPECT_NE(life.Find("check.IdentityHeld", {"while running", true}), -1) << life.Dump();
}

TEST(TrayLife, EscapedErrorEndsWithOneAfterABox) {
  LifeOptions options;
  // The ticks at 1000 and 2000 ms still read a good time; the tick at 3000 ms is the first to get
  // NaN, which is why the box is expected at 3000 and not at 2500.
  options.NanAfterMs = 2500;
  const Life life = RunLife(options, [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    // No close request is scripted: once this box is closed the error itself ends the program.
    s.Add(ScriptedSurface::WhenBox("Selvara 2004"));
  });
  EXPECT_EQ(life.Status, 1) << life.Dump();
  const int box = life.Find("surface.OpenBox", {"Selvara 2004", "Invalid floating point operation", true});
  EXPECT_NE(box, -1) << life.Dump();
  EXPECT_EQ(life.TimeOf(box), 3000);
}

// A close request while a box shows and no window can take it: the box
// closes and the program ends at once, with 0 at start-up (the "Location"
// box, the bad-number box) and with 1 at the box of an escaped error.
TEST(TrayLife, CloseRequestAtABoxWithoutAWindowEndsTheProgram) {
  struct Case {
    // Name only labels a failure. WindowMade says whether the run gets past the Location box, and
    // so whether a window and an icon are expected in the record.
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
      // The escaped error comes only from a tick, so that run has to close the Location box in the
      // usual way first. In the other runs the request comes at the first box shown.
      if (c.WindowMade) s.Add(ScriptedSurface::WhenBox("Location"));
      s.Add(ScriptedSurface::WhenBox(c.Caption, Action::RequestClose));
    });
    EXPECT_EQ(life.Status, c.Status) << life.Dump();
    const int asked = life.Find("user.RequestClose");
    EXPECT_EQ(life.Count("user.RequestClose"), 1) << life.Dump();
    // The searches below start at this entry. A failure here leaves the whole test, so the
    // remaining cases don't run.
    ASSERT_NE(asked, -1) << life.Dump();
    const int closed = life.Find("surface.CloseBox", {}, asked);
    EXPECT_NE(closed, -1) << life.Dump();
    // The exit has to come after the box has closed, and with the status of the case: 1 for the
    // escaped error, 0 for the others.
    EXPECT_NE(life.Find("ExitProcess", {c.Status}, closed), -1) << life.Dump();
    // The request itself ended it: the script did not have to close the box.
    EXPECT_EQ(life.Find("script.NothingLeft"), -1) << life.Dump();
    EXPECT_EQ(life.Find("script.Closes"), -1) << life.Dump();
    // Both sides are true or false, so this checks the absence of a window at start-up as well as
    // its presence in the escaped error case.
    EXPECT_EQ(life.Find("CreateWindowExA") != -1, c.WindowMade) << life.Dump();
    EXPECT_EQ(life.Find("Shell_NotifyIconA", {"NIM_ADD"}) != -1, c.WindowMade) << life.Dump();
  }
}

TEST(TrayLife, SouthernObserversSeeTheMirroredPicture) {
  // Both numbers are negative: south for the latitude, east for the longitude.
  const Life life = RunLife(At({"Southport", "-33.87", "-151.21"}), [](ScriptedSurface& s) {
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(1500, Action::RequestClose));
  });
  // 73 per cent waxing is icon 13; seen from the south it is drawn as 17.
  const int mirrored = life.Find("LoadIconA", {"PHASE17"});
  EXPECT_NE(mirrored, -1) << life.Dump();
  EXPECT_EQ(life.Find("LoadIconA", {"PHASE13"}), -1);
  // Only the picture depends on the hemisphere; the line is the same one that the default place in
  // the north gets.
  EXPECT_NE(life.Find("Shell_NotifyIconA", {{"action", "NIM_MODIFY"},
                                            {"window", WindowOf(life)},
                                            {"id", 1},
                                            {"icon", life.ResultOf(mirrored)},
                                            {"tip", "Gibbous moon 73% "}}),
            -1)
      << life.Dump();
}

TEST(TrayLife, NoNotificationAreaRunsOnWithoutAnIcon) {
  const Life life = RunLife({}, [](ScriptedSurface& s) {
    // Makes the surface turn down the icon, as on a desktop without a notification area.
    s.RefuseIcons = true;
    s.Add(ScriptedSurface::WhenBox("Location"));
    s.Add(ScriptedSurface::At(3500, Action::RequestClose));
  });
  EXPECT_EQ(life.Status, 0);
  const int refused = life.Find("surface.AddIcon");
  ASSERT_NE(refused, -1) << life.Dump();
  EXPECT_EQ(life.ResultOf(refused), 0);
  // The refusal reaches the program as the result 0, and it still runs on to the close request at
  // 3500 ms and ends with 0.
  EXPECT_EQ(life.ResultOf(life.Find("Shell_NotifyIconA", {"NIM_ADD"})), 0);
  // Tried once, as the first tick changes the percentage.
  EXPECT_GE(life.Count("Shell_NotifyIconA", {"NIM_MODIFY"}), 1);
  // The program's call is made, but it stops short of the surface, which has no icon to change.
  EXPECT_EQ(life.Count("surface.ModifyIcon"), 0);
}

}  // namespace
}  // namespace selvara

namespace selvara {
namespace {

// Every command returns 0, whatever its id; the status entries and unknown
// ids do nothing at all.
TEST(WindowProc, EveryCommandReturnsZero) {
  auto surface = std::make_unique<platform::ScriptedSurface>();
  // SetSurface takes the ownership, so this plain pointer is kept for reading the calls. It may be
  // used only until the surface is replaced at the end of the test.
  platform::ScriptedSurface* s = surface.get();
  platform::SetSurface(std::move(surface));
  // The first, a middle and the last status entry, the id after them, the
  // one before Help, and ids whose low 16 bits are a status entry or none.
  const platform::WPARAM lastStatus = LineMenuId(StatusLine::SunSet);
  // 0x10005 is 65536 + 5, so its low 16 bits are the id of entry 5. It has to do nothing, whether
  // or not the upper bits are dropped.
  const platform::WPARAM ids[] = {LineMenuId(StatusLine::Phase),
                                  LineMenuId(StatusLine::ThisFullMoon),
                                  lastStatus,
                                  lastStatus + 1,
                                  252,
                                  0x10005,
                                  0xFFFF};
  // The window handle is made up: no window is created here, and the ids go straight into the
  // procedure.
  for (platform::WPARAM id : ids) EXPECT_EQ(WindowProc(platform::HWND{0x777}, platform::WM_COMMAND, id, 0), 0) << id;
  // About would leave a box, Help a WinHelpA call and Exit a posted message. None of these may
  // follow from the ids above.
  for (const platform::Recorded& call : s->Calls()) {
    EXPECT_NE(call.Name, "MessageBoxA") << platform::Describe(call);
    EXPECT_NE(call.Name, "WinHelpA") << platform::Describe(call);
    EXPECT_NE(call.Name, "PostMessageA") << platform::Describe(call);
    EXPECT_NE(call.Name, "surface.OpenBox") << platform::Describe(call);
  }
  // Takes the surface away again, so that later tests in this process don't find it. The pointer s
  // must not be used after this.
  platform::SetSurface(nullptr);
}

}  // namespace
}  // namespace selvara
