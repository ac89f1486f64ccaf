// The scripted surface, for tests: no screen, a virtual clock, a record of
// every platform call, and user actions injected by the test, each at a
// moment of the virtual clock or as soon as a box, menu or help viewer of
// the right kind is open.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/surface.h"

namespace platform {

// One entry of the record, at a moment of the virtual clock: a platform call
// (named as the call), what the surface was asked to show ("surface.OpenBox",
// "surface.MenuEntry", ...), what the user did ("user.ChooseMenuEntry", ...),
// what the script did on its own ("script.NothingLeft", ...), or a test's
// own note.
struct Recorded : Call {
  std::uint64_t AtMs = 0;
};

// A pattern for one argument or result: a value it must equal, or any value;
// for an argument, either the one at its place in the list or, when the
// pattern has a name ({"message", WM_COMMAND}), the call's argument of that
// name.
class Arg {
 public:
  Arg(const char* name, const Arg& value) : name_(name), value_(value.value_) {}
  Arg(const char* text) : value_(CallValue{std::string(text)}) {}
  Arg(std::string text) : value_(CallValue{std::move(text)}) {}
  Arg(std::nullptr_t) : value_(CallValue{}) {}
  template <typename T>
  requires std::is_integral_v<T> || std::is_enum_v<T> Arg(T number)
      : value_(CallValue{static_cast<std::int64_t>(number)}) {}
  static Arg Any() { return Arg(); }
  bool Matches(const CallValue& value) const { return !value_ || *value_ == value; }
  const std::string& Name() const { return name_; }

 private:
  Arg() = default;
  std::string name_;
  std::optional<CallValue> value_;
};

// True when the entry has that name and its arguments match args: each
// pattern without a name the argument at its place, each named one the
// argument of its name.
bool Matches(const Call& call, std::string_view name, const std::vector<Arg>& args = {});
// The call's argument of that name, or none when it has no such argument.
CallValue ArgOf(const Call& call, std::string_view name);
// An entry for a reader: "<ms> Name(arg, ...) = result", as the trace
// writes it.
std::string Describe(const Recorded& entry);
// The number or text of a value; 0 or "" for a value of another kind.
std::int64_t NumberOf(const CallValue& value);
std::string TextOf(const CallValue& value);

// The record written to a file, one entry a line as JSON (the form of the
// SELVARA_RECORD file, each entry with its result), and read back (a line
// that gives only a call's result completes the entry of its number).
bool WriteRecord(const std::vector<Recorded>& record, const std::string& path);
std::vector<Recorded> ReadRecord(const std::string& path);

class ScriptedSurface : public Surface, public CallRecorder {
 public:
  // What the user does.
  enum class Action : std::uint8_t {
    RightButtonOnIcon,  // WM_RBUTTONDOWN on the first icon
    MouseOnIcon,        // the mouse message in Message on the first icon
    ChooseMenuEntry,    // the entry Id of the open menu
    CancelMenu,
    CloseBox,  // OK on the topmost box
    CloseHelp,
    RequestClose,  // the session asks the program to end
    Nothing,       // only Before runs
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

  // The record: platform calls with their arguments and results, surface
  // calls and the user's actions, in the order they happened.
  const std::vector<Recorded>& Calls() const { return calls_; }
  // Adds an entry of the test's own, e.g. what it saw at a step.
  void Note(const Call& note) { Enter(note); }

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
  CallRecorder* Recorder() override { return this; }

  // CallRecorder: every platform call enters the record as it starts; its
  // result completes the entry.
  void Record(std::uint64_t number, const Call& call) override;

  // Where Shutdown writes the record (WriteRecord), when set.
  std::string LogPath;
  // Fails the tray surface's call (the notification area is not there).
  bool RefuseIcons = false;

 private:
  struct Overlay {
    std::string Kind;  // "menu", "box", "help"
    std::string Caption;
  };
  std::size_t Enter(Call entry);
  bool Ready(const Step& step) const;
  bool Fire(const Step& step, InputEvent* event);
  void Advance(std::uint64_t to);

  std::vector<Step> steps_;
  std::vector<Recorded> calls_;
  std::map<std::uint64_t, std::size_t> entryOfCall_;  // a platform call's number: its entry
  std::vector<IconState> icons_;
  std::vector<Overlay> overlays_;
  std::uint64_t now_ = 0;
  int exhausted_ = 0;
};

}  // namespace platform
