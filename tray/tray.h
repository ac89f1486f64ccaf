// The tray program: start-up with its single-instance guard, the hidden
// window and its procedure, the notification icon and its timer, the popup
// menu and its commands.
#pragma once

#include <string>

#include "platform/core/user32.h"
#include "report/cycle/program_title.h"

namespace selvara {

// The handle of the hidden window; 0 until it is created.
extern platform::HWND MainWindow;
// Empty, or "\n\nTime zone: " and the zone's name, taken once at start-up.
extern std::string TimeZoneText;
// The tip until the first status update.
extern std::string InitialTip;
// The maker's notice at the head of the About box.
extern std::string AboutNotice;

// The timer period in milliseconds.
inline constexpr unsigned TimerInterval = 1000;

// Menu command ids.
inline constexpr unsigned HelpCommand = 253;
inline constexpr unsigned AboutCommand = 254;
inline constexpr unsigned ExitCommand = 255;

// The window procedure of the hidden window.
platform::LRESULT WindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);

// Builds the popup menu from the status lines, shows it at the mouse
// pointer and destroys it when it closes.
void ShowPopupMenu(platform::HWND window);

// Carries out a menu command: Help, About or Exit; the status entries do
// nothing.
void HandleMenuCommand(platform::HWND window, platform::WORD id);

// The zone's name for the About box, as the time-zone service reports it
// now: the standard or the daylight name; empty when the zone has no
// daylight-saving rules or the query failed.
std::string TimeZoneName();

// Start-up, the message loop and the end: the program's exit code.
int RunTrayProgram();

}  // namespace selvara
