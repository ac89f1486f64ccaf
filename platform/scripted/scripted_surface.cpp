/*
 * Runs a program without a screen by answering its waits for input from a list of prepared steps
 * and a clock that moves only inside those waits. WaitForInput picks the next step, Advance moves
 * the clock to it, and Fire records the user's action and fills in the event. The Open and Close
 * methods keep a stack of overlays, whose top decides which waiting steps are ready. Events never
 * touch that stack: an overlay stays open until its Close method is called. Everything recorded
 * goes through Enter into one list stamped with the clock, which the free functions match, print,
 * write to a file and read back.
 */
#include "platform/scripted/scripted_surface.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/core/trace.h"

namespace platform {

namespace {

// A null picture becomes the empty value, so a record tells "no picture" apart from a picture
// whose name is blank.
CallValue OrNone(const Picture* picture) { return picture != nullptr ? CallValue{picture->Name} : CallValue{}; }
CallValue Number(std::int64_t n) { return CallValue{n}; }
CallValue Text(std::string text) { return CallValue{std::move(text)}; }

// What the surface shows of an icon: window, id, picture (or none), tip.
std::vector<CallArg> IconArgs(const IconState& icon) {
  return {
      {"window", Number(icon.Window)}, {"id", Number(icon.Id)}, {"image", OrNone(icon.Image)}, {"tip", Text(icon.Tip)}};
}

// Only integers and strings have a counterpart here; null, booleans, fractions, arrays and objects
// all become the empty value.
CallValue FromJson(const nlohmann::ordered_json& value) {
  if (value.is_number_integer()) return CallValue{value.get<std::int64_t>()};
  if (value.is_string()) return CallValue{value.get<std::string>()};
  return CallValue{};
}

}  // namespace

// The list may be shorter than the call's arguments: what lies beyond it is not compared, so an
// empty list matches on the name alone. Named patterns still take up a place. In {{"id", 5}, 7}
// the 7 is compared with the call's second argument, wherever "id" was found.
bool Matches(const Call& call, std::string_view name, const std::vector<Arg>& args) {
  if (call.Name != name) return false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!args[i].Name().empty()) {
      const auto it =
          std::find_if(call.Args.begin(), call.Args.end(), [&](const CallArg& a) { return a.Name == args[i].Name(); });
      if (it == call.Args.end() || !args[i].Matches(it->Value)) return false;
    } else if (i >= call.Args.size() || !args[i].Matches(call.Args[i].Value)) {
      return false;
    }
  }
  return true;
}

CallValue ArgOf(const Call& call, std::string_view name) {
  for (const CallArg& arg : call.Args)
    if (arg.Name == name) return arg.Value;
  return CallValue{};
}

// Line breaks become a backslash and an n, so that an entry stays on one line. The search resumes
// two characters on, just past what was inserted.
std::string Describe(const Recorded& entry) {
  std::string text = CallText(entry);
  for (std::size_t i = 0; (i = text.find('\n', i)) != std::string::npos; i += 2) text.replace(i, 1, "\\n");
  return std::to_string(entry.AtMs) + " " + text;
}

std::int64_t NumberOf(const CallValue& value) {
  const auto* n = std::get_if<std::int64_t>(&value);
  return n != nullptr ? *n : 0;
}

std::string TextOf(const CallValue& value) {
  const auto* t = std::get_if<std::string>(&value);
  return t != nullptr ? *t : std::string();
}

