// The desktop half of the platform layer: the classic desktop API that the
// tray program calls (window classes and windows, the thread's message queue
// and loop, timers, the notification icon, popup menus, message boxes, the
// help system, the program's embedded resources), written from what its
// callers need. It shows itself through a surface chosen at start
// (surface.h); nothing above this layer knows which one.
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"

namespace platform {

using LPCSTR = const char*;
using CHAR = char;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// Handles are 32-bit values; 0 means none.
enum HWND : std::uint32_t {};
enum HMENU : std::uint32_t {};
enum HICON : std::uint32_t {};
enum HBITMAP : std::uint32_t {};
enum HCURSOR : std::uint32_t {};
enum HBRUSH : std::uint32_t {};
enum HINSTANCE : std::uint32_t {};
using HANDLE = std::uint32_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct POINT {
  LONG x;
  LONG y;
};

struct RECT {
  LONG left, top, right, bottom;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// The notification-icon record in its first, 88-byte form.
struct NOTIFYICONDATAA {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  CHAR szTip[64];
};
static_assert(sizeof(NOTIFYICONDATAA) == 88, "the notification-icon record is 88 bytes");

// Messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_USER = 0x0400;

// Window styles and creation.
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
inline constexpr int SW_HIDE = 0;

// The notification icon.
inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;
inline constexpr UINT NIF_MESSAGE = 0x1;
inline constexpr UINT NIF_ICON = 0x2;
inline constexpr UINT NIF_TIP = 0x4;

// Menus.
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_TOPALIGN = 0x0000;
inline constexpr UINT TPM_LEFTBUTTON = 0x0000;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

// Images.
inline constexpr UINT IMAGE_BITMAP = 0;
inline constexpr UINT IMAGE_ICON = 1;
inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;

// Message boxes.
inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr int IDOK = 1;

// Help.
inline constexpr UINT HELP_CONTENTS = 0x0003;

// The program's own module.
HINSTANCE GetModuleHandleA(LPCSTR moduleName);

// Window classes and windows.
WORD RegisterClassA(const WNDCLASSA* windowClass);
// A window of the class (and title, if not null), of this program or of a
// running copy of it started by the same user; 0 when there is none.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
// Creates the window; its procedure receives WM_CREATE before this returns.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND window, int command);
BOOL DestroyWindow(HWND window);
// The default handling: WM_CLOSE destroys the window; everything else gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The thread's message queue and loop.
// The next message; 0 for WM_QUIT, -1 on failure. Timer messages come when
// the queue holds nothing else. While waiting, the surface's input arrives.
BOOL GetMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

// Timers: WM_TIMER with the id in wParam every `elapse` milliseconds.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT elapse, void* timerProc);
BOOL KillTimer(HWND window, std::uintptr_t id);

// The notification icon.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data);

// Resources embedded in the program, by name. An image of a given name and
// size is scaled once and kept for the program's life; each LoadImageA gives
// a new handle to it, which DeleteObject lets go.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT load);
BOOL DeleteObject(HANDLE object);

// Popup menus.
HMENU CreatePopupMenu();
BOOL AppendMenuA(HMENU menu, UINT flags, std::uintptr_t id, LPCSTR text);
BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition);
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
// Shows the menu at the point, modal: timer ticks are dispatched while it is
// open. The chosen entry's id reaches the owner as WM_COMMAND (or is the
// result, with TPM_RETURNCMD).
// Called while the core builds an icon's exported menu (see
// Surface::MenuExported), it hands the entries to the surface and returns
// FALSE at once; a choice among them reaches the owner as WM_COMMAND later.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
BOOL DestroyMenu(HMENU menu);
// The mouse pointer; while an exported menu is built, (0, 0) without asking
// the display (no menu pops up there).
BOOL GetCursorPos(POINT* point);
// The window's menus changed: the exported menus of its icons are built
// again before the next message. Nothing else rebuilds them (but the icon's
// addition and the surface's asking, see Surface::MenuExported).
BOOL DrawMenuBar(HWND window);
BOOL SetForegroundWindow(HWND window);

// A modal box with the text, the caption as its title, and the buttons and
// icon that type names; returns the button chosen when the user closes it.
// Timer ticks go on being dispatched while it is open. Asked for again (the
// same caption and text) while it is open, it brings the open box forward
// and returns IDOK at once instead of opening another inside it.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Asks the help system to show the help file (found by its name alone).
// While the help is shown, a further request brings it forward.
BOOL WinHelpA(HWND owner, LPCSTR helpFile, UINT command, std::uintptr_t data);

// Ends the process with the exit code after the surface has put the screen
// and terminal back as it found them.
[[noreturn]] void ExitProcess(UINT exitCode);

}  // namespace platform
