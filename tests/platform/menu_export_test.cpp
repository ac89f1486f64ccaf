// The core's exported menus: a surface whose notification area draws the
// icon's menu itself gets the menu the window builds on a right press, built
// when the icon is added, when the window says its menus changed
// (DrawMenuBar) and when the surface asks, with no modal loop and without
// asking the surface where the pointer is; a choice among its entries
// reaches the owner as WM_COMMAND.
// A small window of the test's own stands in for the program, on a surface
// with a virtual clock and scripted input.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/surface.h"
#include "platform/core/user32.h"

namespace platform {
namespace {

// What the window saw and the surface was asked, with the virtual time.
struct Seen {
  std::vector<std::pair<std::uint64_t, std::string>> Exports;  // time, first entry's text
  std::vector<MenuView> ExportedViews;
  std::vector<UINT> Commands;
  std::vector<BOOL> TrackResults;
  int MenusOpened = 0;
  int CursorAsked = 0;
  int Presses = 0;
  int Ticks = 0;
};
Seen* TheSeen = nullptr;

class ExportingSurface final : public Surface {
 public:
  ExportingSurface(bool exported, Seen& record) : exported_(exported), record_(record) {}

  // At the virtual time `at`, the input `event` (Window filled in later).
  void At(std::uint64_t at, InputEvent event) { script_.emplace_back(at, event); }
  HWND Window{};

  std::uint64_t TickCount() override { return now_; }
  bool WaitForInput(std::uint64_t timeoutMs, InputEvent* event) override {
    if (!script_.empty() && (timeoutMs == NoTimeout || script_.front().first <= now_ + timeoutMs)) {
      now_ = std::max(now_, script_.front().first);
      *event = script_.front().second;
      if (event->Window == HWND{}) event->Window = Window;
      script_.pop_front();
      return true;
    }
    if (timeoutMs == NoTimeout || now_ > 20000) {  // nothing left: the session ends the program
      *event = InputEvent{InputKind::CloseRequested};
      return true;
    }
    now_ += timeoutMs;
    return false;
  }
  bool AddIcon(const IconState&) override { return true; }
  bool ModifyIcon(const IconState&) override { return true; }
  bool DeleteIcon(HWND, UINT) override { return true; }
  void OpenMenu(const MenuView&) override { ++record_.MenusOpened; }
  void CloseMenu() override {}
  void OpenBox(const BoxView&) override {}
  void CloseBox() override {}
  void OpenHelp(const HelpView&) override {}
  void CloseHelp() override {}
  POINT CursorPos() override {
    ++record_.CursorAsked;
    return POINT{5, 6};
  }
  bool MenuExported(HWND, UINT id) override { return exported_ && id == 1; }
  void ExportMenu(HWND, UINT id, const MenuView& menu) override {
    EXPECT_EQ(id, 1u);
    record_.Exports.emplace_back(now_, menu.Entries.empty() ? std::string() : menu.Entries[0].Text);
    record_.ExportedViews.push_back(menu);
  }

