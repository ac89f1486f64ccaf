// A surface is where the desktop half of the platform shows itself: the
// scripted one for tests, the terminal one, the desktop one. The platform's
// core (windows, the message queue, timers, menus as data) drives it through
// this interface; nothing above the platform layer knows which one runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/resources.h"
#include "platform/core/user32.h"

namespace platform {

// What the notification area shows of one icon.
struct IconState {
  HWND Window;
  UINT Id;
  const Picture* Image;  // null when no icon was given
  std::string Tip;
};

// One entry of a popup menu as the surface draws it.
struct MenuEntryView {
  bool Separator;
  UINT Id;
  std::string Text;
  const Picture* Bitmap;  // the unchecked picture, or null
  bool Default;           // drawn in bold
};

struct MenuView {
  std::vector<MenuEntryView> Entries;
  POINT At;  // screen position of the top-left corner
};

struct BoxView {
  std::string Caption;
  std::string Text;
  bool ErrorIcon;
};

struct HelpView {
  std::string File;  // the name asked for
  std::string Text;  // the file's contents; empty when it was not found
  bool Found;
};

// One argument or result of a platform call as a value: none (a null
// pointer), a number (a handle, flag, size, id or position), or a text.
using CallValue = std::variant<std::monostate, std::int64_t, std::string>;

// How the text trace writes an argument: its value alone, after its name
// ("size=88"), a text without quotes (a word such as NIM_ADD, or "data"), or
// after the argument before it and a slash ("extra=0/0").
enum class ArgForm : std::uint8_t { Plain, Named, Word, AfterSlash };

// One argument of a call by name: the parameter's name, or a field of a
// record such as NOTIFYICONDATAA.
struct CallArg {
  std::string Name;
  CallValue Value;
  ArgForm Form = ArgForm::Plain;
};

// A platform call as it was made: its name, its arguments in order, and what
// it returned, once it has.
struct Call {
  std::string Name;
  std::vector<CallArg> Args;
  std::optional<CallValue> Result;
};

// Receives each platform call twice under one number, unique in the run: as
// it starts (no result yet, unless known before the call was written) and,
// when the call returns a value, again with its result. A call may make
// others before it returns.
class CallRecorder {
 public:
  virtual ~CallRecorder() = default;
  virtual void Record(std::uint64_t number, const Call& call) = 0;
};

// User input as the surface reports it.
enum class InputKind : std::uint8_t {
  IconMouse,       // a mouse message on a notification icon
  MenuChosen,      // the open menu closed with an entry chosen
  MenuCancelled,   // the open menu closed with nothing chosen
  BoxClosed,       // the topmost box was closed (OK)
  HelpClosed,      // the help viewer was closed
  CloseRequested,  // the session asks the program to end (a signal)
  ExportedChosen,  // an entry of an icon's exported menu was chosen
  ExportWanted,    // an icon's exported menu should be built again now
};

struct InputEvent {
  InputKind Kind;
  HWND Window = HWND{};   // IconMouse: the icon's window
  UINT IconId = 0;        // IconMouse
  UINT MouseMessage = 0;  // IconMouse: WM_RBUTTONDOWN, WM_LBUTTONDOWN, ...
  UINT MenuId = 0;        // MenuChosen, ExportedChosen
};
// IconMouse, ExportedChosen and ExportWanted name the icon by Window and
// IconId.

class Surface {
 public:
  virtual ~Surface() = default;

  // A monotonic clock in milliseconds, for timers.
  virtual std::uint64_t TickCount() = 0;

  // Waits until the user does something or timeoutMs milliseconds pass
  // (NoTimeout: no limit). True with *event filled, false on timeout.
  static constexpr std::uint64_t NoTimeout = UINT64_MAX;
  virtual bool WaitForInput(std::uint64_t timeoutMs, InputEvent* event) = 0;

  // The notification area. False when the icon could not be shown.
  virtual bool AddIcon(const IconState& icon) = 0;
  virtual bool ModifyIcon(const IconState& icon) = 0;
  virtual bool DeleteIcon(HWND window, UINT id) = 0;

  // Overlays, stacked: the latest one opened takes the input until closed.
  virtual void OpenMenu(const MenuView& menu) = 0;
  virtual void CloseMenu() = 0;
  virtual void OpenBox(const BoxView& box) = 0;
  virtual void CloseBox() = 0;
  virtual void OpenHelp(const HelpView& help) = 0;
  virtual void CloseHelp() = 0;
  // Brings the latest open box (or help viewer) to the front, where a
  // request to open the same one again came while it is open.
  virtual void RaiseOverlay(bool /*box*/) {}

  // Where a menu opened now should appear (the mouse pointer, or the icon).
  virtual POINT CursorPos() = 0;

  // Exported menus, for notification areas that draw an icon's menu
  // themselves from entries the icon publishes. While MenuExported says so
  // for an icon, the core builds the program's menu for it without showing
  // it: after the icon is added, when its window says its menus changed
  // (DrawMenuBar) and whenever the surface asks (ExportWanted), it reports a
  // right-button press to the icon's window in a mode in which
  // TrackPopupMenu hands the entries to ExportMenu and returns at once, and
  // GetCursorPos asks nothing of the surface. A choice among them comes back
  // as ExportedChosen and reaches the menu's owner window as WM_COMMAND. The
  // pictures of the entries live as long as the program.
  virtual bool MenuExported(HWND /*window*/, UINT /*id*/) { return false; }
  virtual void ExportMenu(HWND /*window*/, UINT /*id*/, const MenuView& /*menu*/) {}

  // Puts the screen and terminal back; called once before the process ends.
  virtual void Shutdown() {}

  // A surface that keeps a record of the platform calls (the scripted one,
  // for tests) gives its recorder here.
  virtual CallRecorder* Recorder() { return nullptr; }
};

// The surface in use; set once at start (tests set their own).
void SetSurface(std::unique_ptr<Surface> surface);
Surface* CurrentSurface();

}  // namespace platform