// The position in the record serves as the call number, so the numbers in the file run from 0
// without gaps. A file that could not be opened leaves the stream failed, and the result is then
// false.
bool WriteRecord(const std::vector<Recorded>& record, const std::string& path) {
  std::ofstream out(path);
  for (std::size_t i = 0; i < record.size(); ++i) out << CallJson(record[i].AtMs, i, record[i]) << "\n";
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty record, and a line that is not a JSON object is
// skipped. The map leads from a call number to its place in the record, so that a later line
// holding only a result can find its entry.
std::vector<Recorded> ReadRecord(const std::string& path) {
  std::vector<Recorded> record;
  std::map<std::int64_t, std::size_t> entryOfCall;
  std::ifstream in(path);
  for (std::string text; std::getline(in, text);) {
    // The last argument turns exceptions off: bad text yields a discarded value, which the next
    // line tests.
    const auto line = nlohmann::ordered_json::parse(text, nullptr, false);
    if (line.is_discarded() || !line.is_object()) continue;
    const std::int64_t number = line.value("call", std::int64_t{-1});
    if (!line.contains("name")) {
      // The result of a call that returned after others were written.
      const auto it = entryOfCall.find(number);
      if (it != entryOfCall.end() && line.contains("result")) record[it->second].Result = FromJson(line["result"]);
      continue;
    }
    Recorded entry;
    entry.AtMs = line.value("at", std::uint64_t{0});
    entry.Name = line.value("name", std::string());
    if (line.contains("args") && line["args"].is_object())
      for (const auto& [name, value] : line["args"].items()) entry.Args.push_back(CallArg{name, FromJson(value)});
    if (line.contains("result")) entry.Result = FromJson(line["result"]);
    // The size before the push is the index the entry is about to get. If a number occurs again,
    // later results go to the newest entry.
    entryOfCall[number] = record.size();
    record.push_back(std::move(entry));
  }
  return record;
}

// The number is stored in both fields because its meaning depends on the action: Fire reads
// Message for a mouse action and Id for a menu choice. WhenOpen stays empty, which is what marks
// the step as timed.
ScriptedSurface::Step ScriptedSurface::At(std::uint64_t ms, Action what, UINT idOrMessage) {
  Step s;
  s.What = what;
  s.AtMs = ms;
  s.Id = idOrMessage;
  s.Message = idOrMessage;
  return s;
}

// With WhenOpen set, the search for timed steps passes this one over and AtMs plays no part. The
// caption may be any part of the box's caption, in the same case.
ScriptedSurface::Step ScriptedSurface::WhenBox(const std::string& caption, Action what) {
  Step s;
  s.What = what;
  s.WhenOpen = "box";
  s.Caption = caption;
  return s;
}

ScriptedSurface::Step ScriptedSurface::WhenMenu(Action what, UINT id) {
  Step s;
  s.What = what;
  s.WhenOpen = "menu";
  s.Id = id;
  return s;
}

ScriptedSurface::Step ScriptedSurface::WhenHelp(Action what) {
  Step s;
  s.What = what;
  s.WhenOpen = "help";
  return s;
}

// Returns an index, not a reference, because a later entry may make the vector move its storage.
// Callers use it to fill in a result once they know it.
std::size_t ScriptedSurface::Enter(Call entry) {
  Recorded r;
  static_cast<Call&>(r) = std::move(entry);
  r.AtMs = now_;
  calls_.push_back(std::move(r));
  return calls_.size() - 1;
}

// The first report of a number makes the entry and a later one replaces only its result. The entry
// therefore keeps the place, time and arguments of the call's start, even when other entries were
// added before it returned.
void ScriptedSurface::Record(std::uint64_t number, const Call& call) {
  const auto it = entryOfCall_.find(number);
  if (it != entryOfCall_.end())
    calls_[it->second].Result = call.Result;
  else
    entryOfCall_[number] = Enter(call);
}

// Only the topmost overlay counts: a step waiting for a menu is not ready while a box lies over
// that menu.
bool ScriptedSurface::Ready(const Step& step) const {
  if (step.WhenOpen.empty()) return false;
  if (overlays_.empty() || overlays_.back().Kind != step.WhenOpen) return false;
  return step.WhenOpen != "box" || overlays_.back().Caption.find(step.Caption) != std::string::npos;
}

// The clock never runs backwards. A step set for 300 that is reached when the clock stands at 500
// happens at 500.
void ScriptedSurface::Advance(std::uint64_t to) {
  if (to <= now_) return;
  now_ = to;
}

// True means that the event is filled in and the wait can end; false means that the wait goes on.
// Before runs first, so it can still add an icon or further steps that the code after it will see.
bool ScriptedSurface::Fire(const Step& step, InputEvent* event) {
  if (step.Before) step.Before(*this);
  switch (step.What) {
    case Action::Nothing: return false;
    case Action::RightButtonOnIcon:
    case Action::MouseOnIcon: {
      // With no icon to click there is no event to deliver, so the attempt is only noted in the
      // record.
      if (icons_.empty()) {
        Enter(Call{"user.MouseWithoutIcon", {}, {}});
        return false;
      }
      const UINT message = step.What == Action::RightButtonOnIcon ? WM_RBUTTONDOWN : step.Message;
      Enter(Call{"user.Mouse", {{"message", Number(message)}}, {}});
      *event = InputEvent{InputKind::IconMouse, icons_.front().Window, icons_.front().Id, message, 0};
      return true;
    }
    case Action::ChooseMenuEntry:
      Enter(Call{"user.ChooseMenuEntry", {{"id", Number(step.Id)}}, {}});
      *event = InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, step.Id};
      return true;
    case Action::CancelMenu:
      Enter(Call{"user.CancelMenu", {}, {}});
      *event = InputEvent{InputKind::MenuCancelled};
      return true;
    case Action::CloseBox:
      Enter(Call{"user.CloseBox", {}, {}});
      *event = InputEvent{InputKind::BoxClosed};
      return true;
    case Action::CloseHelp:
      Enter(Call{"user.CloseHelp", {}, {}});
      *event = InputEvent{InputKind::HelpClosed};
      return true;
    case Action::RequestClose:
      Enter(Call{"user.RequestClose", {}, {}});
      *event = InputEvent{InputKind::CloseRequested};
      return true;
  }
  return false;
}

