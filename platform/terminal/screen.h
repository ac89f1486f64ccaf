// The state behind the terminal surface, shared by its start-up and
// shutdown (terminal_surface.cpp), its drawing (drawing.cpp) and its input
// (input.cpp): the icons on the strip, the overlays stacked above it, the
// events not yet taken, and the strip's layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/terminal/key_table.h"
#include "platform/terminal/picture_cells.h"
#include "platform/terminal/terminal_surface.h"
// Last: see there.
#include "platform/terminal/curses_wide.h"

namespace platform {

// ---------------------------------------------------------------------------
// Layout of the notification strip.

constexpr int StripLeft = 1;
constexpr int TipGap = 2;
constexpr int TipRow = IconRows / 2 - 1;
constexpr int HintRow = IconRows + 1;
constexpr int RuleRow = HintRow + 1;
constexpr std::uint64_t DoubleClickMs = 500;
const wchar_t* const HintText = L"m or right-click the icon: menu      Ctrl-C: quit";
const wchar_t* const OkButton = L"[ OK ]";
constexpr int OkButtonColumns = 6;
const wchar_t* const ErrorMarker = L"(!)";
constexpr int ErrorMarkerColumns = 4;  // the marker and a blank
constexpr int BoxTextColumns = 72;
constexpr std::size_t MaxSearchText = 1024;  // characters typed at the help viewer's search prompt

struct Rect {
  int Y = 0, X = 0, H = 0, W = 0;
  bool Contains(int y, int x) const { return y >= Y && y < Y + H && x >= X && x < X + W; }
};

struct ShownIcon {
  HWND Window;
  UINT Id;
  bool HasPicture;
  std::vector<Cell> Cells;
  std::wstring Tip;
  int X = StripLeft;  // where it was drawn last
};

struct MenuRow {
  bool Separator;
  UINT Id;
  std::wstring Text;
  std::wstring Bitmap;
  bool Default;
};

enum class OverlayKind : std::uint8_t { Menu, Box, Help };

struct Overlay {
  OverlayKind Kind = OverlayKind::Menu;
  bool Answered = false;  // its closing was reported; waiting for the Close call
  // A menu.
  std::vector<MenuRow> Rows;
  POINT At{0, 0};
  int Highlight = -1;
  int Top = 0;
  // A box, or the help viewer (Caption is the file's name).
  std::wstring Caption;
  std::wstring Text;
  bool Error = false;
  bool Found = true;
  int Scroll = 0;
  // The text wrapped at the width of the last drawing.
  std::vector<std::wstring> Lines;
  int WrappedAt = -1;
  // The help viewer's search: the prompt while it is open and what has been
  // typed at it, the text last searched for, the match shown (its line in
  // Lines, -1 for none, and its first character), and a word for the bottom
  // line until the next key.
  bool Prompting = false;
  std::wstring Typed;
  std::wstring Query;
  int MatchLine = -1;
  std::size_t MatchColumn = 0;
  std::wstring Notice;
  // Geometry of the last drawing, for the mouse and paging.
  Rect Frame;
  Rect Button;
  int Page = 1;
};

// The first menu entry that can be chosen from `from` on in the direction
// (+1 or -1), -1 for none (input.cpp).
int FirstSelectable(const Overlay& o, int from, int direction);

// The mouse reports the input takes (input.cpp): presses, releases and
// clicks of the left and right buttons, and the wheel.
mmask_t MouseReports();

// ---------------------------------------------------------------------------

struct TerminalSurface::Screen {
  SCREEN* Terminal = nullptr;
  bool Colour = false;
  bool DefaultColours = false;
  int Colours = 0;
  bool Unicode = false;
  int MenuKeyCode = -1;

  std::vector<ShownIcon> Icons;
  std::vector<Overlay> Overlays;
  std::deque<InputEvent> Pending;
  POINT Pointer{StripLeft, RuleRow + 1};
  bool Dirty = true;
  bool TerminalGone = false;
  bool Stopped = false;

  struct {
    int Button = 0;
    std::uint64_t At = 0;
    std::size_t Icon = 0;
  } LastPress;

  // Drawing.
  void Draw();
  void DrawStrip();
  void DrawMenu(Overlay& o);
  void DrawBox(Overlay& o, const std::wstring& caption, bool error);
  void DrawHelp(Overlay& o);
  int Pair(int fg, int bg) const;
  void Put(int y, int x, const Cell& cell) const;
  int PutText(int y, int x, const std::wstring& text, int columns, attr_t attrs) const;
  void Fill(int y, int x, int columns, attr_t attrs) const;
  void Frame(const Rect& r) const;

  // Input.
  bool ReadOneInput();
  void DrainWakeups();
  void Resize();
  void OnKey(int key, bool function);
  void OnMouse();
  void OnStripMouse(const MEVENT& m);
  void OnMenuAction(Overlay& o, KeyAction action);
  void MenuMouse(Overlay& o, const MEVENT& m);
  void OnBoxAction(Overlay& o, KeyAction action);
  void OnHelpAction(Overlay& o, KeyAction action);
  void OnHelpPrompt(Overlay& o, KeyAction action, int key, bool function);
  void SearchHelp(Overlay& o, bool forward);
  void Report(Overlay& o, const InputEvent& event);
  void RemoveTop(OverlayKind kind);
  ShownIcon* FindIcon(HWND window, UINT id);
  std::vector<Cell> RenderIcon(const Picture* picture) const;
};

}  // namespace platform
