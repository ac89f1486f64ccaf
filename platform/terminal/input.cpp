// Input on the terminal surface: keys through the key table, mouse reports
// as presses and releases, the signals' wake-ups, a change of size.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <vector>

#include "platform/core/monotonic_clock.h"
#include "platform/core/signal_pipe.h"
#include "platform/terminal/help_search.h"
// Last: it includes curses.h.
#include "platform/terminal/screen.h"

namespace platform {

namespace {

// The mouse reports of one button.
struct ButtonMasks {
  mmask_t Pressed, Released, Clicked, DoubleClicked, TripleClicked;
};
const ButtonMasks LeftButton{BUTTON1_PRESSED, BUTTON1_RELEASED, BUTTON1_CLICKED, BUTTON1_DOUBLE_CLICKED,
                             BUTTON1_TRIPLE_CLICKED};
const ButtonMasks RightButton{BUTTON3_PRESSED, BUTTON3_RELEASED, BUTTON3_CLICKED, BUTTON3_DOUBLE_CLICKED,
                              BUTTON3_TRIPLE_CLICKED};

// The presses (true) and releases (false) of the button that one mouse
// report stands for, in order: ncurses folds a press and a release that come
// together into a click, and quick clicks into a double or triple one.
std::vector<bool> ButtonActions(mmask_t state, const ButtonMasks& b) {
  std::vector<bool> actions;
  if ((state & b.Pressed) != 0) actions.push_back(true);
  if ((state & b.Released) != 0) actions.push_back(false);
  const int clicks = (state & b.TripleClicked) != 0   ? 3
                     : (state & b.DoubleClicked) != 0 ? 2
                     : (state & b.Clicked) != 0       ? 1
                                                      : 0;
  for (int i = 0; i < clicks; ++i) {
    actions.push_back(true);
    actions.push_back(false);
  }
  return actions;
}

// The next entry that can be chosen in the direction, round the ends.
int NextSelectable(const Overlay& o, int from, int direction) {
  const int n = static_cast<int>(o.Rows.size());
  for (int step = 1; step <= n; ++step) {
    const int i = ((from + direction * step) % n + n) % n;
    if (!o.Rows[static_cast<std::size_t>(i)].Separator) return i;
  }
  return -1;
}

}  // namespace

int FirstSelectable(const Overlay& o, int from, int direction) {
  const int n = static_cast<int>(o.Rows.size());
  for (int i = from; i >= 0 && i < n; i += direction)
    if (!o.Rows[static_cast<std::size_t>(i)].Separator) return i;
  return -1;
}

mmask_t MouseReports() {
  mmask_t buttons = BUTTON4_PRESSED | BUTTON5_PRESSED;
  for (const ButtonMasks* b : {&LeftButton, &RightButton})
    buttons |= b->Pressed | b->Released | b->Clicked | b->DoubleClicked | b->TripleClicked;
  return buttons;
}

void TerminalSurface::Screen::Report(Overlay& o, const InputEvent& event) {
  o.Answered = true;
  Pending.push_back(event);
}

void TerminalSurface::Screen::Resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  Dirty = true;
}

// Reads the signals' wake-ups: a resize redraws, a close signal is reported.
void TerminalSurface::Screen::DrainWakeups() {
  const DrainedSignals drained = DrainSignalPipe();
  for (int number : drained.Others)
    if (number == SIGWINCH) Resize();
  if (drained.Close) Pending.push_back(InputEvent{InputKind::CloseRequested});
}

// One key or mouse report, if ncurses has one; false when there is none.
bool TerminalSurface::Screen::ReadOneInput() {
  if (TerminalGone) return false;
  wint_t key = 0;
  const int kind = wget_wch(stdscr, &key);
  if (kind == ERR) return false;
  OnKey(static_cast<int>(key), kind == KEY_CODE_YES);
  return true;
}