// Steps ready for the open overlay come first, then the earliest timed step within the wait, then
// the timeout. With the clock at 1000 and a timeout of 500, a step at 1200 fires at 1200. One at
// 1600 stays in the list, the clock moves to 1500 and the result is false.
bool ScriptedSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  for (;;) {
    // A step waiting for what is open now happens at once.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      if (Ready(steps_[i])) {
        // The step is copied and removed before it fires, because its Before may add steps and so
        // move the vector's storage; removal also keeps it from happening twice.
        const Step step = steps_[i];
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Fire(step, event)) return true;
        // The increment wraps this to 0, so the scan starts over: Before may have changed the
        // steps or the overlays.
        i = static_cast<std::size_t>(-1);
      }
    }
    // Otherwise the earliest timed step within the wait.
    std::size_t next = steps_.size();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      // The strict comparison lets the step added first win among those with the same time.
      if (steps_[i].WhenOpen.empty() && (next == steps_.size() || steps_[i].AtMs < steps_[next].AtMs)) next = i;
    }
    // NoTimeout is passed on as it is, not added to the clock, since the test for the end of the
    // script compares the deadline with it.
    const std::uint64_t deadline = timeoutMs == NoTimeout ? NoTimeout : now_ + timeoutMs;
    if (next != steps_.size() && steps_[next].AtMs <= deadline) {
      const Step step = steps_[next];
      steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(next));
      // The clock moves first, so that Before and the recorded action both see the step's own
      // time.
      Advance(step.AtMs);
      if (Fire(step, event)) return true;
      continue;
    }
    if (deadline == NoTimeout) {
      // Nothing more will ever happen: the script is over. What is open is
      // closed, then the session ends; a program that will not end is a
      // fault of the test, not a reason to hang.
      if (!overlays_.empty()) {
        const std::string kind = overlays_.back().Kind;
        Enter(Call{"script.Closes", {{"kind", Text(kind)}}, {}});
        *event = InputEvent{kind == "menu"  ? InputKind::MenuCancelled
                            : kind == "box" ? InputKind::BoxClosed
                                            : InputKind::HelpClosed};
        return true;
      }
      Enter(Call{"script.NothingLeft", {}, {}});
      // The count runs over the surface's whole life. The first 100 times the script runs dry the
      // program is asked to close; the next time it is aborted. Shutdown comes before that because
      // abort runs no destructors, and the record would otherwise not reach its file.
      if (++exhausted_ > 100) {
        Enter(Call{"script.ProgramDoesNotEnd", {}, {}});
        Shutdown();
        std::abort();
      }
      *event = InputEvent{InputKind::CloseRequested};
      return true;
    }
    Advance(deadline);
    return false;
  }
}

