// An interactive run of the terminal surface on its own, without the rest of
// the platform: an icon whose tip counts the seconds, a menu on a right-button
// press, a box naming the chosen entry, the help viewer. Every event goes to
// the log file given as the first argument; an optional second argument is a
// help file to show.
//
//   terminal_surface_demo LOG [HELPFILE]
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/core/surface.h"
#include "platform/terminal/terminal_surface.h"

namespace {

using namespace platform;

// The pair Window and IconId names the icon: adding, modifying and deleting it all pass the same
// two values.
constexpr HWND Window{0x101};
constexpr UINT IconId = 1;

// Ids of the demo's own commands, beside those of the program's menu.
constexpr UINT CrashId = 248;
// The demo's ids run from 248 to 255, clear of the entries 1 to 11 in the menu, so choose() can
// tell them apart in one switch.
constexpr UINT ToggleIconId = 249;
constexpr UINT ErrorBoxId = 250;
constexpr UINT LongBoxId = 251;
constexpr UINT MissingHelpId = 252;
constexpr UINT HelpId = 253;
constexpr UINT AboutId = 254;
constexpr UINT ExitId = 255;

// A picture drawn from rows of characters: '#' ink, '.' paper, ' ' clear.
Picture FromRows(const std::string& name, const std::vector<std::string>& rows, std::uint32_t ink,
                 std::uint32_t paper) {
  Picture p;
  p.Name = name;
  p.Height = static_cast<int>(rows.size());
  // The width comes from the first row alone, so there must be at least one row and all must be
  // equally long; otherwise Pixels would not hold Width times Height values.
  p.Width = static_cast<int>(rows.front().size());
  for (const std::string& row : rows)
    for (char c : row) p.Pixels.push_back(c == '#' ? ink : c == '.' ? paper : 0u);
  return p;
}

// The Moon's disc, 16 x 16, lit from the left or the right.
Picture Disc(bool litLeft) {
  Picture p;
  p.Name = litLeft ? "disc-left" : "disc-right";
  p.Width = p.Height = 16;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      // The centre lies between pixels 7 and 8, which keeps the disc symmetric. In column 0, row 7
      // gives 56.25 + 0.25 = 56.5, within 57.76, while row 6 gives 58.5 and stays clear.
      const double dx = x - 7.5, dy = y - 7.5;
      const bool inside = dx * dx + dy * dy <= 7.6 * 7.6;
      const bool lit = litLeft ? x < 8 : x >= 8;
      p.Pixels.push_back(!inside ? 0u : lit ? 0xFFF0E68Cu : 0xFF404040u);
    }
  }
  return p;
}

