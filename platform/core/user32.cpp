// The platform's core: window classes and windows, the thread's message
// queue, timers, notification icons, menus and images as data, and the
// modal loops of menus, boxes and help. What the user sees and does goes
// through the surface.
#include "platform/core/user32.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/help_file.h"
#include "platform/core/instance_identity.h"
#include "platform/core/last_resort.h"
#include "platform/core/resources.h"
#include "platform/core/surface.h"
#include "platform/core/trace.h"

namespace platform {

namespace {

struct ClassRecord {
  WNDCLASSA Class;
  std::string Name;
};

struct WindowRecord {
  std::string ClassName;
  std::string Title;
  WNDPROC Procedure;
  bool Visible = false;
  int Identity = -1;  // the descriptor holding the class identity, or -1
};

struct TimerRecord {
  HWND Window;
  std::uintptr_t Id;
  UINT Elapse;
  std::uint64_t Due;
};

struct IconRecord {
  HWND Window;
  UINT Id;
  UINT CallbackMessage;
  HICON Icon;
  std::string Tip;
  bool ExportDue = false;  // its exported menu is to be built again
  HWND MenuOwner{};        // the owner of the menu it exported last
};

struct MenuItem {
  UINT Flags;
  UINT Id;
  std::string Text;
  HBITMAP Unchecked = HBITMAP{};
  HBITMAP Checked = HBITMAP{};
};

struct MenuRecord {
  std::vector<MenuItem> Items;
  std::optional<UINT> DefaultId;
};

// Everything the desktop half keeps for the run; one thread only.
struct Desktop {
  std::unique_ptr<Surface> TheSurface;
  std::map<std::string, ClassRecord> Classes;
  std::map<std::uint32_t, WindowRecord> Windows;
  std::deque<MSG> Posted;
  std::vector<TimerRecord> Timers;
  std::vector<IconRecord> Icons;
  std::map<std::uint32_t, MenuRecord> Menus;
  // Images as LoadImageA scaled them, by name and size, kept for the run:
  // the pictures never change, and the menus load the same ones on every
  // build. Handles point into them.
  std::map<std::tuple<std::string, int, int>, Picture> Scaled;
  std::map<std::uint32_t, const Picture*> Images;    // loaded with LoadImageA
  std::map<std::string, std::uint32_t> IconsByName;  // LoadIconA: shared
  std::map<std::uint32_t, const Picture*> IconPictures;
  std::deque<InputEvent> ModalEvents;  // closings of menus, boxes, help
  bool QuitPending = false;
  int QuitCode = 0;
  int ModalDepth = 0;
  // The boxes open now (caption and text) and whether the help is: a
  // request for one of them again brings the open one forward instead of
  // opening another inside it.
  std::vector<std::pair<std::string, std::string>> OpenBoxes;
  bool HelpOpen = false;
  bool MenuOpen = false;
  // The icon whose menu is being exported: TrackPopupMenu hands the entries
  // to the surface instead of showing them.
  std::optional<std::pair<HWND, UINT>> Exporting;
  bool Fatal = false;  // after an escaped error: nothing is dispatched
  // A close request came while no window could take it (before the first
  // window exists, or after an escaped error): the open modal loops end, and
  // so does the program.
  bool EndRequested = false;
  std::uint32_t NextHandle = 0x100;
};

Desktop& State() {
  static Desktop desktop;
  return desktop;
}

std::uint32_t NewHandle() { return State().NextHandle++; }

WindowRecord* FindWindowRecord(HWND window) {
  auto it = State().Windows.find(window);
  return it == State().Windows.end() ? nullptr : &it->second;
}

std::uint64_t Ticks() {
  Surface* s = CurrentSurface();
  return s != nullptr ? s->TickCount() : 0;
}

// Turns the surface's input into messages, or keeps it for a modal loop.
void HandleInput(const InputEvent& event) {
  Desktop& d = State();
  switch (event.Kind) {
    case InputKind::IconMouse:
      for (const IconRecord& icon : d.Icons) {
        if (icon.Window == event.Window && icon.Id == event.IconId && icon.CallbackMessage != 0)
          PostMessageA(icon.Window, icon.CallbackMessage, icon.Id, static_cast<LPARAM>(event.MouseMessage));
      }
      break;
    case InputKind::CloseRequested:
      // The windows close themselves; with none to do so (the box of the
      // start-up, or of an escaped error), the request ends the program.
      if (d.Windows.empty() || d.Fatal) {
        d.EndRequested = true;
        break;
      }
      for (const auto& [handle, window] : d.Windows) PostMessageA(HWND{handle}, WM_CLOSE, 0, 0);
      break;
    case InputKind::ExportedChosen:
      // As from a menu shown here: the owner gets the entry's id.
      for (const IconRecord& icon : d.Icons) {
        if (icon.Window == event.Window && icon.Id == event.IconId && icon.MenuOwner != HWND{})
          PostMessageA(icon.MenuOwner, WM_COMMAND, event.MenuId, 0);
      }
      break;
    case InputKind::ExportWanted:
      for (IconRecord& icon : d.Icons)
        if (icon.Window == event.Window && icon.Id == event.IconId) icon.ExportDue = true;
      break;
    case InputKind::MenuChosen:
    case InputKind::MenuCancelled:
    case InputKind::BoxClosed:
    case InputKind::HelpClosed:
      if (d.ModalDepth > 0) d.ModalEvents.push_back(event);
      break;
  }
}

enum class Next { Message, Quit, ModalEvent, Failed, Ended };

// Builds the exported menu of every icon that is due: a right-button press
// reported straight to the icon's window, as the tray callback, while
// Exporting names the icon. The window may add or delete icons meanwhile, so
// each one is looked up again.
void ExportDueMenus() {
  Desktop& d = State();
  Surface* surface = d.TheSurface.get();
  std::vector<std::pair<HWND, UINT>> due;
  for (IconRecord& icon : d.Icons) {
    if (!icon.ExportDue) continue;
    icon.ExportDue = false;
    if (surface != nullptr && !d.Fatal && icon.CallbackMessage != 0 && surface->MenuExported(icon.Window, icon.Id))
      due.emplace_back(icon.Window, icon.Id);
  }
  for (const auto& [window, id] : due) {
    auto icon = std::find_if(d.Icons.begin(), d.Icons.end(),
                             [&](const IconRecord& i) { return i.Window == window && i.Id == id; });
    WindowRecord* w = FindWindowRecord(window);
    if (icon == d.Icons.end() || w == nullptr || d.Fatal) continue;
    const CallRecord exported("ExportMenu", {Param("icon", id), Param("window", window)});
    const UINT callback = icon->CallbackMessage;
    d.Exporting = std::make_pair(window, id);
    w->Procedure(window, callback, id, static_cast<LPARAM>(WM_RBUTTONDOWN));
    d.Exporting.reset();
  }
}

// The next message of the thread: a posted one, else a due timer's tick, else
// whatever the surface's input brings, waiting as long as no timer is due.
Next NextMessage(MSG* message, bool modal) {
  Desktop& d = State();
  for (;;) {
    if (d.EndRequested) return Next::Ended;
    if (modal && !d.ModalEvents.empty()) return Next::ModalEvent;
    if (!d.Posted.empty()) {
      *message = d.Posted.front();
      d.Posted.pop_front();
      return Next::Message;
    }
    if (d.QuitPending) {
      d.QuitPending = false;
      *message = MSG{HWND{}, WM_QUIT, static_cast<WPARAM>(d.QuitCode), 0, 0, POINT{0, 0}};
      return Next::Quit;
    }
    if (std::any_of(d.Icons.begin(), d.Icons.end(), [](const IconRecord& i) { return i.ExportDue; })) {
      ExportDueMenus();
      continue;
    }
    Surface* surface = d.TheSurface.get();
    if (surface == nullptr) return Next::Failed;
    const std::uint64_t now = surface->TickCount();
    TimerRecord* due = nullptr;
    for (TimerRecord& t : d.Timers)
      if (due == nullptr || t.Due < due->Due) due = &t;
    if (due != nullptr && due->Due <= now) {
      // On every tick, a window whose class identity could not be taken (or
      // whose lock file was removed) takes it as soon as it can.
      for (auto& entry : d.Windows)
        entry.second.Identity = KeepClassIdentity(entry.second.ClassName, entry.second.Identity);
      *message = MSG{due->Window, WM_TIMER, due->Id, 0, static_cast<DWORD>(now), POINT{0, 0}};
      due->Due = now + due->Elapse;
      return Next::Message;
    }
    const std::uint64_t timeout = due != nullptr ? due->Due - now : Surface::NoTimeout;
    InputEvent event{};
    if (surface->WaitForInput(timeout, &event)) HandleInput(event);
  }
}

// Runs the thread's messages until the surface reports the closing of the
// modal operation just opened. False when the quit message came first (it
// is posted again for the loop outside) or the program is to end.
bool RunModal(InputEvent* result) {
  Desktop& d = State();
  ++d.ModalDepth;
  bool closed = false;
  for (;;) {
    MSG message{};
    const Next next = NextMessage(&message, true);
    if (next == Next::ModalEvent) {
      *result = d.ModalEvents.front();
      d.ModalEvents.pop_front();
      closed = true;
      break;
    }
    if (next == Next::Quit) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    if (next == Next::Failed || next == Next::Ended) break;
    DispatchMessageA(&message);
  }
  --d.ModalDepth;
  return closed;
}

const Picture* PictureOfIcon(HICON icon) {
  auto it = State().IconPictures.find(icon);
  return it == State().IconPictures.end() ? nullptr : it->second;
}

const Picture* PictureOfBitmap(HBITMAP bitmap) {
  auto it = State().Images.find(bitmap);
  return it == State().Images.end() ? nullptr : it->second;
}

std::string TipText(const NOTIFYICONDATAA& data) {
  return std::string(data.szTip, strnlen(data.szTip, sizeof data.szTip));
}

}  // namespace

void EnterFatalErrorState() {
  Desktop& d = State();
  d.Fatal = true;
  d.Timers.clear();
  d.Posted.clear();
  d.QuitPending = false;
}

void SetSurface(std::unique_ptr<Surface> surface) { State().TheSurface = std::move(surface); }

Surface* CurrentSurface() { return State().TheSurface.get(); }

HINSTANCE GetModuleHandleA(LPCSTR) { return HINSTANCE{1}; }

WORD RegisterClassA(const WNDCLASSA* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr) return 0;
  const CallRecord call(
      "RegisterClassA",
      {Param("className", windowClass->lpszClassName), Param("style", windowClass->style, ArgForm::Named),
       Param("extra", windowClass->cbClsExtra, ArgForm::Named),
       Param("windowExtra", windowClass->cbWndExtra, ArgForm::AfterSlash),
       Param("icon", windowClass->hIcon, ArgForm::Named), Param("cursor", windowClass->hCursor, ArgForm::Named),
       Param("background", windowClass->hbrBackground, ArgForm::Named),
       Param("menu", windowClass->lpszMenuName, ArgForm::Named)});
  Desktop& d = State();
  const std::string name = windowClass->lpszClassName;
  if (d.Classes.count(name) != 0) return call.Returns(0);
  d.Classes[name] = ClassRecord{*windowClass, name};
  d.Classes[name].Class.lpszClassName = d.Classes[name].Name.c_str();
  return call.Returns(static_cast<WORD>(0xC000 + d.Classes.size()));
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  const CallRecord call("FindWindowA", {Param("className", className), Param("windowName", windowName)});
  if (className == nullptr) return call.Returns(HWND{});
  for (const auto& [handle, window] : State().Windows) {
    if (window.ClassName == className && (windowName == nullptr || window.Title == windowName))
      return call.Returns(HWND{handle});
  }
  // A running copy of this user's shows its window through the identity.
  if (ClassIdentityHeld(className)) return call.Returns(HWND{0xFFFF0001u});
  return call.Returns(HWND{});
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  const CallRecord call("CreateWindowExA", {Param("exStyle", exStyle), Param("className", className),
                                            Param("windowName", windowName), Param("style", style), Param("x", x),
                                            Param("y", y), Param("width", width), Param("height", height),
                                            Param("parent", parent), Param("menu", menu), Param("instance", instance),
                                            Param("param", param == nullptr ? nullptr : "data", ArgForm::Word)});
  Desktop& d = State();
  if (className == nullptr) return call.Returns(HWND{});
  auto cls = d.Classes.find(className);
  if (cls == d.Classes.end() || cls->second.Class.lpfnWndProc == nullptr) return call.Returns(HWND{});
  const HWND window{NewHandle()};
  WindowRecord record;
  record.ClassName = className;
  record.Title = windowName != nullptr ? windowName : "";
  record.Procedure = cls->second.Class.lpfnWndProc;
  record.Identity = ClaimClassIdentity(className);
  d.Windows[window] = record;
  if (record.Procedure(window, WM_CREATE, 0, 0) == -1) {
    DestroyWindow(window);
    return call.Returns(HWND{});
  }
  return call.Returns(window);
}