void TerminalSurface::Screen::OnKey(int key, bool function) {
  // Keys and presses mean what they do on the screen as the user sees it:
  // its overlays' places, pages and wrapped lines.
  if (Dirty) Draw();
  if (function && key == KEY_RESIZE) {
    Dirty = true;
    return;
  }
  if (function && key == KEY_MOUSE) {
    OnMouse();
    return;
  }
  KeyPlace place = KeyPlace::Strip;
  if (!Overlays.empty()) {
    const Overlay& top = Overlays.back();
    place = top.Kind == OverlayKind::Menu  ? KeyPlace::Menu
            : top.Kind == OverlayKind::Box ? KeyPlace::Box
            : !top.Found                   ? KeyPlace::HelpMissing
            : top.Prompting                ? KeyPlace::HelpPrompt
                                           : KeyPlace::Help;
  }
  const KeyAction action = ActionOfKey(place, key, function, MenuKeyCode);
  if (action == KeyAction::Redraw) {
    clearok(curscr, TRUE);
    Dirty = true;
    return;
  }
  if (!Overlays.empty()) {
    Overlay& top = Overlays.back();
    if (top.Answered) return;
    switch (top.Kind) {
      case OverlayKind::Menu: OnMenuAction(top, action); break;
      case OverlayKind::Box: OnBoxAction(top, action); break;
      case OverlayKind::Help:
        if (top.Prompting)
          OnHelpPrompt(top, action, key, function);
        else
          OnHelpAction(top, action);
        break;
    }
    return;
  }
  if (action == KeyAction::OpenMenu && !Icons.empty()) {
    Pointer = POINT{Icons.front().X, RuleRow + 1};
    Pending.push_back(InputEvent{InputKind::IconMouse, Icons.front().Window, Icons.front().Id, WM_RBUTTONDOWN});
  }
}

void TerminalSurface::Screen::OnMenuAction(Overlay& o, KeyAction action) {
  const int n = static_cast<int>(o.Rows.size());
  if (action == KeyAction::Choose) {
    if (o.Highlight >= 0)
      Report(o, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, o.Rows[static_cast<std::size_t>(o.Highlight)].Id});
    return;
  }
  if (action == KeyAction::Cancel) {
    Report(o, InputEvent{InputKind::MenuCancelled});
    return;
  }
  if (n == 0) return;
  int h = o.Highlight;
  switch (action) {
    case KeyAction::LineUp: h = NextSelectable(o, h < 0 ? 0 : h, -1); break;
    case KeyAction::LineDown: h = NextSelectable(o, h < 0 ? n - 1 : h, +1); break;
    case KeyAction::First: h = FirstSelectable(o, 0, +1); break;
    case KeyAction::Last: h = FirstSelectable(o, n - 1, -1); break;
    case KeyAction::PageUp: {
      // A page up, to the nearest entry at or above it, else below it.
      const int target = std::max((h < 0 ? 0 : h) - o.Page, 0);
      h = FirstSelectable(o, target, -1);
      if (h < 0) h = FirstSelectable(o, target, +1);
      break;
    }
    case KeyAction::PageDown: {
      const int target = std::min((h < 0 ? 0 : h) + o.Page, n - 1);
      h = FirstSelectable(o, target, +1);
      if (h < 0) h = FirstSelectable(o, target, -1);
      break;
    }
    default: return;
  }
  if (h >= 0 && h != o.Highlight) {
    o.Highlight = h;
    Dirty = true;
  }
}

void TerminalSurface::Screen::OnBoxAction(Overlay& o, KeyAction action) {
  if (action == KeyAction::Close) {
    Report(o, InputEvent{InputKind::BoxClosed});
    return;
  }
  const int before = o.Scroll;
  switch (action) {
    case KeyAction::LineUp: --o.Scroll; break;
    case KeyAction::LineDown: ++o.Scroll; break;
    case KeyAction::PageUp: o.Scroll -= o.Page; break;
    case KeyAction::PageDown: o.Scroll += o.Page; break;
    default: return;
  }
  o.Scroll = std::clamp(o.Scroll, 0, std::max(static_cast<int>(o.Lines.size()) - o.Page, 0));
  Dirty = Dirty || o.Scroll != before;
}

