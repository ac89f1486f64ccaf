// The popup menu of the tray icon and its three commands.
#include <iterator>
#include <vector>

#include "report/core/status_lines.h"
#include "report/cycle/location.h"
#include "report/cycle/update_status.h"
#include "tray/tray.h"

namespace selvara {

using namespace platform;

namespace {

void AppendSeparator(HMENU menu) { AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); }

// The picture beside a status entry.
const char* BodyBitmap(StatusBody body) { return body == StatusBody::Sun ? "SUN" : "MOON"; }

// The picture beside each command, in the order they are given.
struct CommandBitmap {
  UINT Id;
  const char* Name;
};
constexpr CommandBitmap CommandBitmaps[] = {{HelpCommand, "QM"}, {AboutCommand, "DIALOG"}, {ExitCommand, "EXIT"}};

// The status entries in the order of their lines, a separator after each
// group.
void AppendStatusEntries(HMENU menu) {
  for (std::size_t i = 0; i < std::size(StatusLineTable); ++i) {
    const StatusLineEntry& line = StatusLineTable[i];
    AppendMenuA(menu, MF_STRING, line.MenuId, StatusLines[line.Index].c_str());
    if (i + 1 == std::size(StatusLineTable) || StatusLineTable[i + 1].Group != line.Group) AppendSeparator(menu);
  }
}

// Gives the entry with this id the picture name, loaded as its unchecked and
// its checked bitmap, and keeps both in bitmaps for their release.
void SetEntryBitmaps(HMENU menu, UINT id, const char* name, std::vector<HANDLE>* bitmaps) {
  const HANDLE unchecked = LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 12, 12, LR_DEFAULTCOLOR);
  const HANDLE checked = LoadImageA(GetModuleHandleA(nullptr), name, IMAGE_BITMAP, 12, 12, LR_DEFAULTCOLOR);
  SetMenuItemBitmaps(menu, id, MF_BYCOMMAND, HBITMAP{unchecked}, HBITMAP{checked});
  bitmaps->push_back(unchecked);
  bitmaps->push_back(checked);
}

}  // namespace

void ShowPopupMenu(HWND window) {
  POINT point{};
  GetCursorPos(&point);
  HMENU menu = CreatePopupMenu();
  AppendStatusEntries(menu);
  AppendMenuA(menu, MF_STRING, HelpCommand, "Help");
  AppendMenuA(menu, MF_STRING, AboutCommand, "About...");
  AppendSeparator(menu);
  AppendMenuA(menu, MF_STRING, ExitCommand, "Exit");
  SetMenuDefaultItem(menu, LineMenuId(StatusLine::Phase), FALSE);

  // Loaded on each opening, twice per entry (unchecked and checked), and
  // released once the menu is gone: the menu does not own them.
  std::vector<HANDLE> bitmaps;
  for (const StatusLineEntry& line : StatusLineTable)
    SetEntryBitmaps(menu, line.MenuId, BodyBitmap(line.Body), &bitmaps);
  for (const CommandBitmap& command : CommandBitmaps) SetEntryBitmaps(menu, command.Id, command.Name, &bitmaps);

  SetForegroundWindow(window);
  TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, point.x, point.y, 0, window, nullptr);
  DestroyMenu(menu);
  for (HANDLE bitmap : bitmaps) DeleteObject(bitmap);
}

void HandleMenuCommand(HWND window, WORD id) {
  switch (id) {
    case HelpCommand: WinHelpA(HWND{}, "Selvara.hlp", HELP_CONTENTS, 0); break;
    case AboutCommand: {
      const std::string text = AboutNotice + "\n\n" + "Location: " + Location.Caption + TimeZoneText;
      MessageBoxA(window, text.c_str(), (std::string("About ") + ProgramTitle).c_str(), MB_OK);
      break;
    }
    case ExitCommand: PostMessageA(window, WM_CLOSE, 0, 0); break;
    default: break;  // the status entries are there to be read
  }
}

}  // namespace selvara