BOOL ShowWindow(HWND window, int command) {
  const CallRecord call("ShowWindow", {Param("window", window), Param("command", command)});
  WindowRecord* w = FindWindowRecord(window);
  if (w == nullptr) return call.Returns(FALSE);
  const BOOL wasVisible = w->Visible ? TRUE : FALSE;
  w->Visible = command != SW_HIDE;
  return call.Returns(wasVisible);
}

BOOL DestroyWindow(HWND window) {
  const CallRecord call("DestroyWindow", {Param("window", window)});
  Desktop& d = State();
  WindowRecord* w = FindWindowRecord(window);
  if (w == nullptr) return call.Returns(FALSE);
  const WNDPROC procedure = w->Procedure;
  procedure(window, WM_DESTROY, 0, 0);
  w = FindWindowRecord(window);
  if (w == nullptr) return call.Returns(TRUE);
  ReleaseClassIdentity(w->ClassName, w->Identity);
  d.Windows.erase(window);
  d.Timers.erase(
      std::remove_if(d.Timers.begin(), d.Timers.end(), [&](const TimerRecord& t) { return t.Window == window; }),
      d.Timers.end());
  return call.Returns(TRUE);
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM) {
  if (message == WM_CLOSE) DestroyWindow(window);
  return 0;
}

