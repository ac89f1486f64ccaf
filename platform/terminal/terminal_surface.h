// The terminal surface: the notification icon with its tip, popup menus,
// message boxes and the help viewer, drawn in a text terminal through
// ncurses; keys and the mouse stand in for the pointer. It is what shows the
// program on a machine without a desktop.
//
// The screen: a notification strip at the top (each icon as a 16 x 16
// picture in half-block characters, its tip beside it, and a line naming the
// keys), and the open overlays stacked above it, the latest one taking the
// input. Screen coordinates (CursorPos, MenuView::At) are character cells,
// column and row from the top left.
//
// Keys (key_table.h): 'm', F10 or the Menu key on the strip report a
// right-button press on the first icon. In a menu: Up, Down, Home, End, PgUp,
// PgDn move, Enter or Space chooses, Escape, 'm' or F10 cancels. In a box:
// Enter, Space, Escape or 'o' is OK. In the help viewer: arrows, PgUp, PgDn,
// Home, End and Space scroll, '/' searches (a prompt on the bottom line),
// 'n' and 'N' go to the next and the previous match, 'q' or Escape closes.
// Ctrl-L draws the screen
// anew. SIGINT, SIGTERM and SIGHUP report CloseRequested, and so does the
// terminal hanging up. Output flow control is off while the surface runs:
// Ctrl-S stops nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/surface.h"

namespace platform {

class TerminalSurface : public Surface {
 public:
  // Takes over the terminal on standard input and output; null when they are
  // not a terminal, the terminal cannot be driven, or another terminal
  // surface is running.
  static std::unique_ptr<TerminalSurface> Start();
  ~TerminalSurface() override;

  TerminalSurface(const TerminalSurface&) = delete;
  TerminalSurface& operator=(const TerminalSurface&) = delete;

  std::uint64_t TickCount() override;
  bool WaitForInput(std::uint64_t timeoutMs, InputEvent* event) override;
  bool AddIcon(const IconState& icon) override;
  bool ModifyIcon(const IconState& icon) override;
  bool DeleteIcon(HWND window, UINT id) override;
  void OpenMenu(const MenuView& menu) override;
  void CloseMenu() override;
  void OpenBox(const BoxView& box) override;
  void CloseBox() override;
  void OpenHelp(const HelpView& help) override;
  void CloseHelp() override;
  POINT CursorPos() override;
  // Puts the terminal back as it was found: mouse reports off, cursor shown,
  // the normal screen and modes restored. Later calls do nothing.
  void Shutdown() override;

 private:
  struct Screen;  // the state behind the terminal, kept out of this header
  explicit TerminalSurface(std::unique_ptr<Screen> screen);
  std::unique_ptr<Screen> screen_;
};

// The terminal surface as a Surface, or null when it cannot start: not a
// terminal, or one that cannot move its cursor to a given place.
std::unique_ptr<Surface> MakeTerminalSurface();

}  // namespace platform