// The result may point at the fallback itself, so the fallback must outlive every use of the
// pointer; a temporary would not do.
const Picture* PictureOr(const char* name, const Picture& fallback) {
  const Picture* found = FindPicture(name);
  return found != nullptr ? found : &fallback;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_surface_demo LOG [HELPFILE]\n");
    return 2;
  }
  // A C++ program starts in the "C" locale. The user's own has to be set before the surface is
  // made, because curses goes by it when it handles characters beyond ASCII.
  std::setlocale(LC_ALL, "");
  std::ofstream log(argv[1]);
  // Each line is flushed at once, so the log keeps everything said before the abort entry ends the
  // process.
  auto say = [&](const std::string& line) { log << line << std::endl; };
  const std::string helpFile = argc > 2 ? argv[2] : "";

  std::unique_ptr<Surface> surface = MakeTerminalSurface();
  if (surface == nullptr) {
    say("no terminal");
    std::fprintf(stderr, "terminal_surface_demo: no terminal to draw on\n");
    return 1;
  }
  say("started");

  const Picture discs[2] = {Disc(true), Disc(false)};
  const Picture moon =
      FromRows("moon",
               {"............", ".....####...", "...##...#...", "..#....#....", ".#....#.....", ".#....#.....",
                ".#....#.....", ".#....#.....", "..#....#....", "...##...#...", ".....####...", "............"},
               0xFF000000u, 0xFFFFFFFFu);
  const Picture* phase = FindPicture("PHASE8");
  // These point either at found pictures or into discs, which lives until main returns and so
  // outlasts the loop.
  const Picture* icons[2] = {phase != nullptr ? phase : &discs[0], &discs[1]};
  const Picture* moonBitmap = PictureOr("MOON", moon);
  const Picture* sunBitmap = PictureOr("SUN", moon);
  const Picture* helpBitmap = PictureOr("QM", moon);
  const Picture* aboutBitmap = PictureOr("DIALOG", moon);
  const Picture* exitBitmap = PictureOr("EXIT", moon);

  int seconds = 0;
  // iconShown takes AddIcon's result and guards the later modify and delete calls, which are made
  // only while the icon is there.
  bool iconShown = surface->AddIcon(IconState{Window, IconId, icons[0], "Demo: 0 s"});
  std::vector<std::string> open;  // the overlays, bottom first

  // Built afresh for each opening, so the percentage, the cursor position and the label of the
  // icon entry are current.
  auto menuView = [&]() {
    MenuView view;
    view.At = surface->CursorPos();
    auto entry = [&](UINT id, const std::string& text, const Picture* bitmap, bool isDefault = false) {
      view.Entries.push_back(MenuEntryView{false, id, text, bitmap, isDefault});
    };
    auto separator = [&]() { view.Entries.push_back(MenuEntryView{true, 0, "", nullptr, false}); };
    entry(1, "Waxing crescent (" + std::to_string(seconds % 100) + "%)   ", moonBitmap, true);
    entry(2, "Age: 4 days 3 hours 12 minutes   ", moonBitmap);
    separator();
    entry(3, "New moon: 11/01/2024 12:57   ", moonBitmap);
    entry(4, "First quarter: 18/01/2024 04:52   ", moonBitmap);
    entry(5, "", moonBitmap);
    separator();
    entry(8, "Moonrise: 09:41   ", moonBitmap);
    entry(11, "Sunrise: 08:06   ", sunBitmap);
    separator();
    entry(CrashId, "Crash (abort)", exitBitmap);
    entry(ToggleIconId, iconShown ? "Remove the icon" : "Add the icon", aboutBitmap);
    entry(ErrorBoxId, "Error box", aboutBitmap);
    entry(LongBoxId, "Long box", aboutBitmap);
    entry(MissingHelpId, "Help, file missing", helpBitmap);
    entry(HelpId, "Help", helpBitmap);
    entry(AboutId, "About...", aboutBitmap);
    separator();
    entry(ExitId, "Exit", exitBitmap);
    return view;
  };

  auto box = [&](const std::string& caption, const std::string& text, bool error) {
    surface->OpenBox(BoxView{caption, text, error});
    open.push_back("box");
  };

  // Returns true only for the exit entry, and the loop takes that as its end. The other entries
  // open an overlay or change the icon and return false.
  auto choose = [&](UINT id) {
    switch (id) {
      // abort() does not return and runs no destructors, so neither Shutdown nor the last log line
      // is reached.
      case CrashId: say("aborting"); std::abort();
      case ToggleIconId:
        if (iconShown) {
          surface->DeleteIcon(Window, IconId);
          iconShown = false;
        } else {
          iconShown = surface->AddIcon(IconState{Window, IconId, icons[0], "Demo: back"});
        }
        return false;
      case ErrorBoxId: box("Demo", "Something went wrong: the demo asked for an error box.", true); return false;
      case LongBoxId: {
        std::string text =
            "First line\nA long line that goes on and on, well past the width of a box, so that "
            "the box has to break it at the blanks between its words to show it whole.\n";
        for (int i = 1; i <= 60; ++i) text += "\nline " + std::to_string(i);
        box("Long", text, false);
        return false;
      }
      case MissingHelpId:
        surface->OpenHelp(HelpView{"Missing.hlp", "", false});
        open.push_back("help");
        return false;
      case HelpId: {
        std::string text = helpFile.empty() ? std::string() : ReadFile(helpFile);
        // No second argument, an unreadable file and an empty one all end up here, with a hundred
        // numbered lines to scroll through.
        if (text.empty())
          for (int i = 1; i <= 100; ++i) text += "Help line " + std::to_string(i) + "\n";
        surface->OpenHelp(HelpView{"Selvara.hlp", text, true});
        open.push_back("help");
        return false;
      }
      case AboutId:
        box("About the demo", "The terminal surface, on its own.\n\nLocation: Nowhere (0°N, 0°E)", false);
        return false;
      case ExitId: return true;
      default: box("Menu", "Chosen entry " + std::to_string(id), false); return false;
    }
  };

  // The next tick is a fixed point in time, moved on by 1000 each time rather than set from the
  // present, so late wakes do not add up. With nextTick at 11000 and the clock at 10300 the wait
  // is 700.
  std::uint64_t nextTick = surface->TickCount() + 1000;
  for (bool done = false; !done;) {
    const std::uint64_t before = surface->TickCount();
    // The values are unsigned: without the test, a tick already past would wrap round to an
    // enormous wait. It gives 0 instead.
    const std::uint64_t timeout = nextTick > before ? nextTick - before : 0;
    InputEvent e{};
    if (!surface->WaitForInput(timeout, &e)) {
      // Measured before the icon is modified, so that the time spent drawing cannot hide a wait
      // that ended early.
      const std::uint64_t waited = surface->TickCount() - before;
      ++seconds;
      nextTick += 1000;
      if (iconShown)
        surface->ModifyIcon(
            IconState{Window, IconId, icons[(seconds / 5) % 2], "Demo: " + std::to_string(seconds) + " s"});
      if (waited < timeout)
        say("early timeout: asked " + std::to_string(timeout) + " waited " + std::to_string(waited));
      continue;
    }
    switch (e.Kind) {
      case InputKind::IconMouse: {
        say("IconMouse window=" + std::to_string(e.Window) + " id=" + std::to_string(e.IconId) +
            " message=" + std::to_string(e.MouseMessage));
        // A menu opens only when no other overlay is up; other mouse messages are just logged.
        if (e.MouseMessage == WM_RBUTTONDOWN && open.empty()) {
          const POINT at = surface->CursorPos();
          say("open menu at " + std::to_string(at.x) + "," + std::to_string(at.y));
          surface->OpenMenu(menuView());
          open.push_back("menu");
        }
        break;
      }
      case InputKind::MenuChosen:
        say("MenuChosen " + std::to_string(e.MenuId));
        surface->CloseMenu();
        open.pop_back();
        // The menu is closed and taken off the stack first, because choose() may open a box or the
        // help viewer and push its own entry.
        done = choose(e.MenuId);
        break;
      case InputKind::MenuCancelled:
        say("MenuCancelled");
        surface->CloseMenu();
        open.pop_back();
        break;
      case InputKind::BoxClosed:
        say("BoxClosed");
        surface->CloseBox();
        open.pop_back();
        break;
      case InputKind::HelpClosed:
        say("HelpClosed");
        surface->CloseHelp();
        open.pop_back();
        break;
      case InputKind::CloseRequested:
        say("CloseRequested");
        done = true;
        break;
      case InputKind::ExportedChosen:
      case InputKind::ExportWanted: break;  // this demo exports no menu
    }
  }
  if (iconShown) surface->DeleteIcon(Window, IconId);
  surface->Shutdown();
  say("shutdown");
  return 0;
}