BOOL GetMessageA(MSG* message, HWND, UINT, UINT) {
  if (message == nullptr) return -1;
  for (;;) {
    switch (NextMessage(message, false)) {
      case Next::Message: return TRUE;
      case Next::Quit: return FALSE;
      case Next::Ended: *message = MSG{HWND{}, WM_QUIT, 0, 0, 0, POINT{0, 0}}; return FALSE;
      case Next::Failed: return -1;
      case Next::ModalEvent: State().ModalEvents.clear(); break;
    }
  }
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr || State().Fatal) return 0;
  WindowRecord* w = FindWindowRecord(message->hwnd);
  if (w == nullptr) return 0;
  const LRESULT result = w->Procedure(message->hwnd, message->message, message->wParam, message->lParam);
  return result;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const CallRecord call("PostMessageA", {Param("window", window), Param("message", message), Param("wParam", wParam),
                                         Param("lParam", lParam)});
  if (window != HWND{} && FindWindowRecord(window) == nullptr) return call.Returns(FALSE);
  State().Posted.push_back(MSG{window, message, wParam, lParam, static_cast<DWORD>(Ticks()), POINT{0, 0}});
  return call.Returns(TRUE);
}

void PostQuitMessage(int exitCode) {
  const CallRecord call("PostQuitMessage", {Param("exitCode", exitCode)});
  State().QuitPending = true;
  State().QuitCode = exitCode;
}

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, void* timerProc) {
  const CallRecord call("SetTimer", {Param("window", window), Param("id", id), Param("elapse", elapse),
                                     Param("timerProc", timerProc == nullptr ? nullptr : "procedure", ArgForm::Word)});
  if (FindWindowRecord(window) == nullptr || timerProc != nullptr) return call.Returns(0);
  Desktop& d = State();
  const UINT period = std::max<UINT>(elapse, 10);
  for (TimerRecord& t : d.Timers) {
    if (t.Window == window && t.Id == id) {
      t.Elapse = period;
      t.Due = Ticks() + period;
      return call.Returns(id);
    }
  }
  d.Timers.push_back(TimerRecord{window, id, period, Ticks() + period});
  return call.Returns(id);
}

