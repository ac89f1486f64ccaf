// The desktop surface: the notification icon, popup menus, message boxes and
// the help viewer as Qt widgets on a running X11 or Wayland desktop.
//
// The icon is a status notifier item on the session bus whenever a watcher
// is there to take it (from the start, or once one appears, again after it
// restarts) and an XEmbed tray icon while none is; a right-button press on
// it reports WM_RBUTTONDOWN, a left press WM_LBUTTONDOWN, a left double
// click WM_LBUTTONDBLCLK. Menus pop up at MenuView::At in screen pixels and
// take the left button only. On D-Bus the item exports the menu the core
// builds for it (ExportMenu) and the area draws it; an area that asks the
// item for its own menu (ContextMenu) reports WM_RBUTTONDOWN, and the menu
// then pops up where it asked. Boxes and the help viewer are ordinary
// top-level windows carrying the program's icon. Nothing blocks: every
// overlay is shown and WaitForInput runs Qt's event loop, so timers go on
// while a menu or a box is open. Of stacked boxes and help viewers only the
// latest one takes input. SIGINT, SIGTERM and SIGHUP report CloseRequested.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/surface.h"

namespace platform {

class QtSurface final : public Surface {
 public:
  ~QtSurface() override;

  QtSurface(const QtSurface&) = delete;
  QtSurface& operator=(const QtSurface&) = delete;

  std::uint64_t TickCount() override;
  bool WaitForInput(std::uint64_t timeoutMs, InputEvent* event) override;
  // True even when the desktop has no notification area yet: the icon then
  // shows once one appears.
  bool AddIcon(const IconState& icon) override;
  bool ModifyIcon(const IconState& icon) override;
  bool DeleteIcon(HWND window, UINT id) override;
  void OpenMenu(const MenuView& menu) override;
  void CloseMenu() override;
  void OpenBox(const BoxView& box) override;
  void CloseBox() override;
  void OpenHelp(const HelpView& help) override;
  void CloseHelp() override;
  void RaiseOverlay(bool box) override;
  POINT CursorPos() override;
  bool MenuExported(HWND window, UINT id) override;
  void ExportMenu(HWND window, UINT id, const MenuView& menu) override;
  // Removes the icons, closes every window and lets go of the display.
  // Later calls do nothing.
  void Shutdown() override;

  struct State;  // the widgets and the queue of input, kept out of this header

 private:
  explicit QtSurface(std::unique_ptr<State> state);
  friend std::unique_ptr<Surface> MakeDesktopSurface(int& argc, char** argv);
  std::unique_ptr<State> state_;
};

// The desktop surface, or null when there is no desktop to show it on: no
// DISPLAY or WAYLAND_DISPLAY, a display that cannot be opened, no platform
// plugin for it, or a desktop surface already running. Qt is given the
// program's name alone, never the program's arguments (a place name such as
// "-reverse" must stay the program's own).
std::unique_ptr<Surface> MakeDesktopSurface(int& argc, char** argv);

}  // namespace platform
