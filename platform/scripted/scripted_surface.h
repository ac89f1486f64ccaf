// The scripted surface, for tests: no screen, a virtual clock, a record of
// every platform call, and user actions injected by the test, each at a
// moment of the virtual clock or as soon as a box, menu or help viewer of
// the right kind is open.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/surface.h"

namespace platform {

class ScriptedSurface : public Surface {
 public:
  // What the user does.
  enum class Action : std::uint8_t {
    RightButtonOnIcon,   // WM_RBUTTONDOWN on the first icon
    MouseOnIcon,         // the mouse message in Message on the first icon
    ChooseMenuEntry,     // the entry Id of the open menu
    CancelMenu,
    CloseBox,            // OK on the topmost box
    CloseHelp,
    RequestClose,        // the session asks the program to end
    Nothing,             // only Before runs
  };

  // When the action happens: at a moment of the virtual clock (AtMs), or,
  // with a non-empty WhenOpen, as soon as the topmost overlay is of that
  // kind ("box", "menu", "help") and, for a box, its caption contains
  // Caption. Each step happens once, in the order given among those ready.
  struct Step {
    Action What = Action::CloseBox;
    std::uint64_t AtMs = 0;
    std::string WhenOpen;
    std::string Caption;
    UINT Id = 0;
    UINT Message = 0;
    // Run just before the action, e.g. to look at the program's state then.
    std::function<void(ScriptedSurface&)> Before;
  };

  void Add(const Step& step) { steps_.push_back(step); }
  static Step At(std::uint64_t ms, Action what, UINT idOrMessage = 0);
  static Step WhenBox(const std::string& caption, Action what = Action::CloseBox);
  static Step WhenMenu(Action what, UINT id = 0);
  static Step WhenHelp(Action what = Action::CloseHelp);

  // The record: platform calls, surface calls and the user's actions, each
  // as "<ms> <text>".
  const std::vector<std::string>& Log() const { return log_; }
  bool WriteLog(const std::string& path) const;

  // The virtual clock, in milliseconds.
  std::uint64_t Now() const { return now_; }

  // Surface.
  std::uint64_t TickCount() override { return now_; }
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
  POINT CursorPos() override { return POINT{640, 700}; }
  void Shutdown() override;
  bool Recording() const override { return true; }
  void Record(const std::string& call) override;

  // Written by Shutdown when set.
  std::string LogPath;
  // Fails the tray surface's call (the notification area is not there).
  bool RefuseIcons = false;

 private:
  struct Overlay {
    std::string Kind;  // "menu", "box", "help"
    std::string Caption;
  };
  bool Ready(const Step& step) const;
  bool Fire(const Step& step, InputEvent* event);
  void Advance(std::uint64_t to);

  std::vector<Step> steps_;
  std::vector<std::string> log_;
  std::vector<IconState> icons_;
  std::vector<Overlay> overlays_;
  std::uint64_t now_ = 0;
  int exhausted_ = 0;
};

}  // namespace platform