BOOL KillTimer(HWND window, std::uintptr_t id) {
  const CallRecord call("KillTimer", {Param("window", window), Param("id", id)});
  Desktop& d = State();
  const auto before = d.Timers.size();
  d.Timers.erase(std::remove_if(d.Timers.begin(), d.Timers.end(),
                                [&](const TimerRecord& t) { return t.Window == window && t.Id == id; }),
                 d.Timers.end());
  return call.Returns(d.Timers.size() != before ? TRUE : FALSE);
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
  if (data == nullptr) return FALSE;
  const char* const action = message == NIM_ADD      ? "NIM_ADD"
                             : message == NIM_MODIFY ? "NIM_MODIFY"
                             : message == NIM_DELETE ? "NIM_DELETE"
                                                     : "?";
  const CallRecord call(
      "Shell_NotifyIconA",
      {Param("action", action, ArgForm::Word), Param("size", data->cbSize, ArgForm::Named),
       Param("window", data->hWnd, ArgForm::Named), Param("id", data->uID, ArgForm::Named),
       Param("flags", data->uFlags, ArgForm::Named), Param("callback", data->uCallbackMessage, ArgForm::Named),
       Param("icon", data->hIcon, ArgForm::Named), Param("tip", TipText(*data), ArgForm::Named)});
  Desktop& d = State();
  Surface* surface = d.TheSurface.get();
  if (surface == nullptr || data->cbSize < sizeof(NOTIFYICONDATAA)) return call.Returns(FALSE);
  auto it = std::find_if(d.Icons.begin(), d.Icons.end(),
                         [&](const IconRecord& i) { return i.Window == data->hWnd && i.Id == data->uID; });
  auto apply = [&](IconRecord& icon) {
    if (data->uFlags & NIF_MESSAGE) icon.CallbackMessage = data->uCallbackMessage;
    if (data->uFlags & NIF_ICON) icon.Icon = data->hIcon;
    if (data->uFlags & NIF_TIP) icon.Tip = TipText(*data);
  };
  auto view = [&](const IconRecord& icon) {
    return IconState{icon.Window, icon.Id, PictureOfIcon(icon.Icon), icon.Tip};
  };
  switch (message) {
    case NIM_ADD: {
      if (it != d.Icons.end() || FindWindowRecord(data->hWnd) == nullptr) return call.Returns(FALSE);
      IconRecord icon{data->hWnd, data->uID, 0, HICON{}, std::string()};
      apply(icon);
      if (!surface->AddIcon(view(icon))) return call.Returns(FALSE);
      icon.ExportDue = true;  // its menu is there for the area from the start
      d.Icons.push_back(icon);
      return call.Returns(TRUE);
    }
    case NIM_MODIFY:
      if (it == d.Icons.end()) return call.Returns(FALSE);
      apply(*it);
      return call.Returns(surface->ModifyIcon(view(*it)) ? TRUE : FALSE);
    case NIM_DELETE:
      if (it == d.Icons.end()) return call.Returns(FALSE);
      d.Icons.erase(it);
      return call.Returns(surface->DeleteIcon(data->hWnd, data->uID) ? TRUE : FALSE);
    default: return call.Returns(FALSE);
  }
}