 private:
  bool exported_;
  Seen& record_;
  std::uint64_t now_ = 0;
  std::deque<std::pair<std::uint64_t, InputEvent>> script_;
};

constexpr UINT Callback = WM_USER + 7;
constexpr UINT QuitId = 40;

LRESULT TestWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Seen& r = *TheSeen;
  NOTIFYICONDATAA icon{};
  icon.cbSize = sizeof icon;
  icon.hWnd = window;
  icon.uID = 1;
  switch (message) {
    case WM_CREATE:
      icon.uFlags = NIF_MESSAGE;
      icon.uCallbackMessage = Callback;
      Shell_NotifyIconA(NIM_ADD, &icon);
      SetTimer(window, 1, 1000, nullptr);
      return 0;
    case WM_TIMER:
      // The menu's text changes on every tick; the window says so on every
      // second one only, so the others must leave the exported menu alone.
      ++r.Ticks;
      if (r.Ticks % 2 == 0) DrawMenuBar(window);
      return 0;
    case Callback: {
      if (static_cast<UINT>(lParam) != WM_RBUTTONDOWN) return 0;
      ++r.Presses;
      POINT at{};
      GetCursorPos(&at);
      HMENU menu = CreatePopupMenu();
      const std::string text = "tick " + std::to_string(r.Ticks);
      AppendMenuA(menu, MF_STRING, 1, text.c_str());
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
      AppendMenuA(menu, MF_STRING, QuitId, "Quit");
      SetMenuDefaultItem(menu, 1, FALSE);
      r.TrackResults.push_back(TrackPopupMenu(menu, 0, at.x, at.y, 0, window, nullptr));
      DestroyMenu(menu);
      return 0;
    }
    case WM_COMMAND:
      r.Commands.push_back(static_cast<UINT>(wParam));
      if (wParam == QuitId) PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_DESTROY:
      Shell_NotifyIconA(NIM_DELETE, &icon);
      PostQuitMessage(0);
      return 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Runs the window's life on the surface, whose script `scripted` fills once
// the window exists.
Seen RunWindow(bool exported, const char* className, void (*scripted)(ExportingSurface&)) {
  char folder[] = "/tmp/selvara-export-test-XXXXXX";
  EXPECT_NE(mkdtemp(folder), nullptr);
  setenv("XDG_RUNTIME_DIR", folder, 1);
  Seen record;
  TheSeen = &record;
  auto owned = std::make_unique<ExportingSurface>(exported, record);
  ExportingSurface* surface = owned.get();
  SetSurface(std::move(owned));
  WNDCLASSA cls{};
  cls.lpfnWndProc = TestWindow;
  cls.lpszClassName = className;
  EXPECT_NE(RegisterClassA(&cls), 0);
  surface->Window = CreateWindowExA(0, className, className, 0, 0, 0, 0, 0, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
  EXPECT_NE(surface->Window, HWND{});
  scripted(*surface);
  MSG message{};
  while (GetMessageA(&message, HWND{}, 0, 0) > 0) DispatchMessageA(&message);
  SetSurface(nullptr);
  TheSeen = nullptr;
  rmdir((std::string(folder) + "/selvara").c_str());
  rmdir(folder);
  return record;
}

TEST(MenuExport, BuiltAtTheStartWhenTheWindowSaysAndOnRequestWithoutAModalLoop) {
  const Seen r = RunWindow(true, "Export test 1", [](ExportingSurface& s) {
    s.At(2500, InputEvent{InputKind::ExportWanted, HWND{}, 1});
    s.At(3200, InputEvent{InputKind::ExportedChosen, HWND{}, 1, 0, 1});
    s.At(3300, InputEvent{InputKind::ExportedChosen, HWND{}, 1, 0, QuitId});
  });
  // At the start (the entries before the first tick), after the tick at 2 s
  // (DrawMenuBar), and at 2.5 s as asked; not after the ticks at 1 and 3 s.
  const std::vector<std::pair<std::uint64_t, std::string>> want = {{0, "tick 0"}, {2000, "tick 2"}, {2500, "tick 2"}};
  EXPECT_EQ(r.Exports, want);
  ASSERT_FALSE(r.ExportedViews.empty());
  const MenuView& view = r.ExportedViews.front();
  ASSERT_EQ(view.Entries.size(), 3u);
  EXPECT_TRUE(view.Entries[0].Default);
  EXPECT_EQ(view.Entries[0].Id, 1u);
  EXPECT_TRUE(view.Entries[1].Separator);
  EXPECT_EQ(view.Entries[2].Id, QuitId);
  EXPECT_EQ(view.Entries[2].Text, "Quit");
  // Every build returned at once, none showed a menu of its own or asked
  // where the pointer is.
  EXPECT_EQ(r.MenusOpened, 0);
  EXPECT_EQ(r.CursorAsked, 0);
  EXPECT_EQ(r.TrackResults, std::vector<BOOL>(r.Exports.size(), FALSE));
  // The choices reached the window as WM_COMMAND, the last one ended it.
  EXPECT_EQ(r.Commands, (std::vector<UINT>{1, QuitId}));
}

TEST(MenuExport, ARightPressStillOpensTheMenuAndTicksGoOnExportingMeanwhile) {
  const Seen r = RunWindow(true, "Export test 2", [](ExportingSurface& s) {
    s.At(1500, InputEvent{InputKind::IconMouse, HWND{}, 1, WM_RBUTTONDOWN});
    s.At(2600, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, QuitId});
  });
  EXPECT_EQ(r.MenusOpened, 1);
  EXPECT_EQ(r.CursorAsked, 1);  // for the real press only
  // The tick at 2 s came while the menu was open and was exported all the
  // same.
  const std::vector<std::pair<std::uint64_t, std::string>> want = {{0, "tick 0"}, {2000, "tick 2"}};
  EXPECT_EQ(r.Exports, want);
  EXPECT_EQ(r.Commands, std::vector<UINT>{QuitId});
  // The popped-up menu answered TRUE (an entry chosen); the exports FALSE.
  EXPECT_EQ(r.TrackResults, (std::vector<BOOL>{FALSE, FALSE, TRUE}));
}

TEST(MenuExport, NothingIsBuiltWhereTheSurfaceExportsNoMenu) {
  const Seen r = RunWindow(false, "Export test 3", [](ExportingSurface& s) {
    s.At(2500, InputEvent{InputKind::ExportWanted, HWND{}, 1});
    s.At(2600, InputEvent{InputKind::ExportedChosen, HWND{}, 1, 0, QuitId});
    s.At(3100, InputEvent{InputKind::IconMouse, HWND{}, 1, WM_RBUTTONDOWN});
    s.At(3200, InputEvent{InputKind::MenuChosen, HWND{}, 0, 0, QuitId});
  });
  EXPECT_TRUE(r.Exports.empty());
  EXPECT_EQ(r.Presses, 1);  // the real one only
  EXPECT_EQ(r.MenusOpened, 1);
  // A choice from a menu never exported has no owner to reach.
  EXPECT_EQ(r.Commands, std::vector<UINT>{QuitId});
  EXPECT_GE(r.Ticks, 3);
}

}  // namespace
}  // namespace platform
