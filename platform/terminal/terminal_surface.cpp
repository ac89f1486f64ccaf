// The terminal surface: taking the terminal over and giving it back, the
// signals that must put it back, and the surface's calls on its state.
#include "platform/terminal/terminal_surface.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/help_file.h"
#include "platform/core/monotonic_clock.h"
#include "platform/core/signal_pipe.h"
#include "platform/terminal/text_width.h"
// Last: it includes curses.h.
#include "platform/terminal/screen.h"

namespace platform {

namespace {

// ---------------------------------------------------------------------------
// Signals. The close signals and a change of size come through the signal
// pipe, which the input wait polls beside the terminal. What a handler needs
// beyond it is here, and only this: whether the screen is ours to put back
// (on the third unanswered close signal, and on a fatal signal, since nothing
// else will run after it), and the fatal signals' actions from before.

volatile sig_atomic_t g_screenActive = 0;

constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct SavedAction {
  int Signal;
  struct sigaction Action;
};
SavedAction g_savedFatal[std::size(FatalSignals)];
std::size_t g_savedFatalCount = 0;

// Puts the terminal back: mouse reports off, cursor shown, the screen and
// modes ncurses found at start. Safe to call more than once.
void RestoreTerminal() {
  if (g_screenActive == 0) return;
  g_screenActive = 0;
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  std::fflush(stdout);
}

// A fatal signal goes on to the action that was there before ours (the
// default: end, with a core dump).
void OnFatalSignal(int number) {
  RestoreTerminal();
  for (std::size_t i = 0; i < g_savedFatalCount; ++i)
    if (g_savedFatal[i].Signal == number) sigaction(number, &g_savedFatal[i].Action, nullptr);
  // SA_NODEFER lets the signal, raised again, reach that action at once.
  std::raise(number);
}

void InstallFatalHandlers() {
  g_savedFatalCount = 0;
  for (int number : FatalSignals) {
    // A signal the program was started to ignore stays ignored.
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    SavedAction previous{number, {}};
    if (sigaction(number, &action, &previous.Action) == 0) g_savedFatal[g_savedFatalCount++] = previous;
  }
}

void RestoreFatalHandlers() {
  for (std::size_t i = 0; i < g_savedFatalCount; ++i)
    sigaction(g_savedFatal[i].Signal, &g_savedFatal[i].Action, nullptr);
  g_savedFatalCount = 0;
}

// Whether the terminal can move its cursor to any cell; defined at the end.
bool CanAddressCursor();

// Output flow control off: Ctrl-S would otherwise stop the terminal's
// output, so that the next drawing blocks the program, its timer and its
// signals until Ctrl-Q. ncurses keeps the result as its program mode and
// puts the terminal's own settings back at the end.
void FlowControlOff() {
  termios modes{};
  if (tcgetattr(STDOUT_FILENO, &modes) == 0 && (modes.c_iflag & IXON) != 0) {
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    tcsetattr(STDOUT_FILENO, TCSANOW, &modes);
  }
  def_prog_mode();
}

}  // namespace

void TerminalSurface::Screen::RemoveTop(OverlayKind kind) {
  for (auto it = Overlays.rbegin(); it != Overlays.rend(); ++it) {
    if (it->Kind == kind) {
      Overlays.erase(std::next(it).base());
      Dirty = true;
      return;
    }
  }
}

ShownIcon* TerminalSurface::Screen::FindIcon(HWND window, UINT id) {
  for (ShownIcon& icon : Icons)
    if (icon.Window == window && icon.Id == id) return &icon;
  return nullptr;
}

std::vector<Cell> TerminalSurface::Screen::RenderIcon(const Picture* picture) const {
  return picture != nullptr ? IconCells(*picture, Colour, Unicode) : std::vector<Cell>();
}

std::unique_ptr<TerminalSurface> TerminalSurface::Start() {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0 || g_screenActive != 0) return nullptr;
  if (!CanAddressCursor()) return nullptr;
  auto screen = std::make_unique<Screen>();
  // Our handlers go in first, so that ncurses leaves these signals to us.
  if (!OpenSignalPipe(IgnoredCloseSignals::StayIgnored, {SIGWINCH}, RestoreTerminal)) return nullptr;
  InstallFatalHandlers();
  screen->Terminal = newterm(nullptr, stdout, stdin);
  if (screen->Terminal == nullptr) {
    RestoreFatalHandlers();
    CloseSignalPipe();
    return nullptr;
  }
  set_term(screen->Terminal);
  g_screenActive = 1;
  static bool safetyNet = false;
  if (!safetyNet) {
    std::atexit(RestoreTerminal);
    safetyNet = true;
  }
  cbreak();
  noecho();
  nonl();
  FlowControlOff();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  leaveok(stdscr, TRUE);
  curs_set(0);
  set_escdelay(25);
  if (has_colors() && start_color() == OK && COLORS >= 8) {
    screen->Colour = true;
    screen->DefaultColours = use_default_colors() == OK;
    screen->Colours = COLORS;
  }
  screen->Unicode = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  // Presses and releases as they come, a double click timed by us; those
  // that arrive together ncurses still reports as clicks.
  mouseinterval(0);
  mousemask(MouseReports(), nullptr);
  // The Menu key of xterm-like terminals, which their descriptions lack.
  const char* menuKey = "\033[29~";
  screen->MenuKeyCode = key_defined(menuKey);
  if (screen->MenuKeyCode <= 0) {
    screen->MenuKeyCode = -1;
    for (int code = KEY_MAX + 256; code < KEY_MAX + 512; ++code) {
      char* bound = keybound(code, 0);
      if (bound != nullptr) {
        std::free(bound);
        continue;
      }
      if (define_key(menuKey, code) == OK) screen->MenuKeyCode = code;
      break;
    }
  }
  return std::unique_ptr<TerminalSurface>(new TerminalSurface(std::move(screen)));
}