HICON LoadIconA(HINSTANCE, LPCSTR name) {
  const CallRecord call("LoadIconA", {Param("name", name)});
  if (name == nullptr) return call.Returns(HICON{});
  Desktop& d = State();
  auto it = d.IconsByName.find(name);
  if (it != d.IconsByName.end()) return call.Returns(HICON{it->second});
  const Picture* picture = FindPicture(name);
  if (picture == nullptr) return call.Returns(HICON{});
  const std::uint32_t handle = NewHandle();
  d.IconsByName[name] = handle;
  d.IconPictures[handle] = picture;
  return call.Returns(HICON{handle});
}

HANDLE LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height, UINT load) {
  const CallRecord call("LoadImageA", {Param("name", name), Param("type", type), Param("width", width),
                                       Param("height", height), Param("load", load)});
  if (name == nullptr || (type != IMAGE_BITMAP && type != IMAGE_ICON)) return call.Returns(0);
  const Picture* picture = FindPicture(name);
  if (picture == nullptr) return call.Returns(0);
  Desktop& d = State();
  const std::uint32_t handle = NewHandle();
  const bool resize = width > 0 && height > 0 && (width != picture->Width || height != picture->Height);
  if (resize) {
    auto [kept, added] = d.Scaled.try_emplace(std::make_tuple(std::string(name), width, height));
    if (added) kept->second = ScalePicture(*picture, width, height);
    picture = &kept->second;
  }
  d.Images[handle] = picture;
  if (type == IMAGE_ICON) d.IconPictures[handle] = picture;
  return call.Returns(handle);
}

