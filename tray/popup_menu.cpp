// The popup menu of the tray icon and its three commands.
#include <vector>

#include "report/cycle/location.h"
#include "report/cycle/update_status.h"
#include "tray/tray.h"

namespace selvara {

using namespace platform;

namespace {

// The bitmap of each entry with an id, in the order they are given.
struct EntryBitmap {
  UINT FirstId, LastId;
  const char* Name;
};
constexpr EntryBitmap EntryBitmaps[] = {
    {1, 10, "MOON"}, {11, 13, "SUN"}, {HelpCommand, HelpCommand, "QM"},
    {AboutCommand, AboutCommand, "DIALOG"}, {ExitCommand, ExitCommand, "EXIT"},
};

void AppendStatusEntries(HMENU menu, int first, int last) {
  for (int index = first; index <= last; ++index)
    AppendMenuA(menu, MF_STRING, static_cast<UINT>(index + 1), StatusLines[index].c_str());
}

void AppendSeparator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }

}  // namespace

void ShowPopupMenu(HWND window) {
  POINT point{};
  GetCursorPos(&point);
  HMENU menu = CreatePopupMenu();
  AppendStatusEntries(menu, 0, 1);
  AppendSeparator(menu);
  AppendStatusEntries(menu, 2, 6);
  AppendSeparator(menu);
  AppendStatusEntries(menu, 7, 9);
  AppendSeparator(menu);
  AppendStatusEntries(menu, 10, 12);
  AppendSeparator(menu);
  AppendMenuA(menu, MF_STRING, HelpCommand, "Help");
  AppendMenuA(menu, MF_STRING, AboutCommand, "About...");
  AppendSeparator(menu);
  AppendMenuA(menu, MF_STRING, ExitCommand, "Exit");
  SetMenuDefaultItem(menu, 1, FALSE);

  // Loaded on each opening, twice per entry (unchecked and checked), and
  // released once the menu is gone: the menu does not own them.
  std::vector<HANDLE> bitmaps;
  for (const EntryBitmap& e : EntryBitmaps) {
    for (UINT id = e.FirstId; id <= e.LastId; ++id) {
      const HANDLE unchecked = LoadImageA(GetModuleHandleA(nullptr), e.Name, IMAGE_BITMAP, 12, 12, LR_DEFAULTCOLOR);
      const HANDLE checked = LoadImageA(GetModuleHandleA(nullptr), e.Name, IMAGE_BITMAP, 12, 12, LR_DEFAULTCOLOR);
      SetMenuItemBitmaps(menu, id, MF_BYCOMMAND, HBITMAP{unchecked}, HBITMAP{checked});
      bitmaps.push_back(unchecked);
      bitmaps.push_back(checked);
    }
  }

  SetForegroundWindow(window);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, window, nullptr);
  DestroyMenu(menu);
  for (HANDLE bitmap : bitmaps) DeleteObject(bitmap);
}

void HandleMenuCommand(HWND window, WORD id) {
  switch (id) {
    case HelpCommand:
      WinHelpA(HWND{}, "Selvara.hlp", HELP_CONTENTS, 0);
      break;
    case AboutCommand: {
      const std::string text = AboutNotice + "\n\n" + "Location: " + Location.Name + TimeZoneText;
      MessageBoxA(window, text.c_str(), "About Selvara 2004", MB_OK);
      break;
    }
    case ExitCommand:
      PostMessageA(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;  // the status entries are there to be read
  }
}

}  // namespace selvara