TerminalSurface::TerminalSurface(std::unique_ptr<Screen> screen) : screen_(std::move(screen)) {}

TerminalSurface::~TerminalSurface() { TerminalSurface::Shutdown(); }

void TerminalSurface::Shutdown() {
  Screen& s = *screen_;
  if (s.Stopped) return;
  s.Stopped = true;
  RestoreTerminal();
  RestoreFatalHandlers();
  CloseSignalPipe();
}

std::uint64_t TerminalSurface::TickCount() { return MonotonicMs(); }

bool TerminalSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  Screen& s = *screen_;
  if (s.Stopped) return false;
  const std::uint64_t start = MonotonicMs();
  for (;;) {
    if (s.Pending.empty()) s.DrainWakeups();
    while (s.Pending.empty() && s.ReadOneInput()) {
    }
    if (!s.Pending.empty()) {
      *event = s.Pending.front();
      s.Pending.pop_front();
      return true;
    }
    if (s.Dirty) s.Draw();
    const std::uint64_t elapsed = MonotonicMs() - start;
    if (timeoutMs != NoTimeout && elapsed >= timeoutMs) return false;
    const int wait =
        timeoutMs == NoTimeout ? -1 : static_cast<int>(std::min<std::uint64_t>(timeoutMs - elapsed, INT_MAX));
    pollfd fds[2] = {{SignalPipeReadEnd(), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
    const int ready = poll(fds, s.TerminalGone ? 1 : 2, wait);
    if (ready < 0 && errno != EINTR) return false;
    if (!s.TerminalGone && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      // The terminal went away: the session is over.
      s.TerminalGone = true;
      s.Pending.push_back(InputEvent{InputKind::CloseRequested});
    }
  }
}

bool TerminalSurface::AddIcon(const IconState& icon) {
  Screen& s = *screen_;
  if (s.FindIcon(icon.Window, icon.Id) != nullptr) return false;
  s.Icons.push_back(ShownIcon{icon.Window, icon.Id, icon.Image != nullptr, s.RenderIcon(icon.Image), Widen(icon.Tip)});
  s.Dirty = true;
  return true;
}

bool TerminalSurface::ModifyIcon(const IconState& icon) {
  Screen& s = *screen_;
  ShownIcon* shown = s.FindIcon(icon.Window, icon.Id);
  if (shown == nullptr) return false;
  shown->HasPicture = icon.Image != nullptr;
  shown->Cells = s.RenderIcon(icon.Image);
  shown->Tip = Widen(icon.Tip);
  s.Dirty = true;
  return true;
}

bool TerminalSurface::DeleteIcon(HWND window, UINT id) {
  Screen& s = *screen_;
  for (auto it = s.Icons.begin(); it != s.Icons.end(); ++it) {
    if (it->Window == window && it->Id == id) {
      s.Icons.erase(it);
      s.Dirty = true;
      return true;
    }
  }
  return false;
}

void TerminalSurface::OpenMenu(const MenuView& menu) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Menu;
  for (const MenuEntryView& e : menu.Entries) {
    o.Rows.push_back(
        MenuRow{e.Separator, e.Id, e.Separator ? std::wstring() : Widen(e.Text),
                e.Bitmap != nullptr ? BitmapGlyphs(*e.Bitmap, s.Unicode) : std::wstring(BitmapColumns, L' '),
                e.Default && !e.Separator});
  }
  o.At = menu.At;
  o.Highlight = FirstSelectable(o, 0, +1);
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseMenu() { screen_->RemoveTop(OverlayKind::Menu); }

void TerminalSurface::OpenBox(const BoxView& box) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Box;
  o.Caption = Widen(box.Caption);
  o.Text = Widen(box.Text);
  o.Error = box.ErrorIcon;
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseBox() { screen_->RemoveTop(OverlayKind::Box); }

void TerminalSurface::OpenHelp(const HelpView& help) {
  Screen& s = *screen_;
  Overlay o;
  o.Kind = OverlayKind::Help;
  o.Caption = Widen(help.File);
  o.Found = help.Found;
  o.Text = Widen(HelpShownText(help));
  s.Overlays.push_back(std::move(o));
  s.Dirty = true;
}

void TerminalSurface::CloseHelp() { screen_->RemoveTop(OverlayKind::Help); }

POINT TerminalSurface::CursorPos() { return screen_->Pointer; }

std::unique_ptr<Surface> MakeTerminalSurface() { return TerminalSurface::Start(); }

}  // namespace platform

// The terminfo interface comes last: its header defines the capabilities'
// names (columns, lines, ...) as macros.
#include <term.h>

namespace platform {
namespace {

// Whether the terminal on standard output, as its terminfo entry describes
// it, can move the cursor to a given cell: the strip and the overlays are
// drawn at places on the screen, so a dumb terminal (or one the database
// does not know) cannot show them.
bool CanAddressCursor() {
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return false;
  const char* move = tigetstr("cup");
  const bool can = move != nullptr && move != reinterpret_cast<char*>(-1) && move[0] != '\0';
  del_curterm(cur_term);
  return can;
}

}  // namespace
}  // namespace platform