BOOL DeleteObject(HANDLE object) {
  Desktop& d = State();
  d.IconPictures.erase(object);
  return d.Images.erase(object) != 0 ? TRUE : FALSE;
}

HMENU CreatePopupMenu() {
  const HMENU menu{NewHandle()};
  const CallRecord call("CreatePopupMenu", {}, Value(menu));
  State().Menus[menu] = MenuRecord{};
  return call.Returns(menu);
}

BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, LPCSTR text) {
  const CallRecord call("AppendMenuA", {Param("menu", menu), Param("flags", flags), Param("id", id),
                                        Param("text", (flags & MF_SEPARATOR) ? nullptr : text)});
  auto it = State().Menus.find(menu);
  if (it == State().Menus.end()) return call.Returns(FALSE);
  MenuItem item{flags, static_cast<UINT>(id), std::string()};
  if (!(flags & MF_SEPARATOR) && text != nullptr) item.Text = text;
  it->second.Items.push_back(item);
  return call.Returns(TRUE);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  const CallRecord call("SetMenuDefaultItem",
                        {Param("menu", menu), Param("item", item), Param("byPosition", byPosition)});
  auto it = State().Menus.find(menu);
  if (it == State().Menus.end()) return call.Returns(FALSE);
  if (byPosition) {
    if (item >= it->second.Items.size()) return call.Returns(FALSE);
    it->second.DefaultId = it->second.Items[item].Id;
  } else {
    it->second.DefaultId = item;
  }
  return call.Returns(TRUE);
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  const CallRecord call("SetMenuItemBitmaps", {Param("menu", menu), Param("position", position), Param("flags", flags),
                                               Param("unchecked", unchecked), Param("checked", checked)});
  auto it = State().Menus.find(menu);
  if (it == State().Menus.end()) return call.Returns(FALSE);
  for (MenuItem& item : it->second.Items) {
    if (!(item.Flags & MF_SEPARATOR) && item.Id == position) {
      item.Unchecked = unchecked;
      item.Checked = checked;
      return call.Returns(TRUE);
    }
  }
  return call.Returns(FALSE);
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  const CallRecord call("TrackPopupMenu", {Param("menu", menu), Param("flags", flags), Param("x", x), Param("y", y),
                                           Param("owner", owner)});
  Desktop& d = State();
  auto it = d.Menus.find(menu);
  if (it == d.Menus.end() || d.TheSurface == nullptr || (d.MenuOpen && !d.Exporting)) return call.Returns(FALSE);
  MenuView view{{}, POINT{x, y}};
  for (const MenuItem& item : it->second.Items) {
    const bool separator = (item.Flags & MF_SEPARATOR) != 0;
    view.Entries.push_back(MenuEntryView{separator, item.Id, item.Text, PictureOfBitmap(item.Unchecked),
                                         !separator && it->second.DefaultId == item.Id});
  }
  if (d.Exporting) {
    // Built for an exported menu: the area shows it; nothing to wait for.
    const auto [window, id] = *d.Exporting;
    d.TheSurface->ExportMenu(window, id, view);
    for (IconRecord& icon : d.Icons)
      if (icon.Window == window && icon.Id == id) icon.MenuOwner = owner;
    return call.Returns(FALSE);
  }
  d.MenuOpen = true;
  d.TheSurface->OpenMenu(view);
  InputEvent result{};
  const bool closed = RunModal(&result);
  d.TheSurface->CloseMenu();
  d.MenuOpen = false;
  if (!closed || result.Kind != InputKind::MenuChosen) return call.Returns(FALSE);
  if (flags & TPM_RETURNCMD) return call.Returns(static_cast<BOOL>(result.MenuId));
  PostMessageA(owner, WM_COMMAND, result.MenuId, 0);
  return call.Returns(TRUE);
}

