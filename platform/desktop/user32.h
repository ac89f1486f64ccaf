// The desktop half of the platform layer: the classic desktop API that the
// tray program calls (windows, the message loop, timers, the notification
// icon, popup menus, message boxes, help), written from what its callers
// need. It shows itself through a surface chosen at start (surface.h).
#pragma once

#include <cstdint>

#include "platform/runtime/types.h"

namespace platform {

using LPCSTR = const char*;

// Handles are 32-bit values, 0 meaning none.
enum HWND : std::uint32_t {};

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_ICONERROR = 0x00000010;
inline constexpr int IDOK = 1;

// Shows a modal box with the text, the caption as its title and the buttons
// and icon that type names; returns when the user has closed it, with the
// button chosen. Timer ticks of the thread's windows go on being dispatched
// while it is open.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Ends the process with the exit code, after the surface has put the
// screen and terminal back as it found them.
[[noreturn]] void ExitProcess(UINT exitCode);

}  // namespace platform
