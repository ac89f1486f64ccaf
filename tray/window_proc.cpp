// The hidden window's procedure: the notification icon, the timer, the
// right-button press and the menu commands.
#include "report/cycle/tray_refresh.h"
#include "report/cycle/update_status.h"
#include "tray/tray.h"

namespace selvara {

using namespace platform;

LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      InitialTip = ProgramTitle;
      TrayIcon = NOTIFYICONDATAA{};
      TrayIcon.cbSize = sizeof(NOTIFYICONDATAA);
      TrayIcon.hWnd = window;  // MainWindow is not set yet
      TrayIcon.uID = 1;
      TrayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
      TrayIcon.uCallbackMessage = WM_USER;
      TrayIcon.hIcon = LoadIconA(GetModuleHandleA(nullptr), "MAINICON");
      SetTrayTip(InitialTip);
      Shell_NotifyIconA(NIM_ADD, &TrayIcon);
      SetTimer(window, 1, TimerInterval, nullptr);
      break;
    case WM_DESTROY:
      KillTimer(MainWindow, 1);
      Shell_NotifyIconA(NIM_DELETE, &TrayIcon);
      PostQuitMessage(0);
      break;
    case WM_COMMAND: HandleMenuCommand(window, static_cast<WORD>(wParam & 0xFFFF)); return 0;
    case WM_TIMER:
      // The menu shows the status lines: a notification area that draws it
      // itself is told when one of them changed, and only then.
      if (UpdateStatus()) DrawMenuBar(window);
      break;
    case WM_USER:
      // The tray callback: lParam is the mouse message on the icon.
      if (static_cast<UINT>(lParam) == WM_RBUTTONDOWN) ShowPopupMenu(window);
      break;
    default: break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace selvara
