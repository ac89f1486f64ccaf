// A run of the desktop surface on its own, without the rest of the platform:
// an icon whose tip counts the seconds, a menu on a right-button press, a box
// naming the chosen entry, the help viewer. Every event goes to the log file
// given as the first argument, one line each, with the milliseconds since the
// start; an optional second argument is a help file to show.
//
//   qt_surface_demo LOG [HELPFILE]
#include <clocale>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/core/surface.h"
#include "platform/qt/qt_surface.h"

namespace {

using namespace platform;

// Drives the surface from a single loop that waits for input until the next one-second tick is
// due, then either handles the event or updates the icon's tip. Opening a menu, box or help viewer
// pushes its kind on a stack; its end arrives later as an event, on which the loop closes it on
// the surface and pops the stack. A chosen menu entry may open the next overlay or end the loop.
// The icon is removed before the surface shuts down, and each step is logged through one helper.
constexpr HWND Window{0x101};
constexpr UINT IconId = 1;

// These ids are the ones choose() acts on; the remaining entries of the menu share its default
// branch.
constexpr UINT ToggleIconId = 249;
constexpr UINT ErrorBoxId = 250;
constexpr UINT MissingHelpId = 252;
constexpr UINT HelpId = 253;
constexpr UINT AboutId = 254;
constexpr UINT ExitId = 255;

// A file that can't be opened gives an empty string, the same as an empty file; the Help entry
// then shows generated lines instead.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: qt_surface_demo LOG [HELPFILE]\n");
    return 2;
  }
  // A program starts in the "C" locale; this takes the user's from the environment before the
  // surface is made.
  std::setlocale(LC_ALL, "");
  std::ofstream log(argv[1]);
  const std::string helpFile = argc > 2 ? argv[2] : "";

  std::unique_ptr<Surface> surface = MakeDesktopSurface(argc, argv);
  if (surface == nullptr) {
    log << "no desktop" << std::endl;
    std::fprintf(stderr, "qt_surface_demo: no desktop to show the icon on\n");
    return 1;
  }
  const std::uint64_t start = surface->TickCount();
  // std::endl flushes each line, so the log is complete up to the last event even if the run hangs
  // or is killed.
  auto say = [&](const std::string& line) { log << surface->TickCount() - start << " " << line << std::endl; };
  say("started");

  const Picture* icons[2] = {FindPicture("PHASE8"), FindPicture("PHASE22")};
  const Picture* moon = FindPicture("MOON");
  const Picture* sun = FindPicture("SUN");
  const Picture* help = FindPicture("QM");
  const Picture* dialog = FindPicture("DIALOG");
  const Picture* exit = FindPicture("EXIT");

  int seconds = 0;
  // The result is kept because the surface may refuse the icon; ticks, the menu's toggle text and
  // the final removal all depend on it.
  bool iconShown = surface->AddIcon(IconState{Window, IconId, icons[0], "Demo: 0 s"});
  say(iconShown ? "icon added" : "icon refused");
  std::vector<std::string> open;  // the overlays, bottom first

  // Built anew for each opening, so that the cursor position, the percentage and the toggle's text
  // are current. The percentage wraps: after 101 seconds it reads 1%.
  auto menuView = [&]() {
    MenuView view;
    view.At = surface->CursorPos();
    auto entry = [&](UINT id, const std::string& text, const Picture* bitmap, bool isDefault = false) {
      view.Entries.push_back(MenuEntryView{false, id, text, bitmap, isDefault});
    };
    auto separator = [&]() { view.Entries.push_back(MenuEntryView{true, 0, "", nullptr, false}); };
    entry(1, "Waxing crescent (" + std::to_string(seconds % 100) + "%)", moon, true);
    entry(2, "Age: 4 days 3 hours 12 minutes", moon);
    separator();
    entry(3, "New moon: 11/01/2024 12:57", moon);
    entry(4, "First quarter: 18/01/2024 04:52", moon);
    entry(5, "", moon);
    separator();
    entry(8, "Moonrise: 09:41", moon);
    entry(11, "Sunrise: 08:06", sun);
    separator();
    entry(ToggleIconId, iconShown ? "Remove the icon" : "Add the icon", dialog);
    entry(ErrorBoxId, "Error box", dialog);
    entry(MissingHelpId, "Help, file missing", help);
    entry(HelpId, "Help", help);
    entry(AboutId, "About...", dialog);
    separator();
    entry(ExitId, "Exit", exit);
    return view;
  };

  // The overlay an event closes must be the latest one open.
  auto closed = [&](const std::string& kind) {
    // On a mismatch the stack is left as it was, so the entry for the overlay really on top is
    // still there when its own event comes.
    if (open.empty() || open.back() != kind)
      say("unexpected: no " + kind + " open");
    else
      open.pop_back();
  };

  auto box = [&](const std::string& caption, const std::string& text, bool error) {
    say("open box \"" + caption + "\"");
    surface->OpenBox(BoxView{caption, text, error});
    open.push_back("box");
  };

  // Returns true only for Exit; the loop takes the result as its end condition.
  auto choose = [&](UINT id) {
    switch (id) {
      case ToggleIconId:
        if (iconShown) {
          surface->DeleteIcon(Window, IconId);
          iconShown = false;
        } else {
          iconShown = surface->AddIcon(IconState{Window, IconId, icons[0], "Demo: back"});
        }
        say(iconShown ? "icon added" : "icon removed");
        return false;
      case ErrorBoxId: box("Demo", "Something went wrong: the demo asked for an error box.", true); return false;
      case MissingHelpId:
        say("open help Missing.hlp");
        surface->OpenHelp(HelpView{"Missing.hlp", "", false});
        open.push_back("help");
        return false;
      case HelpId: {
        std::string text = helpFile.empty() ? std::string() : ReadFile(helpFile);
        // Without a readable help file, a hundred numbered lines stand in.
        if (text.empty())
          for (int i = 1; i <= 100; ++i) text += "Help line " + std::to_string(i) + "\n";
        say("open help Selvara.hlp");
        surface->OpenHelp(HelpView{"Selvara.hlp", text, true});
        open.push_back("help");
        return false;
      }
      case AboutId:
        box("About the demo", "The desktop surface, on its own.\n\nLocation: Nowhere (0°N, 0°E)", false);
        return false;
      case ExitId: return true;
      default: box("Menu", "Chosen entry " + std::to_string(id), false); return false;
    }
  };

  std::uint64_t nextTick = surface->TickCount() + 1000;
  for (bool done = false; !done;) {
    const std::uint64_t before = surface->TickCount();
    // The times are unsigned: with nextTick 5000 and before 5200 a plain subtraction would wrap to
    // a huge wait, so an overdue tick gets a timeout of 0.
    const std::uint64_t timeout = nextTick > before ? nextTick - before : 0;
    InputEvent e{};
    if (!surface->WaitForInput(timeout, &e)) {
      // A wait can end without input before the tick is due; going round again recomputes the time
      // left.
      if (surface->TickCount() < nextTick) continue;
      ++seconds;
      // Counted from the time due, not from now, so delays don't add up: a tick due at 3000 and
      // handled at 3040 is still followed by one at 4000.
      nextTick += 1000;
      // The picture changes every five seconds: seconds 1 to 4 give icons[0], 5 to 9 icons[1], 10
      // icons[0] again. With the icon removed, the count goes on without it.
      if (iconShown)
        surface->ModifyIcon(
            IconState{Window, IconId, icons[(seconds / 5) % 2], "Demo: " + std::to_string(seconds) + " s"});
      say("tick " + std::to_string(seconds) + (open.empty() ? std::string() : " with " + open.back() + " open"));
      continue;
    }
    switch (e.Kind) {
      case InputKind::IconMouse: {
        say("IconMouse window=" + std::to_string(e.Window) + " id=" + std::to_string(e.IconId) +
            " message=" + std::to_string(e.MouseMessage));
        // With an overlay open, a further press is logged but opens no second menu.
        if (e.MouseMessage == WM_RBUTTONDOWN && open.empty()) {
          const MenuView view = menuView();
          say("open menu at " + std::to_string(view.At.x) + "," + std::to_string(view.At.y));
          surface->OpenMenu(view);
          open.push_back("menu");
        }
        break;
      }
      case InputKind::MenuChosen:
        say("MenuChosen " + std::to_string(e.MenuId));
        // The menu has to leave the surface and the stack before choose() runs, since that may
        // push a box or help viewer, and closed("menu") would then find the wrong kind on top.
        surface->CloseMenu();
        closed("menu");
        done = choose(e.MenuId);
        break;
      case InputKind::MenuCancelled:
        say("MenuCancelled");
        surface->CloseMenu();
        closed("menu");
        break;
      case InputKind::BoxClosed:
        say("BoxClosed");
        surface->CloseBox();
        closed("box");
        break;
      case InputKind::HelpClosed:
        say("HelpClosed");
        surface->CloseHelp();
        closed("help");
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
  say("shutting down");
  surface->Shutdown();
  // This line still reads TickCount, so the surface's clock has to work after Shutdown.
  say("shutdown");
  return 0;
}