// The help viewer; where its file was not found, a box that only closes.
// A word on the bottom line (a search not found) stays until the next key.
void TerminalSurface::Screen::OnHelpAction(Overlay& o, KeyAction action) {
  if (action == KeyAction::Close) {
    Report(o, InputEvent{InputKind::HelpClosed});
    return;
  }
  if (!o.Found) return;
  if (!o.Notice.empty()) {
    o.Notice.clear();
    Dirty = true;
  }
  switch (action) {
    case KeyAction::StartSearch:
      o.Prompting = true;
      o.Typed.clear();
      Dirty = true;
      return;
    case KeyAction::NextMatch: SearchHelp(o, true); return;
    case KeyAction::PreviousMatch: SearchHelp(o, false); return;
    default: break;
  }
  const int last = std::max(static_cast<int>(o.Lines.size()) - o.Page, 0);
  const int before = o.Scroll;
  switch (action) {
    case KeyAction::LineUp: --o.Scroll; break;
    case KeyAction::LineDown: ++o.Scroll; break;
    case KeyAction::PageUp: o.Scroll -= o.Page; break;
    case KeyAction::PageDown: o.Scroll += o.Page; break;
    case KeyAction::First: o.Scroll = 0; break;
    case KeyAction::Last: o.Scroll = last; break;
    default: return;
  }
  o.Scroll = std::clamp(o.Scroll, 0, last);
  Dirty = Dirty || o.Scroll != before;
}

// The search prompt on the help viewer's bottom line: Enter searches for
// what was typed (nothing typed: the last search again), Escape cancels,
// Backspace takes back a character and, with none left, closes the prompt;
// any other printable character is typed.
void TerminalSurface::Screen::OnHelpPrompt(Overlay& o, KeyAction action, int key, bool function) {
  switch (action) {
    case KeyAction::Search:
      o.Prompting = false;
      if (!o.Typed.empty()) {
        // A new search starts from the page shown, not from the last match.
        o.Query = o.Typed;
        o.MatchLine = -1;
      }
      SearchHelp(o, true);
      break;
    case KeyAction::CancelSearch: o.Prompting = false; break;
    case KeyAction::EraseCharacter:
      if (o.Typed.empty())
        o.Prompting = false;
      else
        o.Typed.pop_back();
      break;
    case KeyAction::None:
      if (function || key < L' ' || std::iswprint(static_cast<std::wint_t>(key)) == 0) return;
      // A text longer than any line of the screen could never match: what
      // a paste brings beyond this is not kept.
      if (o.Typed.size() >= MaxSearchText) return;
      o.Typed.push_back(static_cast<wchar_t>(key));
      break;
    default: return;
  }
  Dirty = true;
}

// The last search again, forward or backward: on from the match shown when
// it is on the page, else from the page (forward from its first line,
// backward from the end of its last), round the ends of the text. The match
// is scrolled to the top of the page unless it is on the page already; one
// not found, or found only round an end, says so on the bottom line.
void TerminalSurface::Screen::SearchHelp(Overlay& o, bool forward) {
  Dirty = true;
  if (o.Query.empty()) {
    o.Notice = L"No search yet: / starts one";
    return;
  }
  const int n = static_cast<int>(o.Lines.size());
  const int pageEnd = std::min(o.Scroll + o.Page, n);
  const bool shown = o.MatchLine >= o.Scroll && o.MatchLine < pageEnd;
  int line = o.Scroll;
  std::size_t column = 0;
  if (shown) {
    line = o.MatchLine;
    column = forward ? o.MatchColumn + 1 : o.MatchColumn;
  } else if (!forward && pageEnd > 0) {
    line = pageEnd - 1;
    column = o.Lines[static_cast<std::size_t>(line)].size();
  }
  const HelpMatch match = FindInLines(o.Lines, o.Query, line, column, forward);
  if (!match.Found) {
    o.MatchLine = -1;
    o.Notice = L"Not found: " + o.Query;
    return;
  }
  o.MatchLine = match.Line;
  o.MatchColumn = match.Column;
  if (match.Line < o.Scroll || match.Line >= pageEnd) o.Scroll = std::clamp(match.Line, 0, std::max(n - o.Page, 0));
  if (match.Wrapped) o.Notice = forward ? L"Search went on from the top" : L"Search went on from the bottom";
}

