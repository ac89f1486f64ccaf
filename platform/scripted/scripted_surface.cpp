#include "platform/scripted/scripted_surface.h"

#include <cstdlib>
#include <fstream>

namespace platform {

namespace {

std::string Describe(const IconState& icon) {
  return "window=" + std::to_string(icon.Window) + " id=" + std::to_string(icon.Id) +
         " image=" + (icon.Image != nullptr ? icon.Image->Name : std::string("none")) + " tip=\"" + icon.Tip + "\"";
}

}  // namespace

ScriptedSurface::Step ScriptedSurface::At(std::uint64_t ms, Action what, UINT idOrMessage) {
  Step s;
  s.What = what;
  s.AtMs = ms;
  s.Id = idOrMessage;
  s.Message = idOrMessage;
  return s;
}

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

// One line per record: line breaks inside texts are written as \n.
void ScriptedSurface::Record(const std::string& call) {
  std::string line = std::to_string(now_) + " ";
  for (char c : call) {
    if (c == '\n') line += "\\n"; else line += c;
  }
  log_.push_back(line);
}

bool ScriptedSurface::WriteLog(const std::string& path) const {
  std::ofstream out(path);
  for (const std::string& line : log_) out << line << "\n";
  return static_cast<bool>(out);
}

bool ScriptedSurface::Ready(const Step& step) const {
  if (step.WhenOpen.empty()) return false;
  if (overlays_.empty() || overlays_.back().Kind != step.WhenOpen) return false;
  return step.WhenOpen != "box" || overlays_.back().Caption.find(step.Caption) != std::string::npos;
}

void ScriptedSurface::Advance(std::uint64_t to) {
  if (to <= now_) return;
  now_ = to;
}

bool ScriptedSurface::Fire(const Step& step, InputEvent* event) {
  if (step.Before) step.Before(*this);
  switch (step.What) {
    case Action::Nothing:
      return false;
    case Action::RightButtonOnIcon:
    case Action::MouseOnIcon: {
      if (icons_.empty()) {
        Record("user: mouse on the notification area, no icon there");
        return false;
      }
      const UINT message = step.What == Action::RightButtonOnIcon ? WM_RBUTTONDOWN : step.Message;
      Record("user: mouse " + std::to_string(message) + " on the icon");
      *event = InputEvent{InputKind::IconMouse, icons_.front().Window, icons_.front().Id, message, 0};
      return true;
    }
    case Action::ChooseMenuEntry:
      Record("user: chooses menu entry " + std::to_string(step.Id));
      *event = InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, step.Id};
      return true;
    case Action::CancelMenu:
      Record("user: cancels the menu");
      *event = InputEvent{InputKind::MenuCancelled};
      return true;
    case Action::CloseBox:
      Record("user: OK");
      *event = InputEvent{InputKind::BoxClosed};
      return true;
    case Action::CloseHelp:
      Record("user: closes help");
      *event = InputEvent{InputKind::HelpClosed};
      return true;
    case Action::RequestClose:
      Record("user: session asks to close");
      *event = InputEvent{InputKind::CloseRequested};
      return true;
  }
  return false;
}

bool ScriptedSurface::WaitForInput(std::uint64_t timeoutMs, InputEvent* event) {
  for (;;) {
    // A step waiting for what is open now happens at once.
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      if (Ready(steps_[i])) {
        const Step step = steps_[i];
        steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(i));
        if (Fire(step, event)) return true;
        i = static_cast<std::size_t>(-1);
      }
    }
    // Otherwise the earliest timed step within the wait.
    std::size_t next = steps_.size();
    for (std::size_t i = 0; i < steps_.size(); ++i) {
      if (steps_[i].WhenOpen.empty() && (next == steps_.size() || steps_[i].AtMs < steps_[next].AtMs)) next = i;
    }
    const std::uint64_t deadline = timeoutMs == NoTimeout ? NoTimeout : now_ + timeoutMs;
    if (next != steps_.size() && steps_[next].AtMs <= deadline) {
      const Step step = steps_[next];
      steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(next));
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
        Record("script: nothing left to do, closes the " + kind);
        *event = InputEvent{kind == "menu" ? InputKind::MenuCancelled
                                           : kind == "box" ? InputKind::BoxClosed : InputKind::HelpClosed};
        return true;
      }
      Record("script: nothing left to do");
      if (++exhausted_ > 100) {
        Record("script: the program does not end");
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

bool ScriptedSurface::AddIcon(const IconState& icon) {
  Record("surface: add icon " + Describe(icon) + (RefuseIcons ? " (refused)" : ""));
  if (RefuseIcons) return false;
  icons_.push_back(icon);
  return true;
}

bool ScriptedSurface::ModifyIcon(const IconState& icon) {
  Record("surface: modify icon " + Describe(icon));
  for (IconState& i : icons_) {
    if (i.Window == icon.Window && i.Id == icon.Id) {
      i = icon;
      return true;
    }
  }
  return false;
}

bool ScriptedSurface::DeleteIcon(HWND window, UINT id) {
  Record("surface: delete icon window=" + std::to_string(window) + " id=" + std::to_string(id));
  for (auto it = icons_.begin(); it != icons_.end(); ++it) {
    if (it->Window == window && it->Id == id) {
      icons_.erase(it);
      return true;
    }
  }
  return false;
}

void ScriptedSurface::OpenMenu(const MenuView& menu) {
  Record("surface: open menu at " + std::to_string(menu.At.x) + "," + std::to_string(menu.At.y));
  for (const MenuEntryView& e : menu.Entries) {
    if (e.Separator) {
      Record("surface:   ----");
    } else {
      Record("surface:   " + std::to_string(e.Id) + (e.Default ? " default" : "") + " [" +
             (e.Bitmap != nullptr ? e.Bitmap->Name : std::string("no bitmap")) + "] \"" + e.Text + "\"");
    }
  }
  overlays_.push_back(Overlay{"menu", ""});
}

void ScriptedSurface::CloseMenu() {
  Record("surface: close menu");
  if (!overlays_.empty()) overlays_.pop_back();
}

void ScriptedSurface::OpenBox(const BoxView& box) {
  Record("surface: open box \"" + box.Caption + "\" \"" + box.Text + "\"" + (box.ErrorIcon ? " error" : ""));
  overlays_.push_back(Overlay{"box", box.Caption});
}

void ScriptedSurface::CloseBox() {
  Record("surface: close box");
  if (!overlays_.empty()) overlays_.pop_back();
}

void ScriptedSurface::OpenHelp(const HelpView& help) {
  const std::string firstLine = help.Text.substr(0, help.Text.find('\n'));
  Record("surface: open help \"" + help.File + "\" " + (help.Found ? "found: " + firstLine : std::string("not found")));
  overlays_.push_back(Overlay{"help", help.File});
}

void ScriptedSurface::CloseHelp() {
  Record("surface: close help");
  if (!overlays_.empty()) overlays_.pop_back();
}

void ScriptedSurface::Shutdown() {
  Record("surface: shutdown");
  if (!LogPath.empty()) WriteLog(LogPath);
}

}  // namespace platform