// A refused icon is recorded too, with result 0, but is not kept, so mouse steps do not find it.
bool ScriptedSurface::AddIcon(const IconState& icon) {
  Enter(Call{"surface.AddIcon", IconArgs(icon), Number(!RefuseIcons)});
  if (RefuseIcons) return false;
  icons_.push_back(icon);
  return true;
}

// The entry starts with result 0, which stands if no icon has this window and id; a match turns it
// into 1 through the index from Enter.
bool ScriptedSurface::ModifyIcon(const IconState& icon) {
  const std::size_t call = Enter(Call{"surface.ModifyIcon", IconArgs(icon), Number(0)});
  for (IconState& i : icons_) {
    if (i.Window == icon.Window && i.Id == icon.Id) {
      i = icon;
      calls_[call].Result = Number(1);
      return true;
    }
  }
  return false;
}

// Erasing keeps the order of the others. When the first icon goes, the next one becomes the target
// of mouse steps.
bool ScriptedSurface::DeleteIcon(HWND window, UINT id) {
  const std::size_t call =
      Enter(Call{"surface.DeleteIcon", {{"window", Number(window)}, {"id", Number(id)}}, Number(0)});
  for (auto it = icons_.begin(); it != icons_.end(); ++it) {
    if (it->Window == window && it->Id == id) {
      icons_.erase(it);
      calls_[call].Result = Number(1);
      return true;
    }
  }
  return false;
}

void ScriptedSurface::OpenMenu(const MenuView& menu) {
  // Where it opens and how many entries it has; the entries follow it, in
  // their order: id, text, picture (or none), whether it is the default; a
  // separator has none of these.
  const auto count = static_cast<std::int64_t>(menu.Entries.size());
  Enter(Call{"surface.OpenMenu", {{"x", Number(menu.At.x)}, {"y", Number(menu.At.y)}, {"entries", Number(count)}}, {}});
  for (const MenuEntryView& e : menu.Entries) {
    if (e.Separator)
      Enter(Call{"surface.MenuSeparator", {}, {}});
    else
      Enter(Call{
          "surface.MenuEntry",
          {{"id", Number(e.Id)}, {"text", Text(e.Text)}, {"bitmap", OrNone(e.Bitmap)}, {"default", Number(e.Default)}},
          {}});
  }
  // Pushed after the entries are recorded; from now on a step waiting for a menu is ready at the
  // next wait.
  overlays_.push_back(Overlay{"menu", ""});
}

// Takes off the topmost overlay whatever its kind, so overlays must be closed in the reverse order
// of their opening. With none open the call is still recorded.
void ScriptedSurface::CloseMenu() {
  Enter(Call{"surface.CloseMenu", {}, {}});
  if (!overlays_.empty()) overlays_.pop_back();
}

void ScriptedSurface::OpenBox(const BoxView& box) {
  Enter(Call{"surface.OpenBox",
             {{"caption", Text(box.Caption)}, {"text", Text(box.Text)}, {"errorIcon", Number(box.ErrorIcon)}},
             {}});
  // The caption is kept because Ready searches it for the step's text.
  overlays_.push_back(Overlay{"box", box.Caption});
}

void ScriptedSurface::CloseBox() {
  Enter(Call{"surface.CloseBox", {}, {}});
  if (!overlays_.empty()) overlays_.pop_back();
}

// Text without a line break is recorded whole: the search then gives npos, and substr takes that
// as "to the end".
void ScriptedSurface::OpenHelp(const HelpView& help) {
  // The name asked for, whether it was found, and its first line.
  const std::string firstLine = help.Text.substr(0, help.Text.find('\n'));
  Enter(Call{"surface.OpenHelp",
             {{"file", Text(help.File)}, {"found", Number(help.Found)}, {"firstLine", Text(firstLine)}},
             {}});
  overlays_.push_back(Overlay{"help", help.File});
}

void ScriptedSurface::CloseHelp() {
  Enter(Call{"surface.CloseHelp", {}, {}});
  if (!overlays_.empty()) overlays_.pop_back();
}

// The entry is added before writing, so that the file includes the shutdown itself.
void ScriptedSurface::Shutdown() {
  Enter(Call{"surface.Shutdown", {}, {}});
  if (!LogPath.empty()) WriteRecord(calls_, LogPath);
}

}  // namespace platform