void TerminalSurface::Screen::OnMouse() {
  MEVENT m{};
  if (getmouse(&m) != OK) return;
  Pointer = POINT{m.x, m.y};
  if (Overlays.empty()) {
    OnStripMouse(m);
    return;
  }
  // A press elsewhere than on the icon ends a double click there.
  LastPress.Button = 0;
  Overlay& top = Overlays.back();
  if (top.Answered) return;
  const std::vector<bool> left = ButtonActions(m.bstate, LeftButton);
  const bool leftPress = std::find(left.begin(), left.end(), true) != left.end();
  const bool wheelUp = (m.bstate & BUTTON4_PRESSED) != 0;
  const bool wheelDown = (m.bstate & BUTTON5_PRESSED) != 0;
  switch (top.Kind) {
    case OverlayKind::Menu: MenuMouse(top, m); break;
    case OverlayKind::Box:
      if (leftPress && top.Button.Contains(m.y, m.x))
        Report(top, InputEvent{InputKind::BoxClosed});
      else if (wheelUp || wheelDown)
        OnBoxAction(top, wheelUp ? KeyAction::LineUp : KeyAction::LineDown);
      break;
    case OverlayKind::Help:
      if (!top.Found && leftPress && top.Button.Contains(m.y, m.x))
        Report(top, InputEvent{InputKind::HelpClosed});
      else if (wheelUp || wheelDown)
        OnHelpAction(top, wheelUp ? KeyAction::LineUp : KeyAction::LineDown);
      break;
  }
}

// A press on an entry: the left button chooses it, the right one lights it;
// a press outside the menu cancels it. Releases do nothing (the release of
// the press that opened the menu comes to the menu).
void TerminalSurface::Screen::MenuMouse(Overlay& o, const MEVENT& m) {
  if ((m.bstate & (BUTTON4_PRESSED | BUTTON5_PRESSED)) != 0) {
    OnMenuAction(o, (m.bstate & BUTTON4_PRESSED) != 0 ? KeyAction::LineUp : KeyAction::LineDown);
    return;
  }
  const std::vector<bool> leftActions = ButtonActions(m.bstate, LeftButton);
  const std::vector<bool> rightActions = ButtonActions(m.bstate, RightButton);
  const bool left = std::find(leftActions.begin(), leftActions.end(), true) != leftActions.end();
  const bool right = std::find(rightActions.begin(), rightActions.end(), true) != rightActions.end();
  if (!left && !right) return;
  if (!o.Frame.Contains(m.y, m.x)) {
    Report(o, InputEvent{InputKind::MenuCancelled});
    return;
  }
  const int row = m.y - o.Frame.Y - 1;
  if (row < 0 || row >= o.Frame.H - 2 || m.x == o.Frame.X || m.x == o.Frame.X + o.Frame.W - 1) return;
  const int index = o.Top + row;
  if (index >= static_cast<int>(o.Rows.size()) || o.Rows[static_cast<std::size_t>(index)].Separator) return;
  if (left) {
    o.Highlight = index;
    Report(o, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, o.Rows[static_cast<std::size_t>(index)].Id});
  } else if (o.Highlight != index) {
    o.Highlight = index;
    Dirty = true;
  }
}

// The mouse on the strip: presses and releases of the left and right
// buttons on an icon's cells become its mouse messages, a second press of the
// same button within the double-click time a double click.
void TerminalSurface::Screen::OnStripMouse(const MEVENT& m) {
  std::size_t hit = Icons.size();
  for (std::size_t i = 0; i < Icons.size(); ++i)
    if (m.y >= 0 && m.y < IconRows && m.x >= Icons[i].X && m.x < Icons[i].X + IconColumns) hit = i;
  if (hit == Icons.size()) {
    LastPress.Button = 0;
    return;
  }
  struct Meaning {
    const ButtonMasks& Masks;
    int Button;
    UINT Down, Up, Double;
  };
  const Meaning meanings[] = {
      {LeftButton, 1, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK},
      {RightButton, 3, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK},
  };
  for (const Meaning& meaning : meanings) {
    for (const bool press : ButtonActions(m.bstate, meaning.Masks)) {
      UINT message = meaning.Up;
      if (press) {
        const std::uint64_t now = MonotonicMs();
        if (LastPress.Button == meaning.Button && LastPress.Icon == hit && now - LastPress.At <= DoubleClickMs) {
          message = meaning.Double;
          LastPress.Button = 0;
        } else {
          message = meaning.Down;
          LastPress = {meaning.Button, now, hit};
        }
      }
      Pending.push_back(InputEvent{InputKind::IconMouse, Icons[hit].Window, Icons[hit].Id, message});
    }
  }
}

}  // namespace platform