BOOL DestroyMenu(HMENU menu) {
  const CallRecord call("DestroyMenu", {Param("menu", menu)});
  return call.Returns(State().Menus.erase(menu) != 0 ? TRUE : FALSE);
}

BOOL GetCursorPos(POINT* point) {
  const CallRecord call("GetCursorPos", {});
  if (point == nullptr || State().TheSurface == nullptr) return call.Returns(FALSE);
  *point = State().Exporting ? POINT{0, 0} : State().TheSurface->CursorPos();
  return call.Returns(TRUE);
}

BOOL DrawMenuBar(HWND window) {
  const CallRecord call("DrawMenuBar", {Param("window", window)});
  if (FindWindowRecord(window) == nullptr) return call.Returns(FALSE);
  for (IconRecord& icon : State().Icons)
    if (icon.Window == window) icon.ExportDue = true;
  return call.Returns(TRUE);
}

BOOL SetForegroundWindow(HWND window) {
  const CallRecord call("SetForegroundWindow", {Param("window", window)});
  return call.Returns(FindWindowRecord(window) != nullptr ? TRUE : FALSE);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  const CallRecord call("MessageBoxA",
                        {Param("owner", owner), Param("text", text), Param("caption", caption), Param("type", type)});
  Surface* surface = State().TheSurface.get();
  if (surface == nullptr) return call.Returns(0);
  Desktop& d = State();
  std::pair<std::string, std::string> shown{caption != nullptr ? caption : "", text != nullptr ? text : ""};
  if (std::find(d.OpenBoxes.begin(), d.OpenBoxes.end(), shown) != d.OpenBoxes.end()) {
    surface->RaiseOverlay(true);
    return call.Returns(IDOK);
  }
  surface->OpenBox(BoxView{shown.first, shown.second, (type & MB_ICONERROR) != 0});
  d.OpenBoxes.push_back(shown);
  InputEvent result{};
  RunModal(&result);
  d.OpenBoxes.pop_back();
  surface->CloseBox();
  // Closed by a close request with no window to take it: before the first
  // window the program ends here, as after any ordinary close; after an
  // escaped error the caller goes on to end it with its failure status.
  if (State().EndRequested && !State().Fatal) ExitProcess(0);
  return call.Returns(IDOK);
}

BOOL WinHelpA(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data) {
  const CallRecord call(
      "WinHelpA", {Param("owner", owner), Param("helpFile", helpFile), Param("command", command), Param("data", data)});
  Surface* surface = State().TheSurface.get();
  if (surface == nullptr || helpFile == nullptr) return call.Returns(FALSE);
  const HelpView view = FindHelp(helpFile);
  Desktop& d = State();
  if (d.HelpOpen) {
    surface->RaiseOverlay(false);
    return call.Returns(view.Found ? TRUE : FALSE);
  }
  surface->OpenHelp(view);
  d.HelpOpen = true;
  InputEvent result{};
  RunModal(&result);
  d.HelpOpen = false;
  surface->CloseHelp();
  return call.Returns(view.Found ? TRUE : FALSE);
}

void ExitProcess(UINT exitCode) {
  const CallRecord call("ExitProcess", {Param("exitCode", exitCode)});
  if (Surface* surface = CurrentSurface()) surface->Shutdown();
  std::fflush(nullptr);
  std::exit(static_cast<int>(exitCode));
}

}  // namespace platform
